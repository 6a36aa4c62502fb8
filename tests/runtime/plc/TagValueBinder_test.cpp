/*
 * Checks how values are bound to communications: which refresh lists they join, which ones are
 * announced to the usage registry, and when the alarm check flag is raised. The fixture installs a
 * recording implementation in the process-wide registry, and each test gets its binder from Binder
 * with the number of communications it wants. Effects are then read from the shared PlcAccess, the
 * announced list and alarmCheck.
 */
#include <plc/CommunicationTable.h>
#include <plc/TagValueBinder.h>

#include <app/RuntimeImpl.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/TagUsageRegistry.h>

#include <support/FakeCommBuilder.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class RecordingUsage final : public Tag::TagUsageRegistry::Implementation
{
public:
    // The registry owns this object, so the test reads the result through a vector of its own.
    // That vector has to outlive the implementation.
    explicit RecordingUsage(std::vector<Tag::Value*>& added) : m_Added(added) {}
    bool Add(Tag::Value* value) override
    {
        m_Added.push_back(value);
        return true;
    }
    bool Remove(Tag::Value*) override { return true; }
    void Commit() override {}
    void SetCommunicationCount(std::uint8_t) override {}
    std::uint8_t GetCommunicationCount() const override { return 0; }

private:
    std::vector<Tag::Value*>& m_Added;
};

class TagValueBinderTest : public ::testing::Test
{
protected:
    TagValueBinderTest()
        : builder(3), set(runtime, builder, 3), table(set, {}, rows, addresses, areas)
    {
        Plc::TagRow plain;
        Plc::TagRow alarmed;
        // Byte 10 holds the row's flags. With bit 0x08 set, row 1 is the one that can raise the
        // alarm check.
        alarmed.bytes[10] = 0x08;
        rows = {plain, alarmed};
        access.SetNumberOfCommunications(3);
        Tag::TagUsageRegistry::Instance().SetImplementation(
            std::make_unique<RecordingUsage>(announced));
    }
    // Runs before the members are destroyed, so the registry lets go of the recorder while
    // announced still exists.
    ~TagValueBinderTest() override { Tag::TagUsageRegistry::Instance().SetImplementation(nullptr); }

    Plc::TagValueBinder Binder(std::uint8_t count)
    {
        return Plc::TagValueBinder(Tag::TagUsageRegistry::Instance(), access, table, count,
                                   alarmCheck);
    }

    RuntimeImpl runtime{false, false, false, false};
    Halyard::Test::FakeCommBuilder builder;
    Plc::CommunicationSet set;
    std::vector<Plc::TagRow> rows;
    std::vector<Plc::AddressRecord> addresses;
    std::vector<std::string> areas;
    // Declared after the set, rows, addresses and areas it is built from, because members are
    // initialised in order of declaration.
    Plc::CommunicationTable table;
    Tag::PlcAccess access;
    std::vector<Tag::Value*> announced;
    bool alarmCheck = false;
};

TEST_F(TagValueBinderTest, SeveralCommunicationsCountOnlyConfiguredOnes)
{
    // 0x05 is bits 0 and 2. With three communications both count; with one or two, bit 0 alone is
    // left, and one is not several.
    EXPECT_TRUE(Binder(3).IsOnSeveralCommunications(0x05));
    EXPECT_FALSE(Binder(1).IsOnSeveralCommunications(0x05));
    EXPECT_FALSE(Binder(2).IsOnSeveralCommunications(0x05)); // bit 2 is no communication
    EXPECT_FALSE(Binder(3).IsOnSeveralCommunications(0x04));
    EXPECT_FALSE(Binder(0).IsOnSeveralCommunications(0xFF));
}

TEST_F(TagValueBinderTest, ValidRowsJoinTheirKindsListsAndSharedOnesAreAnnounced)
{
    Tag::NumericValueImpl<int> error(0);
    Tag::NumericValueImpl<int> text(0);
    Tag::NumericValueImpl<int> other(0);
    Tag::NumericValueImpl<int> unbound(0);
    Plc::TagValueBinder binder = Binder(3);
    binder.BindValue(error, 1, 0, 0x03, true);
    binder.BindValue(text, 12, 1, 0x04, false);
    binder.BindValue(other, 5, 0, 0x01, true);
    // Without a row the value still gets its mask, but it joins no list and is not announced:
    // error list 1 below holds error alone.
    binder.BindValue(unbound, 1, Plc::NoIndex, 0x02, true);

    EXPECT_EQ(error.GetCommunicationMask(), 0x03);
    EXPECT_EQ(unbound.GetCommunicationMask(), 0x02);
    EXPECT_EQ(access.GetErrorRefreshList(0), kc::Core::DataList{error.GetData()});
    EXPECT_EQ(access.GetErrorRefreshList(1), kc::Core::DataList{error.GetData()});
    EXPECT_EQ(access.GetStringList(2), kc::Core::DataList{text.GetData()});
    // The last argument of BindValue decides here, not the mask: other is on a single
    // communication and is announced, text passed false and is not.
    EXPECT_EQ(announced, (std::vector<Tag::Value*>{&error, &other}));
}

TEST_F(TagValueBinderTest, TheAlarmCheckFlagOnceSetStaysSet)
{
    Plc::TagValueBinder binder = Binder(3);
    binder.SetAlarmCheckFlag(1, 0);
    EXPECT_FALSE(alarmCheck);
    // Differs from the call that raises the flag in the first argument only, so a row with the
    // alarm bit is not enough by itself.
    binder.SetAlarmCheckFlag(2, 1);
    EXPECT_FALSE(alarmCheck);
    binder.SetAlarmCheckFlag(1, 1);
    EXPECT_TRUE(alarmCheck);
    binder.SetAlarmCheckFlag(1, 0);
    EXPECT_TRUE(alarmCheck);
}

} // namespace
