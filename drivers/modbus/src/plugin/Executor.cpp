#include "Executor.h"

#include "Communication.h"

#include <modbus/LocalTimeText.h>

#include <logger/Logger.h>
#include <logger/OutputPolicy.h>
#include <platform/Settings.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace kc::Driver::Modbus {

namespace {

constexpr const char* Channel = "Comm";

bool InfoLogged()
{
    return kc::Logger::OutputPolicy::Dynamic::IsOpen() &&
           kc::Logger::detail::Passes(kc::Logger::Log::Info, Channel);
}

std::string DataDirectory()
{
    Platform::Settings settings;
    std::string folder;
    if (settings.Load(Platform::Settings::DefaultPath()) == 0 &&
        settings.GetString("Software\\Vossberg\\Corvin", "RuntimeDataPath", folder) &&
        !folder.empty()) {
        return folder;
    }
    return ".";
}

} // namespace

std::string LogFilePath(const std::string& fileName)
{
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\:<>") != std::string::npos) {
        return {};
    }
    const std::string path = DataDirectory() + "/" + fileName;
    // The logger parses ":" as fields of an output text.
    if (path.find(':') != std::string::npos) {
        return {};
    }
    return path;
}

using namespace kc::Core::Command;

bool CommandExecutor::Visit(const DisableCommunication& command)
{
    command.result = m_Communication->SetEnabled(false, command.delaySeconds);
    return true;
}

bool CommandExecutor::Visit(const EnableCommunication& command)
{
    command.result = m_Communication->SetEnabled(true, command.delaySeconds);
    return true;
}

bool CommandExecutor::Visit(const IsCommunicationEnabled& command)
{
    command.result = m_Communication->isCommunicationEnabled();
    return true;
}

bool CommandExecutor::Visit(const DisableErrorReporting&)
{
    m_Communication->ErrorProxy().EnablePublishing(false);
    return true;
}

bool CommandExecutor::Visit(const EnableErrorReporting&)
{
    m_Communication->ErrorProxy().EnablePublishing(true);
    return true;
}

bool CommandExecutor::Visit(const ResetValueCounters&)
{
    m_Communication->Block().ResetCounters();
    return true;
}

bool CommandExecutor::Visit(const OpenLogFile& command)
{
    const std::string path = LogFilePath(command.specification);
    if (path.empty()) {
        return false;
    }
    // Made here so that a symbolic link is never followed and the mode is ours.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    if (!kc::Logger::OutputPolicy::Dynamic::Set(path)) {
        return false;
    }
    if (InfoLogged()) {
        KC_LOG(kc::Logger::Log::Info, Channel) << "Open log file at " << LocalTimeText() << "\n";
    }
    return true;
}

bool CommandExecutor::Visit(const CloseLogFile&)
{
    if (InfoLogged()) {
        KC_LOG(kc::Logger::Log::Info, Channel) << "Close log file at " << LocalTimeText() << "\n";
    }
    kc::Logger::OutputPolicy::Dynamic::Close();
    return true;
}

bool CommandExecutor::Visit(const SetLogLevel& command)
{
    kc::Logger::LineLogger::SetReportingLevel(command.level);
    return true;
}

bool CommandExecutor::Visit(const ReadAllRegisteredTags& command)
{
    auto* scheduler = m_Communication->GetScheduler();
    if (!m_Communication->isCommunicationEnabled() || scheduler == nullptr) {
        if (command.completion) {
            command.completion(false);
        }
        return false;
    }
    scheduler->ReadAllRegisteredTags(command.completion);
    return true;
}

bool CommandExecutor::Visit(const EnableErrorLogInFileLogger&)
{
    m_Communication->EnableErrorLog();
    return true;
}

bool CommandExecutor::Visit(const SuspendCommunication&)
{
    auto* scheduler = m_Communication->GetScheduler();
    return scheduler != nullptr && scheduler->Suspend();
}

bool CommandExecutor::Visit(const ResumeCommunication&)
{
    auto* scheduler = m_Communication->GetScheduler();
    return scheduler != nullptr && scheduler->Resume();
}

bool CommandExecutor::Visit(const SetBreakTime& command)
{
    if (auto* scheduler = m_Communication->GetScheduler()) {
        scheduler->SetBreakTime(command.breakTimeMs);
    }
    return true;
}

bool CommandExecutor::Visit(const RestoreBreakTime&)
{
    if (auto* scheduler = m_Communication->GetScheduler()) {
        scheduler->SetBreakTime(m_Communication->GetParameters().BreakTime);
    }
    return true;
}

bool CommandExecutor::Visit(const TurnOffImplicitWrites&)
{
    if (auto* scheduler = m_Communication->GetScheduler()) {
        scheduler->TurnOffImplicitWrites();
    }
    return true;
}

bool CommandExecutor::Visit(const TurnOnImplicitWrites&)
{
    if (auto* scheduler = m_Communication->GetScheduler()) {
        scheduler->TurnOnImplicitWrites();
    }
    return true;
}

bool CommandExecutor::Visit(const RemoveImplicitWrites& command)
{
    if (auto* scheduler = m_Communication->GetScheduler()) {
        scheduler->RemoveImplicitWrites(command.list);
    }
    return true;
}

bool CommandExecutor::Visit(const ChangeImplicitWriteFwdState& command)
{
    if (command.state != ChangeImplicitWriteFwdState::Enable &&
        command.state != ChangeImplicitWriteFwdState::Disable) {
        throw std::runtime_error("invalid ChangeImplicitWriteFwdState::State");
    }
    auto* observer = m_Communication->FindWriteObserver(command.data);
    if (observer == nullptr) {
        return false;
    }
    observer->SetEnabled(command.state == ChangeImplicitWriteFwdState::Enable);
    return true;
}

bool CommandExecutor::Visit(const SetConnectionStateCallback& command)
{
    auto* client = m_Communication->GetClient();
    if (client == nullptr) {
        return false;
    }
    client->SetConnectionCallback(command.completion);
    return true;
}

bool CommandExecutor::Visit(const GetCommunicationName& command)
{
    command.name = m_Communication->Block().GetName();
    return true;
}

bool CommandExecutor::Visit(const SetTagHistoryRefreshTime& command)
{
    if (auto* scheduler = m_Communication->GetScheduler()) {
        scheduler->SetTagHistoryRefreshTime(command.refreshTimeMs);
    }
    return true;
}

bool CommandExecutor::Visit(const GetIOMode& command)
{
    auto* scheduler = m_Communication->GetScheduler();
    if (scheduler == nullptr) {
        return false;
    }
    auto mode = scheduler->GetIOMode(command.data);
    if (!mode) {
        return false;
    }
    command.result = *mode;
    return true;
}

bool CommandExecutor::Visit(const HasAnswered& command)
{
    command.answered = m_Communication->Block().HasAnswered();
    return true;
}

} // namespace kc::Driver::Modbus
