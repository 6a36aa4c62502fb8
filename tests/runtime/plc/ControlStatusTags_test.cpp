/*
 * Checks how the special rows of a communication table become word areas in the service, entries
 * in the registration plan and tags on the communications. ControlStatusTagCreator fills the
 * service, the plan and the registration list; TagRegistrar then takes the plan to the
 * communications, and SpecialTagsBuilder adds the date/time objects. The same data objects are
 * shared along the whole path, so many checks compare addresses instead of values. The words are
 * created before the date/time, so that it joins existing pairs and an empty pair is appended
 * behind them. The tag pool is global to the process and has to be emptied around each test.
 */
#include "PlcFixture.h"

#include <plc/ControlStatusServices.h>
#include <plc/ControlStatusTags.h>
#include <plc/SpecialTags.h>
#include <plc/TagRegistration.h>

#include <support/SystemMessageRecorder.h>

#include <services/TaskQueue.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Halyard::Test::MakeRow;
using Halyard::Test::NumericAddress;
using Plc::NoIndex;

// These positions index fixture.rows and must match the order in which the constructor fills it.
constexpr std::uint32_t StatusRow = 0;
constexpr std::uint32_t ControlRow = 1;
constexpr std::uint32_t DateTimeRow = 2;
constexpr std::uint32_t FirstId = 500;

// Three communications; status (8 words) and control (4 words) rows with addresses on 0 and 2.
class ControlStatusTagsTest : public ::testing::Test
{
protected:
    // The touch manager getter yields null, which is enough here because no test in this class
    // runs the queue or the service's operations.
    ControlStatusTagsTest() : fixture(3), service([] { return nullptr; }, &queue)
    {
        fixture.addresses = {NumericAddress(100), NumericAddress(200), NumericAddress(300)};
        // The lists give the address record per communication. NoIndex in the middle leaves
        // communication 1 without status and control words, while the date/time row has an address
        // on all three.
        fixture.rows = {MakeRow(8, {0, NoIndex, 0}), MakeRow(4, {1, NoIndex, 1}),
                        MakeRow(4, {2, 2, 2})};
        fixture.specialRows = {StatusRow, ControlRow, DateTimeRow};
        // Set for communication 0 alone, so that its cycle can be told apart from the default of
        // the others.
        fixture.builder.parameters[0].LifeTimeCycle = "30";
        Tag::ValueManager::Instance()->ClearBuckets();
    }
    // The pool refers to words owned by the service. This body runs before the members are
    // destroyed, so the pool lets go of them while they still exist.
    ~ControlStatusTagsTest() override { Tag::ValueManager::Instance()->ClearBuckets(); }

    void CreateWords()
    {
        Plc::ControlStatusTagCreator(fixture.Table(), FirstId, &service)
            .Create(plan, registrations);
    }
    std::vector<const Plc::ArrayPlanEntry*> ArraysOf(std::uint32_t row) const
    {
        std::vector<const Plc::ArrayPlanEntry*> arrays;
        // One row has an entry per addressed communication, all under the same key. The collected
        // pointers lead into the plan, so they are meant for use before it changes again.
        const auto [first, last] = plan.Arrays().equal_range(row);
        for (auto it = first; it != last; ++it) {
            arrays.push_back(&it->second);
        }
        // Communication i has mask 1 << i, so sorting by mask gives communication order: 0x01
        // comes before 0x04.
        std::sort(arrays.begin(), arrays.end(), [](const auto* a, const auto* b) {
            return a->communicationMask < b->communicationMask;
        });
        return arrays;
    }

    Halyard::Test::PlcFixture fixture;
    Tiller::Utility::TaskQueue queue;
    Tag::CS::ServiceHalyard service;
    Plc::TagRegistrationPlan plan;
    std::vector<Plc::TagRegistration> registrations;
    Halyard::Test::SystemMessageRecorder messages;
};

