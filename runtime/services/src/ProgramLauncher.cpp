#include "services/ProgramLauncher.h"

#include "services/CommandTokens.h"
#include "services/MessageBox.h"

#include <util/Process.h>

#include <platform/ErrorText.h>
#include <platform/Process.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace Tiller::Utility {
namespace {

constexpr const char* DocumentOpener = "xdg-open";
constexpr const char* DefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

bool IsExecutableFile(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) {
        return false;
    }
    const fs::perms anyExec =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (status.permissions() & anyExec) != fs::perms::none;
}

// The search of posix_spawnp: a name with a "/" is taken as it is, a bare name is looked up in
// the folders of PATH. Empty PATH entries (the working directory) are skipped on purpose.
std::string FindExecutable(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        return IsExecutableFile(name) ? name : std::string();
    }
    const char* variable = std::getenv("PATH");
    const std::string searchPath = variable != nullptr ? variable : DefaultSearchPath;
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos) {
            end = searchPath.size();
        }
        if (end > start) {
            const std::filesystem::path candidate =
                std::filesystem::path(searchPath.substr(start, end - start)) / name;
            if (IsExecutableFile(candidate)) {
                return candidate.string();
            }
        }
        start = end + 1;
    }
    return {};
}

// What the document opener can open: a file that is there, or an address such as
// "https://host/page". A name that is neither would only make the opener fail after the start
// was reported as done.
bool IsDocument(const std::string& name)
{
    std::error_code error;
    return std::filesystem::exists(name, error) || name.find("://") != std::string::npos;
}

// The launched program runs on by itself; this only collects its exit status.
void ReapInBackground(Platform::ProcessId pid)
{
    std::thread([pid] { Process::Wait(pid, Process::Infinite); }).detach();
}

} // namespace

ProgramLauncher::ProgramLauncher(std::string program, std::string parameters,
                                 bool errorDialogsAllowed)
    : m_Program(std::move(program)), m_Parameters(std::move(parameters)),
      m_ErrorDialogsAllowed(errorDialogsAllowed)
{}

bool ProgramLauncher::Run()
{
    int error = ENOENT;
    if (!m_Program.empty()) {
        std::string executable = FindExecutable(m_Program);
        std::vector<std::string> arguments;
        if (!executable.empty()) {
            arguments.push_back(m_Program);
            const std::vector<std::string> parameters = SplitCommandTokens(m_Parameters);
            arguments.insert(arguments.end(), parameters.begin(), parameters.end());
        } else if (IsDocument(m_Program)) {
            executable = FindExecutable(DocumentOpener);
            arguments = {DocumentOpener, m_Program};
        }
        Platform::ProcessId pid = 0;
        if (!executable.empty()) {
            error = Platform::SpawnProcess(executable, arguments, std::nullopt, "", pid);
            if (error == 0) {
                ReapInBackground(pid);
                return true;
            }
        }
    }
    if (m_ErrorDialogsAllowed) {
        SystemMessage::ShowMessageBox(
            "Error", "Cannot open '" + m_Program + "': " + Platform::ErrorText(error),
            SystemMessage::MessageBoxFlags::IconError);
    }
    return false;
}

} // namespace Tiller::Utility
