// eventlog: writes entries through the real log server into a project's log directory and lists
// the log file set with the entry lines of each file.
#include <eventlog/HalyardLogServer.h>

#include <app/RuntimeImpl.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>
#include <util/StringMap.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The log directory's name is handed over through the text table, so the inserted text and the
// logger setting must use this same ID.
constexpr uint32_t LogDirectoryText = 1;

int Usage()
{
    std::cerr << "usage: eventlog DIR write COUNT [--lines N] [--files N] [--free-mb N] "
                 "[--per-day] [--web]\n"
                 "       eventlog DIR list\n"
                 "DIR is the project directory; the files go to DIR/data/logs/.\n";
    return 2;
}

// Accepts a decimal number up to limit and leaves value untouched otherwise. The limit is checked
// on the 64-bit result, before narrowing could cut it.
bool ParseCount(const std::string& text, uint32_t limit, uint32_t& value)
{
    char* end = nullptr;
    // strtoull reports overflow through errno but does not reset it on success, so an old error
    // has to be cleared first.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // The minus sign is refused by hand because strtoull would accept it and wrap: -1 would become
    // the largest 64-bit number.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || parsed > limit) {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Prints system messages to the error stream and counts them; main turns a count above zero into a
// failing exit code.
class PrintingObserver final : public SystemMessage::Observer
{
public:
    void Show(int number, const std::string& text, bool, SystemMessage::Action) override
    {
        std::cerr << "message " << number << ": " << text << "\n";
        ++count;
    }
    int count = 0;
};

// The directory must end in a slash, since file names are appended to it directly.
int List(const std::string& directory)
{
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        std::cerr << "eventlog: no log directory " << directory << "\n";
        return 1;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // The comparison is case-sensitive, and a file named just .CSV is left out.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".CSV") {
            names.push_back(name);
        }
    }
    // Directory iteration has no defined order, so sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Tiller::Utility::TextFile file;
        uint32_t lines = 0;
        // Stays in place when the file cannot be opened; the file is then still listed, with 0
        // entries.
        std::string encoding = "unreadable";
        if (file.Open(directory + name, Tiller::Utility::TextFile::ModeRead)) {
            encoding = file.GetEncoding() == Tiller::Utility::TextFile::Utf16LE        ? "UTF-16LE"
                       : file.GetEncoding() == Tiller::Utility::TextFile::Utf8WithMark ? "UTF-8"
                                                                                       : "no mark";
            for (std::string line; file.ReadLine(line);) {
                ++lines;
            }
        }
        // Four lines per file are not counted as entries, so 10 lines give 6. The test keeps the
        // unsigned subtraction from wrapping for shorter files.
        std::cout << name << "\t" << (lines >= 4 ? lines - 4 : 0) << " entries\t" << encoding
                  << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    const std::string project =
        std::filesystem::absolute(argv[1]).lexically_normal().string() + "/";
    const std::string command = argv[2];
    const std::string logDirectory = project + "data/logs/";
    if (command == "list" && argc == 3) {
        return List(logDirectory);
    }
    uint32_t count = 0;
    // The argument count is tested before argv[3] is read.
    if (command != "write" || argc < 4 || !ParseCount(argv[3], 10000000, count)) {
        return Usage();
    }
    uint32_t lines = 200;
    uint32_t files = 3;
    uint32_t freeMb = 0;
    bool perDay = false;
    bool web = false;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--per-day") {
            perDay = true;
        } else if (option == "--web") {
            web = true;
        } else if (i + 1 < argc && option == "--lines" && ParseCount(argv[i + 1], 65535, lines)) {
            ++i;
        } else if (i + 1 < argc && option == "--files" && ParseCount(argv[i + 1], 65535, files)) {
            ++i;
        } else if (i + 1 < argc && option == "--free-mb" &&
                   ParseCount(argv[i + 1], 0xFFFFFFFF, freeMb)) {
            ++i;
        } else {
            return Usage();
        }
    }

    // Registered before the runtime exists, so messages during start-up are counted too. The local
    // pointer keeps the observer readable after the hub is destroyed.
    auto observer = std::make_shared<PrintingObserver>();
    SystemMessage::AddObserver(observer);
    {
        // The runtime lives in its own block, so it is gone before the hub is destroyed and the
        // files are listed.
        RuntimeImpl runtime(false, false, false, false);
        runtime.SetProjectDirectory(project);
        runtime.CreatePath(project + "data/");
        runtime.SetProjectName("eventlog");
        // This name must agree with the end of logDirectory, or List would look in another place
        // than the server writes to.
        runtime.GetTextTable()->Insert(LogDirectoryText, "logs");
        runtime.SetUserLoggerDirectoryTextId(LogDirectoryText);
        runtime.SetUserLoggerEnabled(1);
        runtime.SetUserLoggerDayRecord(perDay ? 1 : 0);
        runtime.SetUserLoggerRecordsPerFile(static_cast<uint16_t>(lines));
        runtime.SetUserLoggerFileCount(static_cast<uint16_t>(files));
        runtime.SetUserLoggerFileSizeMB(freeMb);
        const bool created = web ? HalyardLogServer::CreateWithWebUniquePrefix(runtime)
                                 : HalyardLogServer::CreateWithDefaultPrefix(runtime);
        HalyardLogServer* server = HalyardLogServer::Instance();
        if (!created || server == nullptr || !server->Init()) {
            std::cerr << "eventlog: the log server did not start\n";
            // The server is destroyed by hand because the return ends the runtime it was created
            // with.
            HalyardLogServer::Destroy();
            return 1;
        }
        for (uint32_t i = 0; i < count; ++i) {
            server->LogText("entry " + std::to_string(i));
            // The runner GUI's tick writes what is queued; here every 1000 entries.
            if (i % 1000 == 999) {
                server->Flush(false);
            }
        }
        server->LogShutDown(true);
        // Goes to the error stream, so standard output holds the file listing alone. The count has
        // to be read before the server is destroyed.
        std::cerr << "eventlog: " << server->GetUserLogger()->GetAcceptedCount()
                  << " entries accepted\n";
        HalyardLogServer::Destroy();
    }
    SystemMessage::DestroyHub();
    const int listed = List(logDirectory);
    // A single system message makes the run fail, even when the files could be listed.
    return observer->count != 0 ? 1 : listed;
}
