/*
 * Keeps a tag value's definition and its flag bits, and decides from them whether a change of the
 * value is logged.
 */
#include <tags/TagChangeLog.h>
#include <tags/Value.h>

#include <atomic>
#include <ostream>

namespace Tag {

// Returns the former setting so that a caller can restore it afterwards.
bool Value::EnableLimitCheck(bool on)
{
    const bool previous = HasFlag(LimitCheck);
    SetFlag(LimitCheck, on);
    return previous;
}

void Value::SetDefinition(std::uint16_t helpId, std::uint32_t nameIndex, bool array,
                          bool logChanges, bool syncWrite)
{
    m_HelpId = helpId;
    m_NameIndex = nameIndex;
    SetFlag(Array, array);
    SetFlag(LogChanges, logChanges);
    SetFlag(SyncWrite, syncWrite);
}

void Value::SetFlag(Flag flag, bool on)
{
    // The bit operators promote to int, hence the casts back to the eight-bit flag store; the
    // other bits are kept.
    m_Flags =
        on ? static_cast<std::uint8_t>(m_Flags | flag) : static_cast<std::uint8_t>(m_Flags & ~flag);
}

std::ostream& operator<<(std::ostream& stream, const Value& value)
{
    value.Print(stream);
    return stream;
}

namespace TagChangeLog {

namespace {
std::atomic<TagChangeLogAbs*> g_Log{nullptr};
}

TagChangeLogAbs* Instance()
{
    return g_Log.load();
}

void Install(TagChangeLogAbs* log)
{
    g_Log.store(log);
}

// A null log counts as not logging, so the result of Instance() can be passed unchecked.
bool IsTagChangeLogged(const TagChangeLogAbs* log, const Value& value)
{
    return log != nullptr && log->IsLogging() && value.HasFlag(Value::LogChanges) &&
           !value.HasFlag(Value::Internal) && !value.IsSystemValue();
}

} // namespace TagChangeLog

} // namespace Tag