TEST_F(ControlStatusTagsTest, WordsTakeIdsByCommunicationStatusBeforeControl)
{
    CreateWords();
    Tag::ValueManager& pool = *Tag::ValueManager::Instance();
    // Communication 1 has no address on either row: no areas, no ids.
    EXPECT_THROW(service.GetStatus(1), Tag::CS::InvalidSlotIndex);
    struct Expected
    {
        std::uint8_t communication;
        bool status;
        std::uint32_t firstId;
        unsigned count;
    };
    // Worked out from 500: communication 0 takes 500 to 507 and 508 to 511, communication 2 takes
    // 512 to 519 and 520 to 523. Communication 1 leaves no gap.
    const Expected expected[] = {
        {0, true, FirstId, 8},
        {0, false, FirstId + 8, 4},
        {2, true, FirstId + 12, 8},
        {2, false, FirstId + 20, 4},
    };
    for (const Expected& e : expected) {
        // The cast gives both branches the common base type, so the reference binds to the
        // service's own area and the addresses compared below are those of the real words.
        const Tag::CS::detail::WordArea& area =
            e.status
                ? static_cast<const Tag::CS::detail::WordArea&>(service.GetStatus(e.communication))
                : service.GetControl(e.communication);
        ASSERT_EQ(area.GetWordCount(), e.count);
        for (unsigned k = 0; k < e.count; ++k) {
            EXPECT_EQ(pool.Find(e.firstId + k), &area.GetWord(k)) << e.firstId + k;
        }
    }
    // 524 is the first id after the 24 words. Find answers null for an unknown id, whereas
    // SetValue throws.
    EXPECT_EQ(pool.Find(FirstId + 24), nullptr);
    EXPECT_THROW(pool.SetValue(FirstId + 36, Tag::Value::Create(0)), std::logic_error);
    EXPECT_EQ(service.GetControl(0).GetLifeTimeCycle(), 30);
    // Communication 2 has no cycle set in the fixture, so 10 is the fallback.
    EXPECT_EQ(service.GetControl(2).GetLifeTimeCycle(), 10);
}

TEST_F(ControlStatusTagsTest, EachAreaBecomesAnArrayOfItsCommunicationOnly)
{
    CreateWords();
    // Two rows times two addressed communications.
    ASSERT_EQ(plan.Arrays().size(), 4u);
    const auto status = ArraysOf(StatusRow);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0]->communicationMask, 0x01);
    EXPECT_EQ(status[1]->communicationMask, 0x04);
    const Plc::PlanRecord& word3 = status[1]->records.at(3);
    // Status ids of communication 2 start at 512, so word 3 has 515.
    EXPECT_EQ(word3.sequence, FirstId + 15);
    EXPECT_EQ(word3.firstCommunication, 2);
    // Row flags 0x03: bit 0 joins bits 2 and 3; never the slave-sync bit.
    EXPECT_EQ(word3.startupFlags, 0x0D);
    EXPECT_EQ(word3.GetData(), service.GetStatus(2).GetWord(3).GetData());
    // The control words checked below have 0x0D, which is this value plus bit 3.
    EXPECT_EQ(word3.registration.flags, 0x05);
    EXPECT_EQ(word3.registration.element, 3);
    // Two communications with 8 + 4 words each.
    EXPECT_EQ(registrations.size(), 24u);
    const auto control = ArraysOf(ControlRow);
    ASSERT_EQ(control.size(), 2u);
    // The control words alone are announced as used: the PLC's requests are polled while the
    // project runs, whatever the screen shows.
    for (const auto* array : control)
        for (const Plc::PlanRecord& record : array->records)
            EXPECT_EQ(record.registration.flags, 0x0D);
}

// The status words go cyclically written at the life-time cycle, each array on its own
// communication only.
TEST_F(ControlStatusTagsTest, StatusWordsAreRegisteredForCyclicWriting)
{
    CreateWords();
    std::vector<std::uint8_t> masks;
    Plc::TagRegistrar(fixture.Table()).RegisterAll(plan, masks);
    std::vector<std::uint8_t> sorted = masks;
    // Sorted because the order in which the arrays are registered is not part of what is checked;
    // one mask per array is.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::uint8_t>{0x01, 0x01, 0x04, 0x04}));
    const auto registered = fixture.communications[0]->Registered();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_TRUE(fixture.communications[1]->Registered().empty());
    for (const kc::Core::AddressedTag& tag : registered) {
        const auto& parts = tag.GetParts();
        ASSERT_FALSE(parts.empty());
        // The part count tells the two areas apart: eight parts are the status words, four the
        // control words.
        if (parts.size() == 8) {
            EXPECT_EQ(parts[0].GetIOMode() & Plc::IoMode::CyclicWrite, Plc::IoMode::CyclicWrite);
            // 30 is the life-time cycle from the parameters, not the cycle of 1 that MakeRow
            // writes into the row.
            EXPECT_EQ(parts[0].GetCycleRate(), 30);
            EXPECT_EQ(parts[7].GetData(), service.GetStatus(0).GetWord(7).GetData());
        } else {
            EXPECT_EQ(parts.size(), 4u);
            EXPECT_EQ(parts[0].GetIOMode() & Plc::IoMode::CyclicWrite, 0u);
        }
    }
}

