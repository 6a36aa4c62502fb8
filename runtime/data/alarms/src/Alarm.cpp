/*
 * Turns a tag's alarm definition, or a bare id, into a record of kind and state bits, and derives
 * from those bits what the text, window and history code ask for. A record keeps a plain pointer
 * to its definition; without one, and for system alarms, the number and reference lookups fall
 * back to the stored id. A record that went takes over an earlier record's confirmation through
 * MergeFrom.
 */
#include <alarms/Alarm.h>

#include <tags/AlarmValue.h>

#include <cstring>
#include <stdexcept>

namespace Alarm {

namespace {

std::uint8_t KindOf(const Tag::AlarmValue& definition)
{
    return static_cast<std::uint8_t>((definition.alarmFlag0 ? Kind::Logged : 0) |
                                     (definition.alarmFlag1 ? Kind::NeedsConfirmation : 0) |
                                     (definition.alarmFlag2 ? Kind::Persistent : 0) |
                                     (definition.alarmFlag3 ? Kind::ValueFormat : 0));
}

std::uint8_t StateOfMask(std::uint8_t mask)
{
    // A confirmation bit brings its event along: 0x08 gives Came and ConfirmedActive, 0x04 gives
    // Gone and ConfirmedGone, while 0x02 and 0x01 give Came or Gone alone.
    return static_cast<std::uint8_t>(
        ((mask & 0x05) ? State::Gone : 0) | ((mask & 0x0A) ? State::Came : 0) |
        ((mask & 0x04) ? State::ConfirmedGone : 0) | ((mask & 0x08) ? State::ConfirmedActive : 0));
}

} // namespace

Alarm::Alarm(Tag::AlarmValue& definition, std::uint32_t time, std::uint8_t eventMask)
    : m_Kind(KindOf(definition)), m_State(StateOfMask(eventMask)), m_Time(time),
      m_Id(definition.alarmOrdinal), m_Definition(&definition)
{}

Alarm::Alarm(Tag::AlarmValue& definition, std::uint32_t time, std::uint8_t kind, std::uint8_t state)
    : m_Kind(kind), m_State(state), m_Time(time), m_Id(definition.alarmOrdinal),
      m_Definition(&definition)
{}

Alarm::Alarm(std::uint16_t id, std::uint32_t time, std::uint8_t kind, std::uint8_t state)
    : m_Kind(kind), m_State(state), m_Time(time), m_Id(id)
{}

Alarm Alarm::MakeSystemAlarm(int kind, std::uint16_t number, std::uint32_t time)
{
    if (kind != 0 && kind != 1) {
        throw std::logic_error("Missing impl");
    }
    return Alarm(number, time, kind == 0 ? Kind::SystemError : Kind::SystemMessage, State::Came);
}

void Alarm::SetDefinition(Tag::AlarmValue* definition)
{
    m_Definition = definition;
    // A null definition leaves the old id in place, so GetNumber can still name the alarm.
    if (definition) {
        m_Id = definition->alarmOrdinal;
    }
}

float Alarm::GetExtraValueAsFloat() const
{
    float value = 0;
    std::memcpy(&value, &m_ExtraValue, sizeof value);
    return value;
}

const Tag::Value* Alarm::GetValueTag() const
{
    return m_Definition ? m_Definition->valueTag : nullptr;
}

void Alarm::CaptureExtraValue()
{
    const Tag::Value* tag = GetValueTag();
    if (!tag || !tag->IsNumeric()) {
        return;
    }
    if (tag->IsFloatingPoint()) {
        const float value = tag->AsFloat();
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        SetExtraValue(bits);
    } else if (tag->IsSigned()) {
        // The sign survives as a bit pattern: -1 is kept as 0xFFFFFFFF and is cast back to a
        // signed value when the text is made.
        SetExtraValue(static_cast<std::uint32_t>(tag->AsInt32()));
    } else {
        SetExtraValue(tag->AsUInt32());
    }
}

std::uint32_t Alarm::GetNumber() const
{
    if (IsSystemAlarm() || !m_Definition) {
        return m_Id;
    }
    return m_Definition->alarmNumber;
}

std::uint32_t Alarm::GetDefinitionRef() const
{
    if (IsSystemAlarm() || !m_Definition) {
        return m_Id;
    }
    return m_Definition->alarmRef;
}

std::uint8_t Alarm::GetClass() const
{
    if (m_Kind & Kind::SystemError) {
        return 0;
    }
    if (m_Kind & Kind::SystemMessage) {
        return 2;
    }
    return m_Definition ? m_Definition->alarmCode : 0;
}

char Alarm::GetStateChar() const
{
    // A confirmation counts here only together with its own phase: Gone with ConfirmedActive, as
    // MergeFrom can leave it, answers '0' and not 'X'.
    if (((m_State & State::ConfirmedGone) && (m_State & State::Gone)) ||
        ((m_State & State::ConfirmedActive) && (m_State & State::Came))) {
        return 'X';
    }
    if (m_State & State::Came) {
        return '1';
    }
    if (m_State & State::Gone) {
        return '0';
    }
    return '?';
}

bool Alarm::IsAcceptable() const
{
    return HasCome() || !HasGone() || (IsMerged() && !IsFinished());
}

bool Alarm::AddsNothingTo(const Alarm& newer) const
{
    // Asks what the newer record brings: one new fact among came, gone and confirmed is enough to
    // answer false.
    if (newer.HasCome() && !HasCome()) {
        return false;
    }
    if (newer.HasGone() && !HasGone()) {
        return false;
    }
    return !(newer.IsConfirmed() && !IsConfirmed());
}

void Alarm::MergeFrom(const Alarm& previous)
{
    // A record that came starts the alarm anew and takes nothing from the one before.
    if (HasCome()) {
        return;
    }
    m_State |= State::Merged;
    if (previous.IsConfirmed() && previous.HasCome()) {
        m_State |= State::ConfirmedActive;
    } else if (previous.IsConfirmed() && previous.HasGone()) {
        m_State |= State::ConfirmedGone;
    }
}

bool Alarm::IsShownInWindow(bool historyMode, bool systemMode) const
{
    if (historyMode || systemMode) {
        return IsPersistent() && (IsSystemAlarm() ? systemMode : historyMode);
    }
    if (IsSystemAlarm()) {
        return false;
    }
    // In the current view a record that went stays as long as its confirmation is still due.
    return HasCome() || (HasGone() && NeedsConfirmation() && !IsConfirmed());
}

void Alarm::RestoreTagState() const
{
    if (m_Definition && !IsSystemAlarm()) {
        m_Definition->RestoreState(HasCome());
    }
}

AlarmContainer MergeByTime(const AlarmContainer& first, const AlarmContainer& second)
{
    AlarmContainer merged;
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() || b != second.end()) {
        // Both inputs must already be in time order. On equal times the first container's record
        // goes first: 1, 3 and 3, 4 give 1, 3, 3, 4 with the first container's 3 ahead.
        if (b == second.end() || (a != first.end() && a->GetTime() <= b->GetTime())) {
            merged.Append(*a++);
        } else {
            merged.Append(*b++);
        }
    }
    return merged;
}

} // namespace Alarm
