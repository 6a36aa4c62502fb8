// The runtime's start-up on a large project: a project of 10,000 tags on one Modbus TCP
// communication, every tag read at start-up, written with the project writer; the libmodbus test
// server as the PLC; halyard started as a user starts it, headless.
//
// Prints the time from the program's start to the end of its start-up (the log line before the
// main loop) and the requests the server answered until a second later, the start-up read's.
// Aim: the start-up below 1 s, the bound of a start an operator waits for. Beside it, as its
// reference of the same run, the same start-up on a project of one tag: what the program's own
// start costs before the tags add theirs.
//
//   startup_bench [tags]        (default 10000)
#include "Aims.h"
#include "ProgramRun.h"
#include "ProjectFixture.h"

#include <drivers/modbus/plugin/ServerProcess.h>

#include <ProjectWriter.h>

#include <support/ModbusPeer.h>
#include <support/ProgramEnvironment.h>
#include <support/TempDir.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Input register 9999 of the server counts its requests; the tags read the registers below it.
constexpr int CounterRegister = 9999;

std::string Description(int tags)
{
    std::ostringstream json;
    json
        << R"({"header": {"DataDirectoryTextId": "5", "CommunicationCount": "1",)"
        << R"( "DisplayWidth": "800", "DisplayHeight": "480"}, "projectName": "Big.prj", "tags": [)";
    for (int i = 0; i < tags; ++i) {
        json << (i ? "," : "") << R"({"type": "uint16", "flags": "4", "word8": ")" << i
             << R"(", "word12": "4294967295"})";
    }
    json << R"(], "plc": {"areaNames": ["W"], "addresses": [)";
    for (int i = 0; i < tags; ++i) {
        json << (i ? "," : "") << R"({"words": ["0", "255", "1", ")" << i % CounterRegister
             << R"("]})";
    }
    json << R"(], "tagRows": [)";
    for (int i = 0; i < tags; ++i) {
        json << (i ? "," : "") << R"({"nameId": "10", "cycle": "1", "flags": "3", "addresses": [")"
             << i << R"("]})";
    }
    json << "]}}";
    return json.str();
}

bool LogHas(const std::string& log, const std::string& text)
{
    std::ifstream in(log);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return content.find(text) != std::string::npos;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One start of halyard on a project of `tags` tags: the start-up's milliseconds and the requests
// of the start-up read; the exit code of the run, 2 when it could not be measured.
int StartOnce(int tags, double& startMs, int& requests)
{
    Halyard::Test::TempDir dir;
    const std::string project = dir.File("project") + "/";
    PrjTools::Description description = Halyard::Test::ParseOrFail(Description(tags));
    description.texts["project"] = {{5, "C:\\data"}, {10, "Tag"}};
    std::string error;
    if (!PrjTools::WriteProject(description, dir.File("project"), error)) {
        std::fprintf(stderr, "the project could not be written: %s\n", error.c_str());
        return 2;
    }
    std::filesystem::create_directories(project + "appl/lang");
    std::ofstream(project + "appl/lang/texts_00.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
           "<fileversion major=\"2\" minor=\"0\"/>\n<systemkeyboard path=\"en_US\"/>\n"
           "<standard>\n<s id=\"1\"><![CDATA[text]]></s>\n</standard>\n</language>\n";
    Halyard::Test::WriteProgramEnvironment(dir);

    Halyard::Test::ServerProcess server({"--port", "0"});
    if (!server.IsReady()) {
        std::fprintf(stderr, "the libmodbus test server did not start\n");
        return 2;
    }
    Halyard::Test::WriteModbusCommIni(project + "appl/Comm.ini", server.Port());
    Halyard::Test::ServerClient client(server.Port());
    const int requestsBefore = client.ReadInput(CounterRegister);

    const std::string log = dir.File("halyard.log");
    const Clock::time_point start = Clock::now();
    Halyard::Test::ProgramRun run(Halyard::Test::HalyardProgram,
                                  {"-project", project, "-debug", "Info", "-dbglogpath", log},
                                  dir.File("registry.ini"), dir.File("run"), dir.File("output"));
    while (!LogHas(log, "Start-up finished")) {
        if (!run.IsRunning() || Clock::now() - start > std::chrono::seconds(120)) {
            std::fprintf(stderr, "halyard did not finish its start-up:\n%s\n",
                         run.Output().c_str());
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point started = Clock::now();
    // The start-up read runs on after the start-up: the requests the server answered up to one
    // second later (one of them is the counter's own read).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    requests = client.ReadInput(CounterRegister) - requestsBefore - 1;
    run.Signal(SIGTERM);
    const int code = run.Wait();
    startMs = Ms(started - start);
    std::printf("tags %d: start-up %.1f ms, %d requests to the server until 1 s later, exit code "
                "%d\n",
                tags, startMs, requests, code);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("startup_bench", argc, argv);
    const int tags = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100000) : 10000;
    double referenceMs = 0, startMs = 0;
    int referenceRequests = 0, requests = 0;
    const int referenceCode = StartOnce(1, referenceMs, referenceRequests);
    const int code = StartOnce(tags, startMs, requests);
    aims.Check("both runs started and ended with 0", referenceCode == 0 && code == 0);
    aims.AtMost("start-up", startMs, "ms", 1000);
    aims.Shown("start-up against one tag", startMs, referenceMs, "ms");
    return aims.Exit();
}
