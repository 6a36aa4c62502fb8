// The event-log entry functions: a tag's value or text, a sensitive tag masked, a free text.
#include "RuntimeFunctionsFixture.h"

#include <sf/EventLogFunctions.h>

#include <tags/StringValue.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SF::Caller;

namespace {

constexpr std::uint32_t Secret = 50;
constexpr std::uint32_t Count = 51;

class EventLogFunctionsTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    // The tag values go into the process-wide pool, Secret with its sensitive flag set and Count
    // without. TakeEvents drops what the log holds after the set-up, so that the test counts its
    // own events only.
    EventLogFunctionsTest()
    {
        Tag::ValueManager& pool = *Tag::ValueManager::Instance();
        pool.AddBucket(Secret, 2);
        pool.SetValue(Secret, Tag::Value::OwnedPtr(new Tag::StringValue("hunter2", 20)));
        pool.Find(Secret)->SetFlag(Tag::Value::Sensitive, true);
        pool.SetValue(Count, Tag::Value::Create<std::int32_t>(1234));
        TakeEvents();
    }

    // Calls the function object directly, with an empty second parameter and an empty completion.
    template <typename Function> bool Run(std::uint16_t id, const SF::Param& first)
    {
        SF::SpecialFunctions::Completion none;
        return Function{}(id, first, {}, 0xFFFF, Caller::Screen, none);
    }
};

TEST_F(EventLogFunctionsTest, ASensitiveTagNeverReachesTheLogInTheClear)
{
    EXPECT_TRUE(Run<SF::StringTagLog>(4099, SF::Param::FromValue(9, Secret)));
    EXPECT_TRUE(Run<SF::ValueTagLog>(4098, SF::Param::FromValue(9, Secret)));
    EXPECT_TRUE(Run<SF::ValueTagLog>(4098, SF::Param::FromValue(9, Count)));
    EXPECT_TRUE(Run<SF::ValueTagLog>(4098, SF::Param::FromValue(9, 999))) << "no tag: nothing";
    EXPECT_TRUE(Run<SF::TextLog>(4100, SF::Param::FromNumberAndText(0, "shift change")));
    const std::vector<std::string> events = TakeEvents();
    // Five calls give four events, because tag 999 is not in the pool and its call succeeds
    // without logging.
    ASSERT_EQ(4u, events.size());
    // Events 0 and 1 are the same secret logged once as text and once as value, so both ways must
    // mask it.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::string::npos, events[i].find("hunter2")) << events[i];
        EXPECT_NE(std::string::npos, events[i].find("***")) << events[i];
    }
    EXPECT_NE(std::string::npos, events[2].find("1234")) << events[2];
    EXPECT_EQ("<shift change>\t\t\t", events[3]);
}

} // namespace
