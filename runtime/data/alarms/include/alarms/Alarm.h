// One event of the alarm system (came, gone, confirmation, system message) and the ordered list
// of such records that the history keeps.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace Tag {
class AlarmValue;
class Value;
class ValueManager;
} // namespace Tag

namespace Alarm {

namespace Kind {
inline constexpr std::uint8_t Logged = 0x01;
inline constexpr std::uint8_t NeedsConfirmation = 0x02;
inline constexpr std::uint8_t Persistent = 0x04;
inline constexpr std::uint8_t SystemError = 0x08;
inline constexpr std::uint8_t SystemMessage = 0x10;
inline constexpr std::uint8_t ValueFormat = 0x20;
inline constexpr std::uint8_t System = SystemError | SystemMessage;
} // namespace Kind

namespace State {
inline constexpr std::uint8_t Gone = 0x01;
inline constexpr std::uint8_t Came = 0x02;
inline constexpr std::uint8_t ConfirmedGone = 0x04;
inline constexpr std::uint8_t ConfirmedActive = 0x08;
inline constexpr std::uint8_t Finished = 0x10;
inline constexpr std::uint8_t Merged = 0x20;
inline constexpr std::uint8_t Confirmed = ConfirmedGone | ConfirmedActive;
} // namespace State

// A plain value: copied freely, owns nothing. The definition is the project's alarm tag.
class Alarm
{
public:
    static constexpr std::uint16_t NoId = 0xFFFF;

    Alarm() = default;
    // An event of a project alarm; mask 1 gone, 2 came, 4 confirmed while gone, 8 while active.
    Alarm(Tag::AlarmValue& definition, std::uint32_t time, std::uint8_t eventMask);
    // Read back from the history memory.
    Alarm(Tag::AlarmValue& definition, std::uint32_t time, std::uint8_t kind, std::uint8_t state);
    Alarm(std::uint16_t id, std::uint32_t time, std::uint8_t kind, std::uint8_t state);
    // kind 0 an error, 1 a message; any other kind throws std::logic_error "Missing impl".
    static Alarm MakeSystemAlarm(int kind, std::uint16_t number, std::uint32_t time);

    std::uint16_t GetId() const { return m_Id; }
    void SetId(std::uint16_t id) { m_Id = id; }
    Tag::AlarmValue* GetDefinition() const { return m_Definition; }
    void SetDefinition(Tag::AlarmValue* definition);
    // The definition with its ordinal, looked up already.
    void SetDefinition(Tag::AlarmValue* definition, std::uint16_t ordinal)
    {
        m_Definition = definition;
        m_Id = ordinal;
    }
    std::uint32_t GetTime() const { return m_Time; }
    void SetTime(std::uint32_t time) { m_Time = time; }
    std::uint32_t GetSequence() const { return m_Sequence; }
    void SetSequence(std::uint32_t sequence) { m_Sequence = sequence; }
    std::uint8_t GetKindFlags() const { return m_Kind; }
    void SetKindFlags(std::uint8_t kind) { m_Kind = kind; }
    std::uint8_t GetStateFlags() const { return m_State; }
    void SetStateFlags(std::uint8_t state) { m_State = state; }
    std::uint8_t GetKindBits() const { return m_ColourClass & 0x03; }
    void SetColourClass(std::uint8_t colourClass) { m_ColourClass = colourClass & 0x03; }

    bool IsLogged() const { return (m_Kind & Kind::Logged) != 0; }
    bool NeedsConfirmation() const { return (m_Kind & Kind::NeedsConfirmation) != 0; }
    bool IsPersistent() const { return (m_Kind & Kind::Persistent) != 0; }
    bool HasValueFormat() const { return (m_Kind & Kind::ValueFormat) != 0; }
    void SetPersistent() { m_Kind |= Kind::Persistent; }
    bool IsSystemAlarm() const { return (m_Kind & Kind::System) != 0; }
    bool HasGone() const { return (m_State & State::Gone) != 0; }
    bool HasCome() const { return (m_State & State::Came) != 0; }
    bool IsFinished() const { return (m_State & State::Finished) != 0; }
    bool IsMerged() const { return (m_State & State::Merged) != 0; }
    bool IsConfirmed() const { return (m_State & State::Confirmed) != 0; }
    void SetFinished() { m_State |= State::Finished; }