TEST_F(ControlStatusTagsTest, WithoutAControlRowNothingIsCreated)
{
    // The status row keeps its addresses, yet no status words appear either: the two rows are used
    // together or not at all.
    fixture.specialRows.controlWords = NoIndex;
    CreateWords();
    EXPECT_TRUE(plan.Arrays().empty());
    EXPECT_TRUE(registrations.empty());
    EXPECT_THROW(service.GetControl(0), Tag::CS::InvalidSlotIndex);
}

// The date/time of each communication: the native seconds where the type offers them, else
// the words of the date/time tag, each registered only there.
TEST_F(ControlStatusTagsTest, DateTimeTravelsNativelyOrAsWords)
{
    // Gives communications 0 and 2 their pairs first, so that only communication 1 needs an empty
    // one later.
    CreateWords();
    fixture.builder.dateTimeRows.resize(3);
    // The third field limits the native form to a word count. With 0 it is taken for the four-word
    // tag as well.
    fixture.builder.dateTimeRows[0] = KCJ::DateTimeCreatorRow{0x100301, 1, 0};
    // Native, but for two words only: the date/time tag has four.
    fixture.builder.dateTimeRows[1] = KCJ::DateTimeCreatorRow{0x100301, 1, 2};
    fixture.builder.dateTimeRows[2] = KCJ::DateTimeCreatorRow{0x100301, 1, 4};
    // The row for communication 2 does match four words, so its fallback is caused by this refusal
    // alone.
    fixture.communications[2]->acceptSpecial = false;

    const std::size_t before = registrations.size();
    // The result is a mask of failed communications. A refused native tag is not a failure as long
    // as the words can replace it.
    EXPECT_EQ(Plc::SpecialTagsBuilder(fixture.Table(), &service).BuildAll(plan, registrations), 0);
    EXPECT_NE(dynamic_cast<PlcDateTime::Seconds*>(service.GetPlcDateTime(0).get()), nullptr);
    ASSERT_EQ(fixture.communications[0]->SpecialTags().size(), 1u);
    EXPECT_EQ(fixture.communications[0]->SpecialTags()[0],
              service.GetPlcDateTime(0)->GetDataList()[0]);
    // Communication 1 had no areas: it got empty ones, last, and the four words.
    EXPECT_EQ(service.GetState().GetPairs().size(), 3u);
    EXPECT_EQ(service.GetStatus(1).GetWordCount(), 0u);
    EXPECT_NE(dynamic_cast<PlcDateTime::FourWords*>(service.GetPlcDateTime(1).get()), nullptr);
    EXPECT_TRUE(fixture.communications[1]->SpecialTags().empty());
    // Communication 2 refused the native tag and falls back to the words.
    EXPECT_NE(dynamic_cast<PlcDateTime::FourWords*>(service.GetPlcDateTime(2).get()), nullptr);

    const auto words = ArraysOf(DateTimeRow);
    // Communication 0 went native and has no word array, which leaves masks 0x02 and 0x04.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0]->communicationMask, 0x02);
    EXPECT_EQ(words[1]->communicationMask, 0x04);
    ASSERT_EQ(words[1]->records.size(), 4u);
    EXPECT_EQ(words[1]->records[2].GetData(), service.GetPlcDateTime(2)->GetDataList()[2]);
    EXPECT_EQ(words[1]->records[2].registration.flags, 0x01);
    // Two communications with four words each; the native tag adds no registration.
    EXPECT_EQ(registrations.size(), before + 8);
    EXPECT_EQ(fixture.Table().GetRegistrationFlags(DateTimeRow, 1), 3);
}

TEST_F(ControlStatusTagsTest, UnsupportedWordCountsAreReportedPerCommunication)
{
    // Communication 2 has no address here but is reported too, so the word count is judged before
    // the address matters.
    fixture.rows[DateTimeRow] = MakeRow(3, {2, 2, NoIndex});
    // 0x07 has bits 0, 1 and 2 set, one for each communication that failed.
    EXPECT_EQ(Plc::SpecialTagsBuilder(fixture.Table(), &service).BuildAll(plan, registrations),
              0x07);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>(3, "Date/Time creation error: 3 words not supported."));
    // A failed communication still gets a None object, so later date/time calls have something to
    // work on.
    EXPECT_NE(dynamic_cast<PlcDateTime::None*>(service.GetPlcDateTime(0).get()), nullptr);
    EXPECT_TRUE(plan.Arrays().empty());
}

TEST_F(ControlStatusTagsTest, WithoutADateTimeRowNothingIsBuilt)
{
    fixture.specialRows.dateTime = NoIndex;
    EXPECT_EQ(Plc::SpecialTagsBuilder(fixture.Table(), &service).BuildAll(plan, registrations), 0);
    // Unlike an unsupported word count, a missing row adds no pairs to the service.
    EXPECT_TRUE(service.GetState().GetPairs().empty());
}

} // namespace
