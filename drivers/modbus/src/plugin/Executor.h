// Carries out the commands of the runtime on one Modbus communication.
#pragma once

#include <core/command/Commands.h>

#include <string>

namespace kc::Driver::Modbus {

class CommunicationImpl;

// Made on the stack for one command.
class CommandExecutor final : public kc::Core::Command::Executor
{
public:
    explicit CommandExecutor(CommunicationImpl& communication) : m_Communication(&communication) {}

    bool Visit(const kc::Core::Command::DisableCommunication& command) override;
    bool Visit(const kc::Core::Command::EnableCommunication& command) override;
    bool Visit(const kc::Core::Command::IsCommunicationEnabled& command) override;
    bool Visit(const kc::Core::Command::DisableErrorReporting& command) override;
    bool Visit(const kc::Core::Command::EnableErrorReporting& command) override;
    bool Visit(const kc::Core::Command::ResetValueCounters& command) override;
    bool Visit(const kc::Core::Command::OpenLogFile& command) override;
    bool Visit(const kc::Core::Command::CloseLogFile& command) override;
    bool Visit(const kc::Core::Command::SetLogLevel& command) override;
    bool Visit(const kc::Core::Command::ReadAllRegisteredTags& command) override;
    bool Visit(const kc::Core::Command::EnableErrorLogInFileLogger& command) override;
    bool Visit(const kc::Core::Command::SuspendCommunication& command) override;
    bool Visit(const kc::Core::Command::ResumeCommunication& command) override;
    bool Visit(const kc::Core::Command::SetBreakTime& command) override;
    bool Visit(const kc::Core::Command::RestoreBreakTime& command) override;
    bool Visit(const kc::Core::Command::TurnOffImplicitWrites& command) override;
    bool Visit(const kc::Core::Command::TurnOnImplicitWrites& command) override;
    bool Visit(const kc::Core::Command::RemoveImplicitWrites& command) override;
    bool Visit(const kc::Core::Command::ChangeImplicitWriteFwdState& command) override;
    bool Visit(const kc::Core::Command::SetConnectionStateCallback& command) override;
    bool Visit(const kc::Core::Command::GetCommunicationName& command) override;
    bool Visit(const kc::Core::Command::SetTagHistoryRefreshTime& command) override;
    bool Visit(const kc::Core::Command::GetIOMode& command) override;
    bool Visit(const kc::Core::Command::HasAnswered& command) override;

private:
    CommunicationImpl* m_Communication;
};

// The path of a log file in the data directory; empty for anything but a plain file name
// (no separators, no ":" fields, no network or console specification).
std::string LogFilePath(const std::string& fileName);

} // namespace kc::Driver::Modbus
