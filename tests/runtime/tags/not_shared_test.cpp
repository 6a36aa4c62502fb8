// A PLC tag that the daemon does not share: a web-server process refuses every write into it
// before anything changes and tells why once per tag; any other process writes it as any tag.
#include "support/LogCapture.h"
#include "support/RefusingNotShared.h"
#include "support/SystemMessageRecorder.h"

#include <tags/AlarmValue.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/NotShared.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <services/LogSetup.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tag {
namespace {

using Halyard::Test::SystemMessageRecorder;

class CountingObserver final : public DataObserverAbs
{
public:
    void Update(DataModel::DataAbs*) override { ++updates; }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

    int updates = 0;
};

// Four marked tags of the kinds a browser can write, with an observer on each.
class NotSharedTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t FirstTag = 40;
    enum Index : std::uint32_t
    {
        Number,
        Bit,
        Text,
        Alarm,
        Count
    };

    void SetUp() override
    {
        ValueManager* pool = ValueManager::Instance();
        pool->ClearBuckets();
        pool->AddBucket(FirstTag, Count);
        pool->SetValue(FirstTag + Number, Value::Create<std::int16_t>(11));
        pool->SetValue(FirstTag + Bit, Value::Create<bool>(false));
        pool->SetValue(FirstTag + Text, Value::CreateString("abc", 16));
        pool->SetValue(FirstTag + Alarm, Value::OwnedPtr(new AlarmValue(false)));
        for (std::uint32_t i = 0; i < Count; ++i) {
            MarkPlcTagNotShared(*At(i));
            AttachBorrowedObserver(At(i)->GetData(), &observer);
        }
    }
    void TearDown() override { ValueManager::Instance()->ClearBuckets(); }

    static Value* At(std::uint32_t index)
    {
        return ValueManager::Instance()->Find(FirstTag + index);
    }
    static std::string Told(std::uint32_t index) { return NotSharedText(FirstTag + index); }

    Halyard::Test::RefusingNotShared refusing;
    SystemMessageRecorder messages;
    CountingObserver observer;
};

TEST_F(NotSharedTest, EveryWriteIntoAMarkedTagIsRefusedBeforeAnythingChanges)
{
    struct Case
    {
        const char* name;
        std::uint32_t tag;
        std::function<bool(Value&)> write; // false when the write says it was refused
    };
    const auto entry = [](const std::string& text) {
        return [text](Value& value) {
            ValueFormatter formatter(Value::OwnedPtr::Borrow(&value), 0);
            return formatter.SetFromText(text);
        };
    };
    const auto refusedSilently = [](auto write) {
        return [write](Value& value) {
            write(value);
            return false;
        };
    };
    const Case cases[] = {
        {"a number", Number, [](Value& v) { return v.Set(std::int32_t{55}); }},
        {"a double", Number, [](Value& v) { return v.Set(55.0); }},
        {"the value it holds", Number, [](Value& v) { return v.Set(std::int16_t{11}); }},
        {"a bit into a number", Number, [](Value& v) { return v.Set(true); }},
        {"an increment", Number, refusedSilently([](Value& v) { v.Increment(1, false); })},
        {"a decrement", Number, refusedSilently([](Value& v) { v.Decrement(1, false); })},
        {"an entry", Number, entry("55")},
        {"a bit", Bit, [](Value& v) { return v.Set(true); }},
        {"a toggle", Bit,
         refusedSilently([](Value& v) { dynamic_cast<NumericValue<bool>&>(v).Toggle(); })},
        {"a text", Text, [](Value& v) { return v.Set(std::string("xyz")); }},
        {"a text entry", Text, entry("xyz")},
        {"an alarm bit", Alarm, [](Value& v) { return v.Set(std::uint8_t{1}); }},
    };
    const std::vector<std::string> before = {"11", "0", "abc", "0"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.write(*At(c.tag)));
        EXPECT_EQ(At(c.tag)->ToText(), before[c.tag]);
    }
    EXPECT_EQ(observer.updates, 0) << "no observer hears of a refused write";
    // Shown once per tag, in the order the tags were first written.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{Told(Number), Told(Bit), Told(Text), Told(Alarm)}));
}

TEST_F(NotSharedTest, TheControlsOwnCopyAndAnotherProcessWriteAsUsual)
{
    // A copy (a slider's working value) is the control's own: only the tag refuses.
    std::unique_ptr<Value> copy(At(Number)->Clone());
    EXPECT_TRUE(copy->Set(std::int32_t{55}));
    EXPECT_EQ(copy->AsInt32(), 55);
    EXPECT_FALSE(copy->AssignTo(*At(Number)));
    EXPECT_EQ(At(Number)->AsInt32(), 11);

    // The daemon and a panel of its own own the PLC: they write the tag.
    RefuseWritesNotShared(false);
    EXPECT_TRUE(At(Number)->Set(std::int32_t{55}));
    EXPECT_TRUE(At(Text)->Set(std::string("xyz")));
    At(Number)->Increment(1, false);
    EXPECT_EQ(At(Number)->AsInt32(), 56);
    EXPECT_EQ(At(Text)->ToText(), "xyz");
    EXPECT_EQ(observer.updates, 3);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Told(Number)});
}

// A slider dragged through a refused tag writes a line and tells the daemon once, not per step.
TEST_F(NotSharedTest, EachTagsFirstRefusalIsLoggedAndToldToTheDaemonOnce)
{
    Halyard::Test::LogCapture log;
    OpenLogOutput(log.FileName());
    std::vector<std::uint32_t> told;
    SetNotSharedNotice([&told](std::uint32_t id) { told.push_back(id); });
    for (int step = 0; step < 20; ++step) {
        EXPECT_FALSE(At(Number)->Set(std::int32_t{step}));
    }
    EXPECT_FALSE(At(Text)->Set(std::string("xyz")));
    ReportNotShared(ValueManager::NoTag);
    SetNotSharedNotice({});
    EXPECT_FALSE(At(Bit)->Set(true));
    CloseLogOutput();
    EXPECT_EQ(told, (std::vector<std::uint32_t>{FirstTag + Number, FirstTag + Text}))
        << "no notice for a value without a tag, nor once the notice is withdrawn";
    EXPECT_EQ(messages.Texts().size(), 4u);
    std::size_t warnings = 0;
    for (const std::string& line : log.Lines()) {
        warnings += line.find("Warning[tag]: tags: tag ") != std::string::npos;
    }
    EXPECT_EQ(warnings, 4u) << log.Text();
}

TEST_F(NotSharedTest, AnUnmarkedTagIsWrittenInAWebServerProcess)
{
    At(Number)->SetFlag(Value::NotShared, false);
    EXPECT_TRUE(At(Number)->Set(std::int32_t{55}));
    EXPECT_EQ(At(Number)->AsInt32(), 55);
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
} // namespace Tag
