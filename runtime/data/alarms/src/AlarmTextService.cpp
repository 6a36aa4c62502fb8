/*
 * Makes the display text of an alarm record by putting its captured extra value in place of a
 * marker in the configured text. GetText picks the value's source and calls FormatExtraValue for
 * numbers; that writes into value objects which the service keeps and reuses, so calls on one
 * service must not overlap.
 */
#include <alarms/AlarmTextService.h>

#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>

namespace Alarm {

namespace {
const std::string Placeholder = "<%>";
constexpr std::uint8_t LabelPosition = 4;
} // namespace

AlarmTextService::AlarmTextService(const AlarmTextSource& texts, const TagFormatLookup& formats,
                                   const Tag::FormatTable* table)
    : m_Texts(texts), m_Formats(formats), m_Table(table), m_Double(Tag::Value::Create<double>(0.0)),
      m_Signed(Tag::Value::Create<std::int32_t>(0)),
      m_Unsigned(Tag::Value::Create<std::uint32_t>(0))
{}

std::string AlarmTextService::GetText(const Alarm& record)
{
    std::string text = m_Texts.GetAlarmText(record.GetDefinitionRef());
    const std::size_t at = text.find(Placeholder);
    if (!record.HasExtraValue() || at == std::string::npos) {
        return text;
    }
    // Without a value format the extra value is not shown itself: it is the id of a project text.
    const std::string value = record.HasValueFormat()
                                  ? FormatExtraValue(record)
                                  : m_Texts.GetProjectText(record.GetExtraValue());
    return text.replace(at, Placeholder.size(), value);
}

std::string AlarmTextService::FormatExtraValue(const Alarm& record)
{
    const Tag::Value* tag = record.GetValueTag();
    if (!tag || !tag->IsNumeric()) {
        return {};
    }
    // The tag decides just the type and format; the number is the one captured in the record, not
    // the tag's present value.
    Tag::Value* internal = nullptr;
    if (tag->IsFloatingPoint()) {
        internal = m_Double.Get();
        internal->Set(static_cast<double>(record.GetExtraValueAsFloat()));
    } else if (tag->IsSigned()) {
        internal = m_Signed.Get();
        internal->Set(static_cast<std::int32_t>(record.GetExtraValue()));
    } else {
        internal = m_Unsigned.Get();
        internal->Set(record.GetExtraValue());
    }
    std::uint16_t entry = 0;
    std::uint8_t kind = 0;
    if (!m_Formats.Find(*tag, entry, kind)) {
        return internal->ToText();
    }
    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(internal), kind, m_Table, entry,
                                  LabelPosition);
    return formatter.GetText();
}

} // namespace Alarm
