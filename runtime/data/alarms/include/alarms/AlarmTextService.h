// The display text of a project alarm record: its text in the current language with the first
// "<%>" replaced by the record's extra value.
#pragma once

#include <alarms/Alarm.h>

#include <tags/Value.h>

#include <cstdint>
#include <string>

namespace Tag {
class FormatTable;
}

namespace Alarm {

// What the text service needs of the runner GUI: the texts in the current language.
class AlarmTextSource
{
public:
    virtual ~AlarmTextSource() = default;
    virtual std::string GetAlarmText(std::uint32_t textId) const = 0;
    virtual std::string GetProjectText(std::uint32_t textId) const = 0;
};

// The project's display-format assignments: a tag's format entry and display kind.
class TagFormatLookup
{
public:
    virtual ~TagFormatLookup() = default;
    virtual bool Find(const Tag::Value& tag, std::uint16_t& entry, std::uint8_t& kind) const = 0;
};

class AlarmTextService
{
public:
    // The source and lookup must outlive the service; the table may be null.
    AlarmTextService(const AlarmTextSource& texts, const TagFormatLookup& formats,
                     const Tag::FormatTable* table);
    virtual ~AlarmTextService() = default;
    AlarmTextService(const AlarmTextService&) = delete;
    AlarmTextService& operator=(const AlarmTextService&) = delete;

    virtual std::string GetText(const Alarm& record);
    virtual std::string FormatExtraValue(const Alarm& record);

private:
    const AlarmTextSource& m_Texts;
    const TagFormatLookup& m_Formats;
    const Tag::FormatTable* m_Table;
    Tag::Value::OwnedPtr m_Double;
    Tag::Value::OwnedPtr m_Signed;
    Tag::Value::OwnedPtr m_Unsigned;
};

} // namespace Alarm
