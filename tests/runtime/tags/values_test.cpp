/*
 * Exercises the tag values (numeric, bool, alarm, duration and string) and the pointer type that
 * owns or borrows them. Most tests write to a value and then compare the returned bool, the count
 * of an observer attached to its observed data, and the entries of a recording change log. The log
 * is never passed to a value, so it has to exist before the writes it should see. Clones and
 * values made by the factories are checked for what they keep and for staying out of the log.
 */
#include "RecordingTagChangeLog.h"

#include <tags/AlarmValue.h>
#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>

#include <datamodel/Duration.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Tag {
namespace {

// Counts updates into an integer owned by the test, since the observed data takes over the
// observer itself. The integer must therefore live as long as updates can arrive.
class CountingObserver : public DataObserverAbs
{
public:
    explicit CountingObserver(int& updates) : m_Updates(updates) {}
    void Update(DataModel::DataAbs*) override { ++m_Updates; }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    int& m_Updates;
};

// A project tag (logged) with a counting observer and the recording log server.
template <typename T> class ObservedTag
{
public:
    explicit ObservedTag(T initial) : value(initial)
    {
        // The observer is handed over with ownership and binds to updates. The constructor body
        // runs after all members are initialised, so the counter already holds 0.
        value.GetObservedData().AddObserver(
            OwnedPtr<DataObserverAbs>(new CountingObserver(updates)));
    }

    // Declared before value, so the log exists when the value is constructed and outlives it on
    // destruction.
    Testing::RecordingTagChangeLog log;
    NumericValueImpl<T> value;
    int updates = 0;
};

TEST(TypedSetTest, UnchangedContentIsAcceptedWithoutStoreOrReport)
{
    ObservedTag<int> tag(7);
    EXPECT_TRUE(tag.value.Set(7));
    // 7.4 converts to 7 for an int, which equals the content. The result is still true, because it
    // means accepted and not changed.
    EXPECT_TRUE(tag.value.Set(7.4));
    EXPECT_EQ(tag.updates, 0);
    EXPECT_TRUE(tag.log.Entries().empty());
}

TEST(TypedSetTest, ChangeNotifiesAndReportsOldAndNewThroughAnInternalClone)
{
    ObservedTag<short> tag(7);
    // The conversion truncates: 9.9 is stored as 9, not rounded to 10.
    EXPECT_TRUE(tag.value.Set(9.9));
    EXPECT_EQ(tag.value.Get(), 9);
    EXPECT_EQ(tag.updates, 1);
    ASSERT_EQ(tag.log.Entries().size(), 1u);
    // The entry names the live value by address, while the old state comes from a separate clone
    // flagged internal. That is how "7" can still be read after 9 has been stored.
    EXPECT_EQ(tag.log.Entries()[0].value, &tag.value);
    EXPECT_EQ(tag.log.Entries()[0].oldText, "7");
    EXPECT_EQ(tag.log.Entries()[0].newText, "9");
    EXPECT_TRUE(tag.log.Entries()[0].oldIsInternalClone);
}

TEST(TypedSetTest, LimitCheckRefusesOutsideAndAcceptsTheLimitsThemselves)
{
    ObservedTag<int> tag(20);
    tag.value.SetMinimum(5);
    tag.value.SetMaximum(50);
    // The result fits the previous setting: false here on first switching on, true below on
    // switching off.
    EXPECT_FALSE(tag.value.EnableLimitCheck(true));
    EXPECT_FALSE(tag.value.Set(4));
    EXPECT_FALSE(tag.value.Set(51.0));
    // 2 to the power of 40 does not fit an int, so the limits have to hold for sources wider than
    // the target type as well.
    EXPECT_FALSE(tag.value.Set(std::uint64_t{1} << 40));
    EXPECT_EQ(tag.value.Get(), 20);
    EXPECT_EQ(tag.updates, 0);
    EXPECT_TRUE(tag.log.Entries().empty());
    EXPECT_TRUE(tag.value.Set(5));
    EXPECT_TRUE(tag.value.Set(50));
    EXPECT_EQ(tag.updates, 2);
    // Set(bool) stores 0 or 1 without a limit check or a report.
    EXPECT_TRUE(tag.value.Set(true));
    // The 1 lies below the minimum of 5 and is stored all the same, and the log keeps the two
    // entries from 5 and 50.
    EXPECT_EQ(tag.value.Get(), 1);
    EXPECT_EQ(tag.log.Entries().size(), 2u);
    EXPECT_TRUE(tag.value.EnableLimitCheck(false));
    EXPECT_TRUE(tag.value.Set(-1000));
}

TEST(TypedSetTest, LimitBoundToAnotherValueFollowsIt)
{
    NumericValueImpl<int> maximum(10);
    NumericValueImpl<int> value(0);
    // The limit reads the other value each time it is needed: 11 is refused while maximum holds 10
    // and accepted once it holds 20.
    value.GetLimits().maximum.Bind(maximum);
    value.EnableLimitCheck(true);
    EXPECT_FALSE(value.Set(11));
    maximum.Set(20);
    EXPECT_TRUE(value.Set(11));
    std::unique_ptr<Value> clone(value.Clone());
    maximum.Set(5);
    // The clone copied the binding and not the number. It reports 5, which was set after cloning,
    // instead of the 20 valid at that time.
    EXPECT_EQ(static_cast<NumericValue<int>&>(*clone).GetMaximum(), 5);
    // Setting a constant limit replaces the binding, so isValue turns false.
    value.SetMaximum(100);
    EXPECT_FALSE(value.GetLimits().maximum.isValue);
}

TEST(TypedSetTest, NanAlwaysStoresAndIsNeverRefused)
{
    ObservedTag<double> tag(std::nan(""));
    tag.value.SetMaximum(1.0);
    tag.value.EnableLimitCheck(true);
    // NaN is unequal even to itself, so it never counts as unchanged, and its comparisons with a
    // limit are false, so the maximum of 1.0 cannot refuse it.
    EXPECT_TRUE(tag.value.Set(std::nan("")));
    EXPECT_EQ(tag.updates, 1);
    EXPECT_EQ(tag.log.Entries().size(), 1u);
}

TEST(TypedSetTest, InternalValuesAndStoppedLoggingReachObserversOnly)
{
    ObservedTag<int> tag(0);
    // Three ways to stay out of the log follow: a value flagged internal, a log with logging
    // stopped, and a value that does not log its changes.
    tag.value.SetFlag(Value::Internal, true);
    tag.value.Set(1);
    Value::OwnedPtr made = Value::Create<short>(7);
    EXPECT_EQ(made->AsInt16(), 7);
    made->Set(8);
    ObservedTag<int> quiet(0);
    quiet.log.SetLogging(false);
    quiet.value.Set(3);
    ObservedTag<int> unlogged(0);
    unlogged.value.SetLogChanges(false);
    unlogged.value.Set(3);
    // One update from each of the three tags; suppressing the report must not suppress the
    // observers.
    EXPECT_EQ(tag.updates + quiet.updates + unlogged.updates, 3);
    EXPECT_TRUE(tag.log.Entries().empty());
    EXPECT_TRUE(quiet.log.Entries().empty());
    EXPECT_TRUE(unlogged.log.Entries().empty());
    EXPECT_TRUE(made->HasFlag(Value::Internal));
    EXPECT_TRUE(made->HasFlag(Value::RunTimeCreated));
}

TEST(TypedSetTest, AssignToUsesTheTargetsSaturationAndReport)
{
    ObservedTag<unsigned char> target(0);
    NumericValueImpl<int> source(300);
    // The target's type decides the conversion: 300 is saturated to 255 in an unsigned char and
    // does not wrap to 44. The entry belongs to the target as well.
    EXPECT_TRUE(source.AssignTo(target.value));
    EXPECT_EQ(target.value.Get(), 255);
    ASSERT_EQ(target.log.Entries().size(), 1u);
    EXPECT_EQ(target.log.Entries()[0].value, &target.value);
    target.value.SetMaximum(100);
    target.value.EnableLimitCheck(true);
    EXPECT_FALSE(NumericValueImpl<int>(101).AssignTo(target.value));
}

TEST(TypedSetTest, NumericValuesRefuseText)
{
    NumericValueImpl<int> value(3);
    EXPECT_FALSE(value.Set(std::string("12")));
    // A literal must not decay to a pointer and end up in Set(bool), which would store 1. Both
    // forms are refused even though the text is a number.
    EXPECT_FALSE(value.Set("12"));
    EXPECT_EQ(value.Get(), 3);
}

// One row of the stepping table. The numbers are plain int and are narrowed to the tested type in
// the loop; increment selects Increment or Decrement, and reported tells whether exactly one log
// entry or none is expected.
struct StepCase
{
    const char* what;
    int content, minimum, maximum, step;
    bool increment, stop;
    int expected;
    bool reported;
};

TEST(IncrementTest, WrapsStopsOrRestartsAtTheMinimum)
{
    // The rows in numbers: 120 + 10 passes 127 and gives the minimum -10, or stays at 120 with
    // stop set. 100 + 50 = 150 wraps to 150 - 256 = -106. -126 - 5 = -131 wraps to 125. -120 - 10
    // = -130 would pass the minimum -125, so the value stays at -120 and is not moved to the
    // limit.
    const StepCase cases[] = {
        {"past highest restarts at minimum", 120, -10, 127, 10, true, false, -10, true},
        {"stop at limit", 120, -10, 127, 10, true, true, 120, false},
        {"below a constant maximum wraps", 100, -128, 100, 50, true, false, -106, true},
        {"inside the range", 10, -128, 127, 5, true, true, 15, true},
        {"decrement wraps", -126, -128, 127, 5, false, false, 125, true},
        {"decrement stops above minimum", -120, -125, 127, 10, false, true, -120, false},
    };
    for (const StepCase& c : cases) {
        // A new log and value for each row keep the entry count at 0 or 1.
        Testing::RecordingTagChangeLog log;
        NumericValueImpl<signed char> value(static_cast<signed char>(c.content));
        // EnableLimitCheck is not called here: stepping looks at the limits by itself.
        value.SetMinimum(static_cast<signed char>(c.minimum));
        value.SetMaximum(static_cast<signed char>(c.maximum));
        if (c.increment)
            value.Increment(static_cast<std::uint8_t>(c.step), c.stop);
        else
            value.Decrement(static_cast<std::uint8_t>(c.step), c.stop);
        EXPECT_EQ(value.Get(), c.expected) << c.what;
        EXPECT_EQ(log.Entries().size(), c.reported ? 1u : 0u) << c.what;
    }
}

TEST(IncrementTest, UnsignedAnd64BitArithmeticWrapInTheType)
{
    NumericValueImpl<unsigned char> small(3);
    // 3 - 5 = -2 wraps to 254 in an unsigned char; with stop set, the 3 below remains.
    small.Decrement(5, false);
    EXPECT_EQ(small.Get(), 254);
    NumericValueImpl<unsigned char> stopped(3);
    stopped.SetMinimum(0);
    stopped.Decrement(5, true);
    EXPECT_EQ(stopped.Get(), 3);
    NumericValueImpl<std::int64_t> big(std::numeric_limits<std::int64_t>::max());
    big.SetMinimum(-5);
    // One step past the highest 64-bit number restarts at the minimum -5. The sum cannot be formed
    // in a wider built-in type, so the overflow has to be detected within the type.
    big.Increment(1, false);
    EXPECT_EQ(big.Get(), -5);
    NumericValueImpl<std::int64_t> top(std::numeric_limits<std::int64_t>::max());
    top.Increment(1, true);
    EXPECT_EQ(top.Get(), std::numeric_limits<std::int64_t>::max());
    NumericValueImpl<float> real(1.5f);
    // 1.5, 2 and 3.5 are exact in binary, which allows a comparison without tolerance.
    real.Increment(2, true);
    EXPECT_EQ(real.Get(), 3.5f);
}

TEST(BoolAndAlarmTest, BoolTogglesAndAlarmStoresTheBit)
{
    ObservedTag<bool> flag(false);
    // Toggle changes the content without a report, whereas the Set(0.0) below, which changes it
    // back, makes one entry.
    flag.value.Toggle();
    EXPECT_TRUE(flag.value.Get());
    EXPECT_TRUE(flag.log.Entries().empty());
    EXPECT_TRUE(flag.value.Set(0.0));
    EXPECT_FALSE(flag.value.Get());
    EXPECT_EQ(flag.log.Entries().size(), 1u);

    Testing::RecordingTagChangeLog log;
    AlarmValue alarm(false);
    alarm.alarmNumber = 42;
    // Any non-zero number sets the bit, so 5 reads back as true; text is refused as with numeric
    // values.
    EXPECT_TRUE(alarm.Set(5));
    EXPECT_TRUE(alarm.AsBool());
    EXPECT_TRUE(alarm.Set(0.0));
    EXPECT_EQ(alarm.AsInt32(), 0);
    EXPECT_FALSE(alarm.Set(std::string("1")));
    EXPECT_EQ(alarm.GetDataType(), 1);
    // The value and its data object number their types separately, here 1 and 2, so the two codes
    // must not be interchanged.
    EXPECT_EQ(alarm.GetData()->GetType(), 2);
    EXPECT_FALSE(alarm.IsNumeric());
    EXPECT_TRUE(log.Entries().empty());
    std::unique_ptr<Value> clone(alarm.Clone());
    EXPECT_EQ(static_cast<AlarmValue&>(*clone).alarmNumber, 42u);
}

TEST(CloneTest, CloneIsDetachedInternalAndKeepsLimitsAndInitial)
{
    ObservedTag<int> tag(4);
    // Gives the tag an index, flags and a mask that the clone must not take over. Only the
    // content, the initial value and the limits are expected to carry across.
    tag.value.SetDefinition(12, 34, true, true, true);
    tag.value.SetCommunicationMask(3);
    tag.value.SetMinimum(-3);
    tag.value.EnableLimitCheck(true);
    tag.value.Set(9);
    std::unique_ptr<Value> clone(tag.value.Clone());
    auto& copy = static_cast<NumericValueImpl<int>&>(*clone);
    EXPECT_EQ(copy.Get(), 9);
    EXPECT_EQ(copy.GetInitial(), 4);
    EXPECT_EQ(copy.GetMinimum(), -3);
    // LogChanges is kept, but Internal is added, and that flag keeps a value's changes out of the
    // log.
    EXPECT_EQ(copy.GetFlags(), Value::Internal | Value::LogChanges);
    EXPECT_EQ(copy.GetNameIndex(), Value::NoNameIndex);
    EXPECT_EQ(copy.GetCommunicationMask(), 0);
    EXPECT_EQ(copy.GetObservedData().GetObserverCount(), 0u);
    EXPECT_NE(copy.GetData(), tag.value.GetData());
    copy.Set(-100);
    EXPECT_EQ(tag.value.Get(), 9);
    // The initial value is the 4 from the constructor, not the 9 that was current when the clone
    // was made.
    copy.ResetToInitial();
    EXPECT_EQ(copy.Get(), 4);
}

TEST(DurationTest, KeepsItsFormatAndBehavesAsSigned64Bit)
{
    Testing::RecordingTagChangeLog log;
    DurationValue duration(3, 100);
    duration.SetMinimum(10);
    // 2.9 is truncated to 2 and accepted below the minimum of 10, because the limit check has not
    // been enabled.
    EXPECT_TRUE(duration.Set(2.9));
    EXPECT_EQ(duration.Get(), 2);
    EXPECT_EQ(duration.GetFormatCode(), 3);
    EXPECT_EQ(duration.GetDataType(), 6);
    EXPECT_EQ(duration.GetData()->GetType(), 14);
    EXPECT_TRUE(duration.IsDuration());
    EXPECT_TRUE(duration.IsSigned());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].oldText, "100");
    NumericValueImpl<int> target(7);
    // A duration does not assign itself to a plain number, and the refused target keeps its 7.
    EXPECT_FALSE(duration.AssignTo(target));
    EXPECT_EQ(target.Get(), 7);
    std::unique_ptr<Value> clone(duration.Clone());
    auto& copy = static_cast<DurationValue&>(*clone);
    // Unlike a plain numeric clone, this one drops the minimum and takes the current content 2 as
    // its initial value. The format code is carried over.
    EXPECT_EQ(copy.GetMinimum(), std::numeric_limits<std::int64_t>::lowest());
    EXPECT_EQ(copy.GetInitial(), 2);
    EXPECT_EQ(copy.GetFormatCode(), 3);
    duration.Increment(5, false);
    EXPECT_EQ(duration.Get(), 7);
    EXPECT_EQ(duration.GetFormatCode(), 3);
    EXPECT_EQ(duration.AsInt8(), 7);
}

