#include "services/HalyardShutdownManager.h"

#include "services/CommandTokens.h"
#include "services/GuiShutdownAbs.h"
#include "services/LogSetup.h"
#include "services/Paths.h"

#include <util/FileSystem.h>
#include <util/Process.h>

#include <platform/ErrorText.h>
#include <platform/Process.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <platform/Thread.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Tiller::Utility {
namespace {

std::mutex g_InstanceMutex;
std::unique_ptr<HalyardShutdownManager> g_Instance;

// "Above normal" on SetThreadPriority's scale, so the mutex is released before other work takes
// over; without the privilege to raise it the thread goes on as it is.
constexpr int AboveNormalPriority = 1;

// The argument vector this process was started with, argv[0] first, as the kernel keeps it:
// NUL-separated entries.
std::vector<std::string> OwnArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\0', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        arguments.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool IsPlainFileNameCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '+' || c >= 0x80;
}

// A name that can only mean a file directly inside one folder, and that no reader of a log line
// or of a process list can take for a command of its own.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) {
        return false;
    }
    for (unsigned char c : name) {
        if (!IsPlainFileNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool LiesInside(const std::filesystem::path& file, const std::filesystem::path& directory)
{
    const std::string prefix = directory.string() + "/";
    return file.string().compare(0, prefix.size(), prefix) == 0;
}

std::string Joined(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries) {
        if (!text.empty()) {
            text += ' ';
        }
        text += "'" + entry + "'";
    }
    return text;
}

void LogRefusal(const std::string& command, const std::string& reason)
{
    HALYARD_LOG(kc::Logger::Log::Error, HalyardShutdownManager::LogChannel)
        << "Error: custom command '" << command << "' refused: " << reason << std::endl;
}

} // namespace

HalyardShutdownManager& HalyardShutdownManager::Instance()
{
    std::lock_guard lock(g_InstanceMutex);
    if (!g_Instance) {
        g_Instance.reset(new HalyardShutdownManager());
    }
    return *g_Instance;
}

void HalyardShutdownManager::Destroy()
{
    std::unique_ptr<HalyardShutdownManager> old;
    {
        std::lock_guard lock(g_InstanceMutex);
        old.swap(g_Instance);
    }
}

HalyardShutdownManager::~HalyardShutdownManager()
{
    Finalize();
}

void HalyardShutdownManager::SetGui(const std::shared_ptr<GuiShutdownAbs>& gui)
{
    m_Gui = gui;
}

bool HalyardShutdownManager::WaitForPreviousInstance()
{
    if (!m_RestartingMutex.IsOpen()) {
        if (int rc = m_RestartingMutex.Open(RestartingMutexName); rc != 0) {
            HALYARD_LOG(kc::Logger::Log::Warning, LogChannel)
                << "Restarting mutex not available: " << Platform::ErrorText(rc) << std::endl;
            return true;
        }
    }
    // Two starts that were given the same runtime folder must find the same lock: when that
    // folder is refused, the start says which one it uses instead.
    if (const std::string refusal = Platform::NamedMutex::RuntimeDirectoryRefusal();
        !refusal.empty()) {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        const std::string text = "XDG_RUNTIME_DIR '" + std::string(given != nullptr ? given : "") +
                                 "' is not used for the instance lock: " + refusal +
                                 "; the lock is kept in " + Platform::NamedMutex::LockDirectory();
        std::fprintf(stderr, "%s\n", text.c_str());
        HALYARD_LOG(kc::Logger::Log::Warning, LogChannel) << text << std::endl;
    }
    if (!m_RestartingMutex.TryLock()) {
        // Said once, on the console and in the log: a start that waits silently looks hung.
        const long owner = m_RestartingMutex.ReadOwner();
        const std::string text = "waiting for the running instance (pid " +
                                 (owner > 0 ? std::to_string(owner) : std::string("unknown")) +
                                 ") to end";
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        HALYARD_LOG(kc::Logger::Log::Info, LogChannel) << text << std::endl;
        // A holder that has ended leaves no lock behind, except where a process it forked took
        // the descriptor along: the file names the ended holder, and the lock is taken over.
        constexpr std::uint32_t LookAgainMs = 250;
        while (!m_RestartingMutex.Lock(LookAgainMs) && !m_RestartingMutex.TakeOverFromLostOwner()) {
        }
    }
    m_RestartingMutex.RecordOwner();
    return true;
}

