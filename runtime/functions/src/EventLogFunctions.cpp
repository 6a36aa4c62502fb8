/*
 * Turns special function calls into requests to the log server: switching logging on or off,
 * flushing, and writing tags or plain text. The server instance is fetched on each call, and the
 * work is skipped when there is none. The functions return true either way, so the result doesn't
 * tell a caller whether anything was logged.
 */
#include <sf/EventLogFunctions.h>
#include <sf/SwitchState.h>

#include <app/Runtime.h>
#include <eventlog/HalyardLogServer.h>
#include <tags/Value.h>

namespace SF {

bool StartStopLog::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t value,
                              Caller, SpecialFunctions::Completion&) const
{
    // SwitchState works from the current state, which is kept in this tag. Without a runtime or a
    // tag, logging counts as off.
    Tag::Value* state = runtime != nullptr ? runtime->GetUserLoggerActiveValue() : nullptr;
    const bool on = SwitchState(state != nullptr && state->AsBool(), value);
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        if (on) {
            log->StartLogging(false);
        } else {
            log->StopLogging();
        }
    }
    // Outside the server check: the tag takes the new state even when there is no log server to
    // start or stop.
    if (state != nullptr) {
        state->Set(static_cast<std::uint8_t>(on ? 1 : 0));
    }
    return true;
}

bool FlushLog::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                          SpecialFunctions::Completion&) const
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->Flush(true);
    }
    return true;
}

bool ValueTagLog::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                             SpecialFunctions::Completion&) const
{
    HalyardLogServer* log = HalyardLogServer::Instance();
    // A parameter that yields no tag is skipped without an error.
    if (const Tag::Value* tag = first.GetTag(); tag != nullptr && log != nullptr) {
        log->LogValueTag(*tag);
    }
    return true;
}

bool StringTagLog::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                              Caller, SpecialFunctions::Completion&) const
{
    HalyardLogServer* log = HalyardLogServer::Instance();
    if (const Tag::Value* tag = first.GetTag(); tag != nullptr && log != nullptr) {
        log->LogStringTag(*tag);
    }
    return true;
}

bool TextLog::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t, Caller,
                         SpecialFunctions::Completion&) const
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogText(first.text);
    }
    return true;
}

} // namespace SF
