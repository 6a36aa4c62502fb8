// The commands a communication executes, and the visitor with one operation per command.
#pragma once

#include <core/IOMode.h>
#include <logger/Level.h>
#include <manager/CoreTypes.h>
#include <util/Promise.h>

#include <cstdint>
#include <string>

namespace kc::Core::Command {

// These names are declared ahead because Executor refers to every command, while the commands
// derive from Visitable, whose Accept needs the complete Executor. A new command therefore needs a
// declaration here, a Visit overload and its struct.
struct DisableCommunication;
struct EnableCommunication;
struct IsCommunicationEnabled;
struct DisableErrorReporting;
struct EnableErrorReporting;
struct ResetValueCounters;
struct OpenLogFile;
struct CloseLogFile;
struct SetLogLevel;
struct ReadAllRegisteredTags;
struct EnableErrorLogInFileLogger;
struct SuspendCommunication;
struct ResumeCommunication;
struct SetBreakTime;
struct RestoreBreakTime;
struct TurnOffImplicitWrites;
struct TurnOnImplicitWrites;
struct RemoveImplicitWrites;
struct ChangeImplicitWriteFwdState;
struct SetConnectionStateCallback;
struct GetCommunicationName;
struct SetTagHistoryRefreshTime;
struct GetIOMode;
struct HasAnswered;

// The driver's side. Commands are passed const; their result fields are mutable.
class Executor
{
public:
    virtual ~Executor() = default;
    // The overloads are pure, so a class that leaves one out stays abstract and a forgotten
    // command shows up at compile time.
    virtual bool Visit(const DisableCommunication& command) = 0;
    virtual bool Visit(const EnableCommunication& command) = 0;
    virtual bool Visit(const IsCommunicationEnabled& command) = 0;
    virtual bool Visit(const DisableErrorReporting& command) = 0;
    virtual bool Visit(const EnableErrorReporting& command) = 0;
    virtual bool Visit(const ResetValueCounters& command) = 0;
    virtual bool Visit(const OpenLogFile& command) = 0;
    virtual bool Visit(const CloseLogFile& command) = 0;
    virtual bool Visit(const SetLogLevel& command) = 0;
    virtual bool Visit(const ReadAllRegisteredTags& command) = 0;
    virtual bool Visit(const EnableErrorLogInFileLogger& command) = 0;
    virtual bool Visit(const SuspendCommunication& command) = 0;
    virtual bool Visit(const ResumeCommunication& command) = 0;
    virtual bool Visit(const SetBreakTime& command) = 0;
    virtual bool Visit(const RestoreBreakTime& command) = 0;
    virtual bool Visit(const TurnOffImplicitWrites& command) = 0;
    virtual bool Visit(const TurnOnImplicitWrites& command) = 0;
    virtual bool Visit(const RemoveImplicitWrites& command) = 0;
    virtual bool Visit(const ChangeImplicitWriteFwdState& command) = 0;
    virtual bool Visit(const SetConnectionStateCallback& command) = 0;
    virtual bool Visit(const GetCommunicationName& command) = 0;
    virtual bool Visit(const SetTagHistoryRefreshTime& command) = 0;
    virtual bool Visit(const GetIOMode& command) = 0;
    virtual bool Visit(const HasAnswered& command) = 0;
};

// Every command calls the executor's operation of its own type.
template <class Derived> struct Visitable : Abs
{
    bool Accept(Executor& executor) const override
    {
        // The cast picks the overload at compile time and is valid only when Derived is the very
        // struct that inherits this base, as in SetBreakTime : Visitable<SetBreakTime>. The
        // executor's bool goes back to the caller unchanged.
        return executor.Visit(static_cast<const Derived&>(*this));
    }
};

using BoolFuture = Tiller::Utility::Promise<bool>::Future;

// The future becomes true once the scheduler thread has switched after the delay.
struct DisableCommunication : Visitable<DisableCommunication>
{
    // Dispatch goes by type, not by this value: a DisableCommunication with flag 1 still reaches
    // the disable overload.
    uint8_t flag = 0;
    uint32_t delaySeconds = 0;
    // Mutable because the executor gets the command const and has to store the future in it; the
    // caller reads it from the same object after Accept.
    mutable BoolFuture result;
};
struct EnableCommunication : Visitable<EnableCommunication>
{
    uint8_t flag = 1;
    uint32_t delaySeconds = 0;
    mutable BoolFuture result;
};
struct IsCommunicationEnabled : Visitable<IsCommunicationEnabled>
{
    // Stays false when the executor does not write it.
    mutable bool result = false;
};
struct DisableErrorReporting : Visitable<DisableErrorReporting>
{
};
struct EnableErrorReporting : Visitable<EnableErrorReporting>
{
};
struct ResetValueCounters : Visitable<ResetValueCounters>
{
};
// A plain file name, made in the data directory.
struct OpenLogFile : Visitable<OpenLogFile>
{
    std::string specification;
};
struct CloseLogFile : Visitable<CloseLogFile>
{
};
struct SetLogLevel : Visitable<SetLogLevel>
{
    kc::Logger::Log::Level_t level = kc::Logger::Log::Error;
};
struct ReadAllRegisteredTags : Visitable<ReadAllRegisteredTags>
{
    // Not mutable, unlike the result fields, so an executor cannot move it out of the const
    // command.
    Completion completion;
};
struct EnableErrorLogInFileLogger : Visitable<EnableErrorLogInFileLogger>
{
};
struct SuspendCommunication : Visitable<SuspendCommunication>
{
};
struct ResumeCommunication : Visitable<ResumeCommunication>
{
};
struct SetBreakTime : Visitable<SetBreakTime>
{
    // Milliseconds, whereas delaySeconds above counts seconds: two seconds are 2000 here. Signed,
    // so that the default -1 lies outside the real durations.
    int32_t breakTimeMs = -1;
};
struct RestoreBreakTime : Visitable<RestoreBreakTime>
{
};
struct TurnOffImplicitWrites : Visitable<TurnOffImplicitWrites>
{
};
struct TurnOnImplicitWrites : Visitable<TurnOnImplicitWrites>
{
};
struct RemoveImplicitWrites : Visitable<RemoveImplicitWrites>
{
    DataList list;
};
struct ChangeImplicitWriteFwdState : Visitable<ChangeImplicitWriteFwdState>
{
    // The numbering runs against the flag defaults above: here 0 enables and 1 disables.
    enum State : int32_t
    {
        Enable = 0,
        Disable = 1,
    };
    // Not owned; null until the sender sets it.
    DataModel::DataAbs* data = nullptr;
    // A plain integer, so it can also hold numbers that are not a State.
    int32_t state = Enable;
};
// The completion is called with every change of the connection state, on the scheduler thread.
struct SetConnectionStateCallback : Visitable<SetConnectionStateCallback>
{
    // Calls come after Accept has returned, so whatever the completion refers to must outlive this
    // command.
    Completion completion;
};
struct GetCommunicationName : Visitable<GetCommunicationName>
{
    mutable std::string name;
};
struct SetTagHistoryRefreshTime : Visitable<SetTagHistoryRefreshTime>
{
    uint32_t refreshTimeMs = 0;
};
struct GetIOMode : Visitable<GetIOMode>
{
    DataModel::DataAbs* data = nullptr;
    // Starts as None. Modes are bits, so test them with IO::Has instead of comparing: Read with
    // CyclicRead is 1 + 4 = 5, where 5 & 4 finds CyclicRead and 5 & 2 finds no Write.
    mutable kc::Core::IO::Mode result{};
};
// Whether the PLC has answered a request (also with a refusal) since its connection came up;
// false from a communication that cannot tell.
struct HasAnswered : Visitable<HasAnswered>
{
    // An executor that cannot tell may leave this untouched, since the default is already the
    // answer for that case.
    mutable bool answered = false;
};

} // namespace kc::Core::Command
