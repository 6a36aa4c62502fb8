#include <alarms/AlarmTextService.h>

#include <support/AlarmTags.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using Alarm::Alarm;
using Halyard::Test::AlarmTags;

class Texts final : public ::Alarm::AlarmTextSource
{
public:
    std::string GetAlarmText(std::uint32_t id) const override
    {
        const auto it = alarm.find(id);
        return it == alarm.end() ? "" : it->second;
    }
    std::string GetProjectText(std::uint32_t id) const override
    {
        return "project text " + std::to_string(id);
    }
    std::map<std::uint32_t, std::string> alarm;
};

class NoFormats final : public ::Alarm::TagFormatLookup
{
public:
    bool Find(const Tag::Value&, std::uint16_t&, std::uint8_t&) const override { return false; }
};

TEST(AlarmTextServiceTest, ThePlaceholderTakesTheExtraValue)
{
    AlarmTags tags;
    Texts texts;
    NoFormats formats;
    ::Alarm::AlarmTextService service(texts, formats, nullptr);
    texts.alarm[1000] = "Level <%> above <%>";
    texts.alarm[1001] = "No placeholder";
    texts.alarm[1002] = "Speed <%>";
    tags.Define(0, false, false, true);
    tags.GiveValueTag<std::int32_t>(0, -12);
    tags.GiveValueTag<std::uint32_t>(1, 0);
    tags.Define(2, false, false, true);
    tags.GiveValueTag<std::uint32_t>(2, 0);

    struct Case
    {
        std::uint32_t id;
        bool extra;
        std::uint32_t value;
        const char* text;
    };
    for (const Case& c : {
             Case{0, true, 0xFFFFFFF4u, "Level -12 above <%>"},
             Case{0, false, 0, "Level <%> above <%>"},
             Case{1, true, 5, "No placeholder"},
             Case{2, true, 3000000000u, "Speed 3000000000"},
         }) {
        Alarm record(tags[c.id], 1, 2);
        if (c.extra) {
            record.SetExtraValue(c.value);
        }
        EXPECT_EQ(service.GetText(record), c.text) << c.id;
    }
    // Without the value-format flag the extra value names a project text.
    tags.Define(0, false, false, false);
    Alarm record(tags[0], 1, 2);
    record.SetExtraValue(77);
    EXPECT_EQ(service.GetText(record), "Level project text 77 above <%>");
}

TEST(AlarmTextServiceTest, AFloatValueTag)
{
    AlarmTags tags;
    Texts texts;
    NoFormats formats;
    ::Alarm::AlarmTextService service(texts, formats, nullptr);
    tags.Define(3, false, false, true);
    tags.GiveValueTag<float>(3, 0.0f);
    Alarm record(tags[3], 1, 2);
    tags.GiveValueTag<float>(3, 1.5f);
    record.CaptureExtraValue();
    EXPECT_NE(service.FormatExtraValue(record).find("1.5"), std::string::npos)
        << service.FormatExtraValue(record);
    EXPECT_EQ(service.FormatExtraValue(Alarm(tags[4], 1, 2)), "") << "no value tag";
}

} // namespace
