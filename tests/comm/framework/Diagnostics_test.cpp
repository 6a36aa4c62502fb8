// The diagnostic texts of tags and value lists, and the scheduler's log lines.
#include "Fixture.h"

#include <core/tag/TagPrint.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Halyard::Test;
using kc::Logger::Log::Level_t;

std::string Print(const Record& tag)
{
    std::ostringstream text;
    kc::Core::Print::Tag(text, tag);
    return text.str();
}

// The text form of a pointer depends on the standard library, so expected strings are built with
// the same stream operator instead of being written out.
std::string PointerText(const void* p)
{
    std::ostringstream text;
    text << p;
    return text.str();
}

TEST(TagPrint, GoldenTextOfARegisteredTag)
{
    Word a;
    // Leaf puts the value at offset 0 of its own list; in the block it is placed by its register:
    // word 100 * 16 bits = 1600 bits.
    const auto block = Block(Leaf(&a, 100, 5, 1))[0];
    EXPECT_EQ(Print(block),
              "TagBase: Address=(MemoryType=HoldingRegister, WordIdx=100, BitIdx=0), Size=2 B, "
              "IOMode=5, CycleRate=1 s, Value=(size=16 bit, offset=1600 bit, value "
              "list=(offset=1600 bit))");
}

TEST(TagPrint, ValueListWithSeveralAndWithoutProxies)
{
    Word a, b;
    ValueList list;
    list.Add(0, kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(&a));
    // The second 16-bit value starts at bit 16, so the list spans 0 to 32 bits.
    list.Add(16, kc::Core::Value::Proxy<kc::Core::DefaultStorage>::Create(&b));
    std::ostringstream text;
    kc::Core::Print::Value(text, list);
    EXPECT_EQ(text.str(), "size=32 bit, offset=0 bit, value list=(offset=0 bit, offset=16 bit)");
    std::ostringstream empty;
    kc::Core::Print::Value(empty, ValueList());
    // An empty list has no first offset and reports the largest int32_t instead, so the printed
    // offset means nothing without entries.
    EXPECT_EQ(empty.str(), "size=0 bit, offset=2147483647 bit, value list=(<empty>)");
}

TEST(TagPrint, SizeRoundsUpToWholeBytes)
{
    // The cases sit on both sides of a byte boundary: 16 bits fill 2 bytes, and a 17th bit needs a
    // third.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {8, 1}, {16, 2}, {17, 3}};
    for (auto [bits, bytes] : cases) {
        EXPECT_EQ(kc::Core::Print::SizeInBytes(bits), bytes) << bits;
    }
}

TEST(TagPrint, PointerListsInStreamNotation)
{
    Word a, b;
    EXPECT_EQ(kc::Core::Print::Pointers({}, true), "");
    const std::string expected = PointerText(&a) + ", " + PointerText(&b);
    EXPECT_EQ(kc::Core::Print::Pointers({&a, &b}, true), expected);
    // For this list the flag makes no difference to the text.
    EXPECT_EQ(kc::Core::Print::Pointers({&a, &b}, false), expected);
}

// Lines with their level and channel, without the time prefix.
std::vector<std::string> Lines(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        // A line without a time prefix is kept whole, so the later lines of a multi-line message
        // can be compared too.
        auto text = AfterTimePrefix(line);
        lines.push_back(text ? *text : line);
    }
    return lines;
}

// The client and the proxy are declared before the scheduler because its initializer uses both.
struct SchedulerLogTest : ::testing::Test
{
    LogCapture capture;
    kc::Error::Proxy proxy;
    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    Scheduler scheduler{client, proxy};
    Word a, b, missing;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test compares lines
        // from a capture that did not open.
        ASSERT_TRUE(capture.Open());
        scheduler.SetName("PLC1");
    }
};

TEST_F(SchedulerLogTest, RegistrationAndSubscriptionLinesAtDebug1)
{
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug1);
    scheduler.RegisterTags(Block(Leaf(&a, 100, 5, 1)));
    // An empty subscription still writes its heading, which is why the heading is expected twice
    // and the tag text follows only the second one.
    scheduler.Subscribe({}, {});
    scheduler.Subscribe({&a}, {});
    const auto tag =
        "TagBase: Address=(MemoryType=HoldingRegister, WordIdx=100, BitIdx=0), Size=2 B, "
        "IOMode=5, CycleRate=1 s, Value=(size=16 bit, offset=1600 bit, value "
        "list=(offset=1600 bit))";
    const std::vector<std::string> expected = {
        std::string("Debug1[Comm]: Register Tag [PLC1]: ") + tag,
        "Debug1[Comm]: Scheduler: subscribed tags: ",
        "Debug1[Comm]: Scheduler: subscribed tags: ",
        tag,
    };
    EXPECT_EQ(Lines(capture), expected);
}

TEST_F(SchedulerLogTest, AtDebugOnlyTheErrorLineIsWritten)
{
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug);
    scheduler.RegisterTags(Block(Leaf(&a, 100, 5, 1)));
    // Registering and subscribing a known tag leave no line at this level; only the unregistered
    // object below does.
    scheduler.Subscribe({&a}, {});
    scheduler.Subscribe({&missing}, {});
    const std::vector<std::string> expected = {
        "Error[Comm]: Tried to subscribe non-registered tag(s): following a list of data model "
        "object pointers which caused the problem: " +
        PointerText(&missing)};
    EXPECT_EQ(Lines(capture), expected);
}

TEST_F(SchedulerLogTest, UnregisteredWriteDiagnosticAtDebug)
{
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug);
    scheduler.SetActive(true);
    scheduler.RegisterTags(Block(Leaf(&a, 100, 7)));
    // One unregistered object is enough to refuse the whole write: the registered tag is not sent
    // either, as the request count of 0 shows. The message names just the two unknown objects, in
    // the order they were passed.
    EXPECT_FALSE(scheduler.Write({&a, &missing, &b}, {}));
    const std::vector<std::string> expected = {
        "Debug[Comm]: Tried to write non registered tags. Will print now the data model objects "
        "pointers of the tags which are not registered: " +
        PointerText(&missing) + ", " + PointerText(&b)};
    EXPECT_EQ(Lines(capture), expected);
    EXPECT_EQ(client->Count(), 0u);
}

TEST_F(SchedulerLogTest, NothingIsWrittenBelowTheLineLevelOrOutsideTheChannel)
{
    // The scheduler's lines carry the channel Comm, so a white list holding only another name
    // suppresses even the error line of the failed subscription.
    kc::Logger::Filter::AddWhiteListFilter("Other");
    scheduler.RegisterTags(Block(Leaf(&a, 100, 5, 1)));
    scheduler.Subscribe({&missing}, {});
    EXPECT_TRUE(Lines(capture).empty());
}

} // namespace
