/*
 * Exchanges the time with a PLC, sets single parts of the local clock, and switches summer time,
 * the 12-hour clock and the window frame. The PLC functions go through the control status service
 * and post an error when it is missing or fails. The three switches compare the new state with a
 * tag and return true without further work if nothing changes; otherwise they update the tag and
 * then the configuration, if there is one.
 */
#include <sf/ClockFunctions.h>
#include <sf/SwitchState.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <eventlog/HalyardLogServer.h>
#include <tags/ControlStatusService.h>
#include <tags/InternalValues.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <services/SystemMessages.h>

#include <platform/ErrorText.h>
#include <platform/SystemTime.h>

#include <string>

namespace SF {

namespace {

// Keeps the low byte only, so 0x103 means communication 3. The range is not checked here.
std::uint8_t CommunicationOf(const Param& first)
{
    return static_cast<std::uint8_t>(first.number & 0xFFu);
}

Tag::CS::ServiceAbs* ClockService(const Runtime* runtime)
{
    return runtime != nullptr ? runtime->GetControlStatusService() : nullptr;
}

// The internal tag switched to s; false when it does not exist or already holds s.
bool SwitchTag(std::uint32_t tagId, std::uint16_t value, bool& state)
{
    Tag::Value* tag = Tag::ValueManager::Instance()->Find(tagId);
    if (tag == nullptr) {
        return false;
    }
    const bool current = tag->AsBool();
    // The new state is handed out even when it equals the old one, but stays untouched when the
    // tag is missing. Callers may therefore use it only after a true result.
    state = SwitchState(current, value);
    if (state == current) {
        return false;
    }
    tag->Set(state);
    return true;
}

} // namespace

bool ReadPLCDateTime::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                 Caller, SpecialFunctions::Completion&) const
{
    const std::uint8_t n = CommunicationOf(first);
    Tag::CS::ServiceAbs* service = ClockService(runtime);
    if (service != nullptr && service->ReadPlcDateTime(n)) {
        return true;
    }
    SystemMessage::PostError("Unable to read DateTime from PLC with communication number " +
                             std::to_string(n) + " or setting the local clock failed");
    return false;
}

bool WritePLCDateTime::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                  Caller, SpecialFunctions::Completion&) const
{
    const std::uint8_t n = CommunicationOf(first);
    Tag::CS::ServiceAbs* service = ClockService(runtime);
    if (service != nullptr && service->WritePlcDateTime(n)) {
        return true;
    }
    SystemMessage::PostError("Unable to write local DateTime to PLC with communication number " +
                             std::to_string(n));
    return false;
}

// Reads the local time, replaces one part and sets the whole time again, so the other parts keep
// the values they had at the read.
bool SetDateTimePart::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                 Caller, SpecialFunctions::Completion&) const
{
    Platform::CivilTime local = Platform::LocalNow();
    // The order must match the numeric values of part: 0 is the year, 1 the month, up to 5 for the
    // seconds.
    int* const parts[] = {&local.year, &local.month,  &local.day,
                          &local.hour, &local.minute, &local.second};
    const auto index = static_cast<std::size_t>(part);
    // A negative part turns into a huge index and is refused here as well. The limit of 9999 keeps
    // the number well inside int before the cast.
    if (index >= std::size(parts) || first.number > 9999) {
        return false;
    }
    *parts[index] = static_cast<int>(first.number);
    // The new time starts on a whole second, whichever part was changed.
    local.millisecond = 0;
    std::int64_t checked = 0;
    // Called only to learn whether the time can be converted; the converted value is not used. A
    // refusal returns false without a message, before the clock is touched.
    if (!Platform::LocalToRealtimeNs(local, checked)) {
        return false;
    }
    int error = 0;
    if (!Platform::SetLocalTime(local, error)) {
        SystemMessage::PostError("Unable to set the local clock (" + Platform::ErrorText(error) +
                                 ")");
        return false;
    }
    return true;
}

bool Summertime::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t value, Caller,
                            SpecialFunctions::Completion&) const
{
    bool state = false;
    // A missing tag and an unchanged state both end here, so the log gets an entry only for a real
    // switch.
    if (!SwitchTag(Tag::InternalId::SummerTime, value, state)) {
        return true;
    }
    if (ConfigurationAbs* configuration =
            runtime != nullptr ? runtime->GetConfiguration() : nullptr) {
        configuration->SetSummerTime(state);
    }
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogSwitchSummerWinterTime();
    }
    return true;
}

bool USTimeFormat::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t value,
                              Caller, SpecialFunctions::Completion&) const
{
    // Same path as Summertime, but the change is not logged.
    bool state = false;
    if (!SwitchTag(Tag::InternalId::UsTimeFormat, value, state)) {
        return true;
    }
    if (ConfigurationAbs* configuration =
            runtime != nullptr ? runtime->GetConfiguration() : nullptr) {
        configuration->Set12HourClock(state);
    }
    return true;
}

bool WindowFrame::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t value, Caller,
                             SpecialFunctions::Completion&) const
{
    // This tag comes from the runtime, not from the ValueManager, so SwitchTag cannot be used.
    Tag::Value* tag = runtime != nullptr ? runtime->GetWindowFrameVisibleValue() : nullptr;
    if (tag == nullptr) {
        return true;
    }
    const bool current = tag->AsBool();
    const bool visible = SwitchState(current, value);
    if (visible == current) {
        return true;
    }
    // The callback is optional; the tag and the configuration are updated even without it.
    if (showFrame) {
        showFrame(visible);
    }
    tag->Set(static_cast<std::uint8_t>(visible ? 1 : 0));
    // No null test is needed for the runtime here: without one there would be no tag and the
    // function would have returned.
    if (ConfigurationAbs* configuration = runtime->GetConfiguration()) {
        configuration->SetWindowFrameVisible(visible);
    }
    return true;
}

} // namespace SF
