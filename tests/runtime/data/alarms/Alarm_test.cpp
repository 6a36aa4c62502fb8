/*
 * Checks what an alarm record works out from its inputs: state bits from an event mask, kind flags
 * and numbers from a tag's definition, and fixed values for system alarms that have no tag. Later
 * tests build on that state, merging a came record into a gone one, filtering for the window and
 * writing the state back to the tag. The state bits used throughout are 0x01 gone, 0x02 come, 0x04
 * and 0x08 for the two confirmations and 0x20 for a merged record. At the end two containers are
 * merged by time.
 */
#include <alarms/Alarm.h>

#include <support/AlarmTags.h>

#include <datamodel/ChangeObserverAbs.h>
#include <datamodel/DataAbs.h>

#include <gtest/gtest.h>

#include <memory>

#include <stdexcept>

namespace {

using Alarm::Alarm;
using Halyard::Test::AlarmTags;

TEST(AlarmRecordTest, EventMasksGiveStatesAndCharacters)
{
    AlarmTags tags;
    struct Case
    {
        std::uint8_t mask;
        std::uint8_t state;
        char character;
    };
    // A mask is an event, not yet a state: confirmation 4 also sets gone (0x04 + 0x01 = 0x05) and
    // confirmation 8 also sets come (0x08 + 0x02 = 0x0A). Mask 0 sets no bit and shows as '?'.
    for (const Case& c : {Case{1, 0x01, '0'}, Case{2, 0x02, '1'}, Case{4, 0x05, 'X'},
                          Case{8, 0x0A, 'X'}, Case{0, 0x00, '?'}}) {
        const Alarm record(tags[3], 77, c.mask);
        EXPECT_EQ(record.GetStateFlags(), c.state) << int{c.mask};
        EXPECT_EQ(record.GetStateChar(), c.character) << int{c.mask};
        EXPECT_EQ(record.GetHistoryIndex(), -1);
        EXPECT_EQ(record.GetSequence(), 0u);
        EXPECT_EQ(record.GetId(), 3);
    }
    // Confirmed while gone but come: not 'X'.
    Alarm record(3, 5, 0, 0x06);
    // The state 0x06 was handed over directly. Bit 0x04 gave 'X' beside gone (0x05) but does not
    // beside come, so the character depends on the pair and not on the confirmation bit alone.
    EXPECT_EQ(record.GetStateChar(), '1');
    EXPECT_EQ(record.GetStateString(), "1");
}

TEST(AlarmRecordTest, KindFlagsComeFromTheDefinition)
{
    AlarmTags tags;
    tags.Define(1, true, true, true).alarmCode = 1;
    const Alarm record(tags[1], 9, 2);
    EXPECT_EQ(record.GetKindFlags(), 0x01 | 0x02 | 0x04 | 0x20);
    EXPECT_EQ(record.GetClass(), 1);
    // Number and reference are read from the tag and differ from the record's id, which is 1. A
    // system alarm has no tag and gives its id, 12, for both.
    EXPECT_EQ(record.GetNumber(), 101u);
    EXPECT_EQ(record.GetDefinitionRef(), 1001u);

    const Alarm error = Alarm::MakeSystemAlarm(0, 12, 9);
    const Alarm message = Alarm::MakeSystemAlarm(1, 13, 9);
    EXPECT_EQ(error.GetKindFlags(), 0x08);
    EXPECT_EQ(message.GetKindFlags(), 0x10);
    EXPECT_EQ(error.GetClass(), 0);
    EXPECT_EQ(message.GetClass(), 2);
    EXPECT_EQ(error.GetNumber(), 12u);
    EXPECT_EQ(error.GetDefinitionRef(), 12u);
    EXPECT_TRUE(error.HasCome());
    // System alarms exist for kinds 0 and 1; another kind is refused with an exception and gives
    // no record.
    EXPECT_THROW(Alarm::MakeSystemAlarm(2, 1, 1), std::logic_error);

    Alarm plain(tags[2], 9, 2);
    // The index is stored although the getter hides it: 40 reads as -1 until the record is made
    // persistent, and then appears without being set again.
    plain.SetHistoryIndex(40);
    EXPECT_EQ(plain.GetHistoryIndex(), -1) << "not persistent";
    plain.SetPersistent();
    EXPECT_EQ(plain.GetHistoryIndex(), 40);
}

TEST(AlarmRecordTest, MergeTakesTheConfirmation)
{
    AlarmTags tags;
    tags.Define(0, true, false);
    Alarm confirmedActive(tags[0], 10, 8);
    Alarm gone(tags[0], 11, 1);
    gone.MergeFrom(confirmedActive);
    // 0x29 is gone 0x01, the confirmation 0x08 taken from the other record, and the merge mark
    // 0x20. The come bit 0x02 is not taken over, so the character stays '0'.
    EXPECT_EQ(gone.GetStateFlags(), 0x29);
    EXPECT_EQ(gone.GetStateChar(), '0');

    Alarm confirmedGone(tags[0], 10, 4);
    Alarm secondGone(tags[0], 11, 1);
    secondGone.MergeFrom(confirmedGone);
    EXPECT_EQ(secondGone.GetStateFlags(), 0x25);

    Alarm came(tags[0], 10, 2);
    Alarm unconfirmedGone(tags[0], 11, 1);
    unconfirmedGone.MergeFrom(came);
    // Merging with an unconfirmed came record adds just the mark: 0x01 + 0x20 = 0x21. That mark is
    // what makes the gone record acceptable below, where a plain 0x01 is not.
    EXPECT_EQ(unconfirmedGone.GetStateFlags(), 0x21);

    Alarm cameAgain(tags[0], 12, 2);
    cameAgain.MergeFrom(confirmedActive);
    EXPECT_EQ(cameAgain.GetStateFlags(), 0x02) << "a came record is never merged";

    EXPECT_FALSE(Alarm(tags[0], 1, 1).IsAcceptable()) << "a plain gone";
    EXPECT_TRUE(unconfirmedGone.IsAcceptable());
    // The same state at another time (10 against 2) adds nothing. A gone or a confirmed record on
    // the other side has a different state, so there the came record does add something.
    EXPECT_TRUE(came.AddsNothingTo(Alarm(tags[0], 2, 2)));
    EXPECT_FALSE(came.AddsNothingTo(Alarm(tags[0], 2, 1)));
    EXPECT_FALSE(came.AddsNothingTo(Alarm(tags[0], 2, 8)));
}

TEST(AlarmRecordTest, ExtraValueOfEachValueTagKind)
{
    AlarmTags tags;
    tags.GiveValueTag<float>(0, 2.5f);
    tags.GiveValueTag<std::int16_t>(1, -3);
    tags.GiveValueTag<std::uint32_t>(2, 3000000000u);
    Alarm a(tags[0], 1, 2);
    Alarm b(tags[1], 1, 2);
    Alarm c(tags[2], 1, 2);
    Alarm d(tags[3], 1, 2);
    for (Alarm* record : {&a, &b, &c, &d}) {
        record->CaptureExtraValue();
    }
    EXPECT_FLOAT_EQ(a.GetExtraValueAsFloat(), 2.5f);
    // The extra value is held in 32 unsigned bits, so the 16-bit -3 is extended with its sign to
    // 0xFFFFFFFD. 3000000000 lies above the signed 32-bit range and must come through unchanged.
    EXPECT_EQ(b.GetExtraValue(), 0xFFFFFFFDu);
    EXPECT_EQ(c.GetExtraValue(), 3000000000u);
    EXPECT_TRUE(c.HasExtraValue());
    EXPECT_FALSE(d.HasExtraValue()) << "no value tag";
}

TEST(AlarmRecordTest, WindowFilterAndValidity)
{
    AlarmTags tags;
    tags.Define(0, true, true);
    const Alarm came(tags[0], 1, 2);
    const Alarm gone(tags[0], 1, 1);
    Alarm system = Alarm::MakeSystemAlarm(0, 3, 1);
    system.SetPersistent();
    EXPECT_TRUE(came.IsShownInWindow(false, false));
    EXPECT_TRUE(gone.IsShownInWindow(false, false)) << "gone, needs confirmation, unconfirmed";
    EXPECT_FALSE(system.IsShownInWindow(false, false));
    // The second argument chooses between the two sorts: true shows the system alarm and hides the
    // one with a definition, false does the reverse.
    EXPECT_TRUE(system.IsShownInWindow(false, true));
    EXPECT_FALSE(came.IsShownInWindow(false, true));
    EXPECT_TRUE(came.IsShownInWindow(true, false));
    // Id 0xFFFF and the times 0 and 0xFFFFFFFF each make a record invalid, while time 1 is already
    // accepted.
    EXPECT_FALSE(Alarm(0xFFFF, 5, 0, 2).IsValid());
    EXPECT_FALSE(Alarm(1, 0, 0, 2).IsValid());
    EXPECT_FALSE(Alarm(1, 0xFFFFFFFF, 0, 2).IsValid());
    EXPECT_TRUE(Alarm(1, 1, 0, 2).IsValid());
}

// The alarm bit belongs to the PLC: a state restored from the history must not be sent back
// to it (the communication stack's observers turn a change into a write).
TEST(AlarmRecordTest, RestoredStateReachesNoPeer)
{
    AlarmTags tags;
    Tag::AlarmValue& tag = tags[4];
    struct Peer : DataModel::ChangeObserverAbs
    {
        void OnChanged(DataModel::DataAbs&) override { ++writes; }
        int writes = 0;
    };
    auto peer = std::make_shared<Peer>();
    tag.GetData()->AttachObserver(peer);
    Alarm(tag, 5, 2).RestoreTagState();
    EXPECT_TRUE(tag.Get());
    // A system alarm has no tag to restore, so the call must leave the bit from the line before as
    // it is.
    Alarm::MakeSystemAlarm(0, 4, 5).RestoreTagState();
    EXPECT_TRUE(tag.Get());
    Alarm(tag, 5, 1).RestoreTagState();
    EXPECT_FALSE(tag.Get());
    EXPECT_EQ(peer->writes, 0);
    // The counter-check: without it, a peer that was not attached at all would also have counted 0
    // writes.
    tag.Set(true);
    EXPECT_EQ(peer->writes, 1) << "an ordinary set does reach the peer";
    tag.GetData()->DetachObserver(peer.get());
}

TEST(AlarmContainerTest, GetAtAndMergeByTime)
{
    ::Alarm::AlarmContainer first;
    ::Alarm::AlarmContainer second;
    first.Append(Alarm(1, 10, 0, 2));
    first.Append(Alarm(2, 20, 0, 2));
    second.Append(Alarm(3, 10, 0, 2));
    second.Append(Alarm(4, 15, 0, 2));
    // The result runs 1 (time 10), 3 (time 10), 4 (time 15), 2 (time 20). Both inputs are already
    // in order of time.
    const auto merged = ::Alarm::MergeByTime(first, second);
    ASSERT_EQ(merged.GetCount(), 4u);
    EXPECT_EQ(merged.GetAt(0)->GetId(), 1) << "first list wins equal times";
    EXPECT_EQ(merged.GetAt(1)->GetId(), 3);
    EXPECT_EQ(merged.GetAt(2)->GetId(), 4);
    // An index equal to the count is past the end and gives a null pointer, not an exception.
    EXPECT_EQ(merged.GetAt(4), nullptr);
}

} // namespace