void HalyardShutdownManager::StartGuiShutdown()
{
    if (std::shared_ptr<GuiShutdownAbs> gui = m_Gui.lock()) {
        gui->ShutDownGui();
    }
}

bool HalyardShutdownManager::RequestShutdown()
{
    StartGuiShutdown();
    return true;
}

bool HalyardShutdownManager::Restart(const std::string& customCommand)
{
    StartGuiShutdown();

    const std::string executable = FileSystem::GetExecutablePath();
    const std::string coordinator =
        FileSystem::JoinPath(FileSystem::DirectoryOf(executable), CoordinatorFileName);
    if (executable.empty() || !FileSystem::PathExists(coordinator)) {
        HALYARD_LOG(kc::Logger::Log::Error, LogChannel)
            << "Error: relaunchwarden.exe not deployed!" << std::endl;
        return false;
    }

    std::vector<std::string> arguments{coordinator, std::to_string(Platform::CurrentProcessId()),
                                       executable};
    std::vector<std::string> own = OwnArguments();
    if (own.empty()) {
        own.push_back(executable);
    }
    arguments.insert(arguments.end(), own.begin(), own.end());

    if (m_StartCoordinator) {
        if (!m_StartCoordinator(coordinator, arguments)) {
            return false;
        }
    } else {
        Process::ProcessInformation information;
        if (!Process::Create(coordinator, arguments, std::nullopt, "", information)) {
            return false;
        }
    }
    m_CustomCommand = customCommand;
    return true;
}

void HalyardShutdownManager::RunCustomCommand(const std::string& command, const std::string& base)
{
    const std::vector<std::string> tokens = SplitCommandTokens(command);
    if (tokens.empty()) {
        return;
    }
    if (base.empty()) {
        LogRefusal(command, "no project directory");
        return;
    }
    if (!IsPlainFileName(tokens[0])) {
        LogRefusal(command, "the program must be a file name inside the project's custom folder");
        return;
    }

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path customDirectory = fs::canonical(fs::path(base) / "custom", error);
    if (error) {
        LogRefusal(command, "no custom folder in '" + base + "'");
        return;
    }
    const fs::path program = fs::canonical(customDirectory / tokens[0], error);
    if (error || !LiesInside(program, customDirectory) || !fs::is_regular_file(program, error)) {
        LogRefusal(command,
                   "no file '" + tokens[0] + "' inside '" + customDirectory.string() + "'");
        return;
    }

    std::vector<std::string> arguments{program.string()};
    arguments.insert(arguments.end(), tokens.begin() + 1, tokens.end());
    HALYARD_LOG(kc::Logger::Log::Info, LogChannel)
        << "Custom command: " << Joined(arguments) << std::endl;

    Platform::ProcessId pid = 0;
    if (int rc = Platform::SpawnProcess(program.string(), arguments, std::nullopt, "", pid);
        rc != 0) {
        HALYARD_LOG(kc::Logger::Log::Error, LogChannel) << "Error: " << rc << std::endl;
        return;
    }
    int exitCode = 0;
    if (Process::Wait(pid, Process::Infinite, &exitCode)) {
        HALYARD_LOG(kc::Logger::Log::Info, LogChannel)
            << "Custom command ended with exit code " << exitCode << std::endl;
    }
}

void HalyardShutdownManager::Finalize()
{
    if (!m_RestartingMutex.IsLocked()) {
        return;
    }
    if (!m_CustomCommand.empty()) {
        RunCustomCommand(m_CustomCommand, m_BaseDirectory);
    }
    Platform::SetThreadPriority(Platform::CurrentThreadId(), AboveNormalPriority);
    m_RestartingMutex.Unlock();
    m_RestartingMutex.Close();
}

} // namespace Tiller::Utility