// One row of the fitting table. The size counts bytes in the given encoding, while text and
// expected are both UTF-8.
struct FitCase
{
    const char* what;
    int encoding;
    std::uint16_t size;
    std::string text;
    std::string expected;
};

TEST(StringValueTest, TextIsFittedToTheBufferOfItsEncoding)
{
    // A character that does not fit completely is dropped: 4 bytes hold "abc" but only half of the
    // next two-byte character. In UTF-16, 6 bytes are three code units; in the ISO encodings each
    // character takes one byte. Some literals are split because a hex escape would otherwise
    // swallow a following letter such as b or c.
    const FitCase cases[] = {
        {"utf8 cut before a split character", 0, 4, "abcd\xC3\xA9", "abcd"},
        {"utf8 drops a cut two-byte character", 0, 4, "abc\xC3\xA9", "abc"},
        {"utf8 three-byte character kept whole", 0, 6,
         "ab\xE2\x82\xAC"
         "cd",
         "ab\xE2\x82\xAC"
         "c"},
        {"utf16le cut to code units", 1, 6, "abcdef", "abc"},
        {"utf16be fits", 2, 6, "ab\xC3\xA4", "ab\xC3\xA4"},
        {"iso-8859-1 counts one byte per character", 3, 3,
         "a\xC3\xA4"
         "bc",
         "a\xC3\xA4"
         "b"},
        {"iso-8859-15 euro", 13, 2, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "\xE2\x82\xAC\xE2\x82\xAC"},
        {"empty buffer", 0, 0, "abc", ""},
    };
    for (const FitCase& c : cases) {
        StringValue value(c.size, c.encoding);
        value.SetText(c.text);
        EXPECT_EQ(value.GetText(), c.expected) << c.what;
        EXPECT_EQ(value.GetEncoding(), c.encoding) << c.what;
    }
}