    bool HasExtraValue() const { return m_HasExtraValue != 0; }
    std::uint32_t GetExtraValue() const { return m_ExtraValue; }
    float GetExtraValueAsFloat() const;
    void SetExtraValue(std::uint32_t value)
    {
        m_ExtraValue = value;
        m_HasExtraValue = 1;
    }
    // The value of the definition's value tag, when there is one and it is valid.
    void CaptureExtraValue();

    // -1 for a record that is not persistent, whatever the field holds.
    std::int32_t GetHistoryIndex() const { return IsPersistent() ? m_HistoryIndex : -1; }
    void SetHistoryIndex(std::int32_t index) { m_HistoryIndex = index; }
    const Tag::Value* GetValueTag() const;
    std::uint32_t GetNumber() const;
    std::uint32_t GetDefinitionRef() const;
    // 0 error, 1 warning, 2 message.
    std::uint8_t GetClass() const;
    char GetStateChar() const;
    bool IsStateX() const { return GetStateChar() == 'X'; }
    std::string GetStateString() const { return std::string(1, GetStateChar()); }
    bool IsValid() const { return m_Id != NoId && m_Time != 0 && m_Time != 0xFFFFFFFF; }

    // The history's entry filter: a plain gone record is refused.
    bool IsAcceptable() const;
    // Asked of the newest stored record of an alarm about a new record of the same alarm.
    bool AddsNothingTo(const Alarm& newer) const;
    // Applied to a new record with the newest stored record of its alarm as the previous one.
    void MergeFrom(const Alarm& previous);
    bool IsShownInWindow(bool historyMode, bool systemMode) const;
    // The came bit into the alarm tag, without a write to the peer that owns the tag.
    void RestoreTagState() const;

private:
    // Ordered so that a record takes 32 bytes rather than 40 with padding: a history holds tens
    // of thousands, and a whole one is written anew into every web-server process's copy.
    std::uint8_t m_ColourClass = 0;
    std::uint8_t m_Kind = 0;
    std::uint8_t m_State = 0;
    std::uint8_t m_HasExtraValue = 0;
    std::int32_t m_HistoryIndex = -1;
    std::uint32_t m_Sequence = 0;
    std::uint32_t m_Time = 0;
    std::uint32_t m_ExtraValue = 0;
    std::uint16_t m_Id = 0;
    Tag::AlarmValue* m_Definition = nullptr;
};

// Oldest first. A deque, so that dropping the oldest records never moves the whole list.
class AlarmContainer
{
public:
    using Storage = std::deque<Alarm>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;
    using const_reverse_iterator = Storage::const_reverse_iterator;

    const Alarm* GetAt(std::size_t index) const
    {
        return index < m_Records.size() ? &m_Records[index] : nullptr;
    }
    Alarm* GetAt(std::size_t index)
    {
        return index < m_Records.size() ? &m_Records[index] : nullptr;
    }
    std::size_t GetCount() const { return m_Records.size(); }
    bool IsEmpty() const { return m_Records.empty(); }
    iterator begin() { return m_Records.begin(); }
    iterator end() { return m_Records.end(); }
    const_iterator begin() const { return m_Records.begin(); }
    const_iterator end() const { return m_Records.end(); }
    const_reverse_iterator rbegin() const { return m_Records.rbegin(); }
    const_reverse_iterator rend() const { return m_Records.rend(); }
    Alarm& operator[](std::size_t index) { return m_Records[index]; }
    const Alarm& operator[](std::size_t index) const { return m_Records[index]; }
    const Alarm& Back() const { return m_Records.back(); }
    void Append(const Alarm& record) { m_Records.push_back(record); }
    // count default records at the end, to be filled in place: the first of them. Made in one
    // step, as a whole history read from the wire is: one record at a time, each append was a
    // call of its own.
    iterator AppendNew(std::size_t count)
    {
        const std::size_t first = m_Records.size();
        m_Records.resize(first + count);
        return m_Records.begin() + static_cast<std::ptrdiff_t>(first);
    }
    iterator Erase(iterator at) { return m_Records.erase(at); }
    iterator Erase(iterator first, iterator last) { return m_Records.erase(first, last); }
    void Clear() { m_Records.clear(); }

private:
    Storage m_Records;
};

// Oldest first by time; at equal times a record of `first` comes before one of `second`.
AlarmContainer MergeByTime(const AlarmContainer& first, const AlarmContainer& second);

} // namespace Alarm
