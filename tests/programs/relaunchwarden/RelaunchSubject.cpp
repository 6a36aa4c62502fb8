// A stand-in for the runtime in the restart tests.
//   restart STATE PROJECT ARG...   first run: records its arguments, restarts itself through the
//                                  restart service with a custom command that creates
//                                  STATE/custom-ran, exits 0 (3 when the restart failed);
//                                  second run (STATE/first.args exists): records its arguments
//                                  and whether the custom command had run, exits 0
//   wait-term STATE NAME           creates STATE/NAME.ready, turns SIGTERM into creating
//                                  STATE/NAME.closed and exits 0 (2 after a minute)
//   quit                           asks the other instances of this program to end
#include <services/GuiShutdownAbs.h>
#include <services/HalyardShutdownManager.h>
#include <services/InstanceTermination.h>
#include <services/LogSetup.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tiller::Utility::HalyardShutdownManager;

// Written under a temporary name and renamed, so a reader never sees half of it.
void WriteEntries(const std::string& path, const std::vector<std::string>& entries)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        for (const std::string& entry : entries) {
            out << entry << '\0';
        }
    }
    std::filesystem::rename(temporary, path);
}

class RecordingGui : public Tiller::Utility::GuiShutdownAbs
{
public:
    explicit RecordingGui(std::string state) : m_State(std::move(state)) {}
    void ShutDownGui() override { std::ofstream(m_State + "/gui-shutdown") << "1"; }

private:
    std::string m_State;
};

int Restart(const std::vector<std::string>& arguments)
{
    const std::string state = arguments[2];
    HalyardShutdownManager& manager = HalyardShutdownManager::Instance();
    if (std::filesystem::exists(state + "/first.args")) {
        manager.WaitForPreviousInstance();
        std::vector<std::string> record = arguments;
        record.push_back(std::filesystem::exists(state + "/custom-ran") ? "custom-ran"
                                                                        : "custom-not-run");
        WriteEntries(state + "/second.args", record);
        HalyardShutdownManager::Destroy();
        return 0;
    }
    WriteEntries(state + "/first.args", arguments);
    OpenLogOutput(state + "/subject.log");
    auto gui = std::make_shared<RecordingGui>(state);
    manager.SetGui(gui);
    manager.WaitForPreviousInstance();
    manager.SetBaseDirectory(arguments[3]);
    const bool restarted = manager.Restart("touch " + state + "/custom-ran");
    HalyardShutdownManager::Destroy();
    CloseLogOutput();
    return restarted ? 0 : 3;
}

int WaitForTerm(const std::string& state, const std::string& name)
{
    std::promise<void> closed;
    std::atomic<bool> once{false};
    if (!Tiller::Utility::TerminationRequest::Install([&] {
            if (!once.exchange(true)) {
                closed.set_value();
            }
        })) {
        return 2;
    }
    std::ofstream(state + "/" + name + ".ready") << "1";
    if (closed.get_future().wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        return 2;
    }
    std::ofstream(state + "/" + name + ".closed") << "1";
    Tiller::Utility::TerminationRequest::Uninstall();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    const std::string mode = argc > 1 ? arguments[1] : "";
    if (mode == "restart" && argc > 3) {
        return Restart(arguments);
    }
    if (mode == "wait-term" && argc > 3) {
        return WaitForTerm(arguments[2], arguments[3]);
    }
    if (mode == "quit") {
        return Tiller::Utility::QuitOtherInstances() ? 0 : 1;
    }
    return 1;
}