TEST(StringValueTest, UnchangedOrUnconvertibleTextReturnsFalse)
{
    Testing::RecordingTagChangeLog log;
    StringValue value(std::string("old"), 0, 1, 8);
    int updates = 0;
    value.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>(new CountingObserver(updates)));
    EXPECT_TRUE(value.Set("new"));
    // Text differs from numbers here: setting the same text again returns false, with no update
    // and no entry.
    EXPECT_FALSE(value.Set("new"));
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].oldText, "old");
    EXPECT_EQ(log.Entries()[0].newText, "new");

    StringValue latin(8, 3);
    latin.Set("ok");
    // The euro sign has no code in ISO-8859-1, and the bytes FF FE below are not valid UTF-8. Both
    // leave "ok" in place.
    EXPECT_FALSE(latin.Set("\xE2\x82\xAC"));
    EXPECT_FALSE(latin.Set("\xFF\xFE"));
    EXPECT_EQ(latin.GetText(), "ok");
}

TEST(StringValueTest, FactoriesCloneAndUnknownEncoding)
{
    Testing::RecordingTagChangeLog log;
    Value::OwnedPtr made = Value::CreateString(std::string("abc"), 10);
    EXPECT_TRUE(made->Set("xyz"));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(made->HasFlag(Value::LogChanges));

    StringValue value(std::string("h\xC3\xA9llo"), 2, 1, 12);
    std::unique_ptr<Value> clone(value.Clone());
    auto& copy = static_cast<StringValue&>(*clone);
    EXPECT_EQ(copy.GetText(), value.GetText());
    EXPECT_EQ(copy.GetEncoding(), 2);
    EXPECT_EQ(copy.GetSize(), 12u);
    EXPECT_TRUE(copy.HasFlag(Value::Internal));
    EXPECT_EQ(copy.GetObservedData().GetObserverCount(), 0u);
    // A string clone does not take over the initial text, so a reset empties it.
    copy.ResetToInitial();
    EXPECT_EQ(copy.GetText(), "");

    StringValue odd(4, 99);
    // The unknown encoding 99 falls back to 0, UTF-8, so the 4-byte buffer keeps "abcd".
    EXPECT_EQ(odd.GetEncoding(), 0);
    EXPECT_TRUE(odd.Set("abcdef"));
    EXPECT_EQ(odd.GetText(), "abcd");
}

TEST(OwnedPtrTest, BorrowedObjectsAreNeverDeleted)
{
    auto borrowed = std::make_unique<NumericValueImpl<int>>(1);
    {
        Value::OwnedPtr ptr = Value::OwnedPtr::Borrow(borrowed.get());
        EXPECT_TRUE(ptr.IsBorrowed());
        EXPECT_EQ(ptr.Get(), borrowed.get());
        ptr.Reset(new NumericValueImpl<int>(2));
        EXPECT_TRUE(ptr.IsOwned());
        Value::OwnedPtr other = Value::OwnedPtr::Borrow(borrowed.get());
        // The pointer gives up the object holding 2 and takes over the borrowed state from other,
        // which is left empty.
        ptr.Assign(std::move(other));
        EXPECT_FALSE(other);
        EXPECT_EQ(ptr->AsInt32(), 1);
    }
    // Read after both pointers are gone; had one of them deleted the borrowed object, this would
    // access freed memory.
    EXPECT_EQ(borrowed->Get(), 1);
}

} // namespace
} // namespace Tag
