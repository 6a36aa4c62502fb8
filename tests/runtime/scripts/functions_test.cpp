// Script functions: operators by target class, rounding, tests of tags and texts, special
// functions and recipes from scripts, and the time triggers on a settable clock.
#include <support/FakeScriptHost.h>
#include <support/ScriptCode.h>
#include <support/SystemMessageRecorder.h>

#include <scripts/ScriptBudget.h>
#include <scripts/ScriptInterpreter.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using Halyard::Test::FakeScriptHost;
using Halyard::Test::ScriptCode;
using Halyard::Test::SystemMessageRecorder;
using Scripting::ScriptInterpreter;

namespace {

// Tag id that receives the result of an evaluated function. Operand tags use other ids (1 to 7,
// 77, 99), so an evaluated result cannot overwrite one of its own operands.
constexpr std::uint32_t Target = 100;

// Runs one script on the given host and returns what Run reports. The interpreter lives for this
// call alone while the host goes on, so a second call sees the tags, marks and recorded calls left
// by the first. True does not mean that the script met no error: a script stopped by an unknown
// function returns true as well.
bool RunOn(FakeScriptHost& host, const std::vector<std::uint8_t>& code, bool resident = false)
{
    // The last argument is the place where a screen change would be reported; none of these
    // scripts changes the screen, so it stays null.
    ScriptInterpreter interpreter(host, code, 0, resident, false, nullptr);
    return interpreter.Run();
}

// Each case runs the same kind of script: destination, operator, two constants. The type of the
// destination decides whether the operands are taken as unsigned, signed or floating-point numbers
// before the operator is applied, so the same operands can give different results.
TEST(ScriptOperators, TargetClassDecidesHowOperandsAreTaken)
{
    struct Case
    {
        const char* name;
        // A factory instead of a ready value: the lambdas below capture nothing and so convert to
        // this pointer, and calling it in each case gives a new tag with a known start value.
        Tag::Value::OwnedPtr (*target)();
        std::uint8_t subOp; // mode D: constant, constant
        float first;
        float second;
        // Compared through AsDouble for all target types, so true counts as 1 and false as 0.
        double expected;
        // Integral constants go in as signed numbers, fractional ones as floats.
        bool fractional = false;
    };
    auto boolTarget = [] { return Tag::Value::Create<bool>(false); };
    auto int16Target = [] { return Tag::Value::Create<std::int16_t>(0); };
    // Starts at 9 so that 7 / 0, which is to give 0, shows that a zero was really written; a
    // target left alone would still hold 9.
    auto int32Target = [] { return Tag::Value::Create<std::int32_t>(9); };
    // Starts at 0, which makes the last case tell something: 1 and 1 would give 1, so a result of
    // 0 means that the operator wrote nothing to a float.
    auto floatTarget = [] { return Tag::Value::Create<float>(0.0f); };
    // With a bool target -1 is taken as a huge unsigned number, so -1 > 0 is true; an int16 target
    // compares signed and gives false. A bool target also drops fractions first: 0.7 > 0.3 becomes
    // 0 > 0, false, while a float target keeps them. Integer division truncates, 7 / 2 = 3, and
    // division by zero gives 0. The logical words work on bits: -2 has bit 0 clear, so -2 and 1 is
    // 0, though both operands are non-zero.
    const std::vector<Case> cases = {
        {"5 > 3 bool", boolTarget, 7, 5, 3, 1},
        {"-1 > 0 bool (unsigned)", boolTarget, 7, -1, 0, 1},
        {"-1 > 0 int16", int16Target, 7, -1, 0, 0},
        {"0.7 > 0.3 bool", boolTarget, 7, 0.7f, 0.3f, 0, true},
        {"0.7 > 0.3 float", floatTarget, 7, 0.7f, 0.3f, 1, true},
        {"7 / 0 int32", int32Target, 68, 7, 0, 0},
        {"7 / 2 int32", int32Target, 68, 7, 2, 3},
        {"2 - 5 int32", int32Target, 61, 2, 5, -3},
        {"1.5 + 1 float", floatTarget, 57, 1.5f, 1, 2.5, true},
        {"3 * 4 int16", int16Target, 64, 3, 4, 12},
        {"2 <= 2 bool", boolTarget, 27, 2, 2, 1},
        {"3 == 3 bool", boolTarget, 11, 3, 3, 1},
        {"-2 and 1 int16", int16Target, 31, -2, 1, 0},
        {"2 or 0 bool", boolTarget, 35, 2, 0, 1},
        {"and on float does nothing", floatTarget, 31, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScriptHost host;
        host.AdoptTag(Target, c.target());
        // The destination comes first, then the operator, then the operands in the order in which
        // it takes them. That order counts for subtraction: 2 followed by 5 gives -3.
        ScriptCode code = ScriptCode().Evaluate(Target).Op(1, c.subOp);
        for (float operand : {c.first, c.second}) {
            // The flag holds for both operands, so in 1.5 + 1 the 1 is a float constant too. The
            // cast keeps the sign, which the cases with -1 and -2 depend on.
            c.fractional ? code.Float(operand) : code.Signed(static_cast<std::int32_t>(operand));
        }
        ASSERT_TRUE(RunOn(host, code.End()));
        EXPECT_DOUBLE_EQ(host.TagAt(Target).AsDouble(), c.expected);
    }
}

// Checks the three places where 64-bit results leave the range. The negative of the smallest
// value, 2^63, does not fit and wraps to the smallest value again, in the quotient as in the
// product. The largest value added to itself is 2^64 - 2, which wraps to -2. Plain signed
// arithmetic in C++ leaves these cases undefined, and on some processors the division even traps.
TEST(ScriptOperators, IntegerArithmeticIsDefinedForEveryInput)
{
    // One target serves all three runs. The sum stands between the two runs that expect the
    // smallest value, so the last one cannot pass on a result left over from the first.
    FakeScriptHost host;
    host.AddTag<std::int64_t>(Target, 0);
    host.AddTag<std::int64_t>(1, std::numeric_limits<std::int64_t>::min());
    host.AddTag<std::int64_t>(2, -1);
    host.AddTag<std::int64_t>(3, std::numeric_limits<std::int64_t>::max());
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 65).Tag(1).Tag(2).End()));
    EXPECT_EQ(host.TagAt(Target).AsInt64(), std::numeric_limits<std::int64_t>::min());
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 55).Tag(3).Tag(3).End()));
    EXPECT_EQ(host.TagAt(Target).AsInt64(), -2);
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 62).Tag(1).Tag(2).End()));
    EXPECT_EQ(host.TagAt(Target).AsInt64(), std::numeric_limits<std::int64_t>::min());
}

// Tags 1 and 2 are not on the host. The comparison then writes neither true nor false: either
// would replace the 42 by 1 or 0. The run itself still counts as successful.
TEST(ScriptOperators, MissingOperandChangesNothing)
{
    FakeScriptHost host;
    host.AddTag<std::int32_t>(Target, 42);
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 4).Tag(1).Tag(2).End()));
    EXPECT_EQ(host.TagAt(Target).AsInt32(), 42);
}

// The two texts differ only in the case of one letter, and the standard comparison tells them
// apart. The expected results alternate false, true, false from a target that starts true, so each
// run has to write its result to pass.
TEST(ScriptOperators, TextEquality)
{
    FakeScriptHost host;
    host.AddTag<bool>(Target, true);
    host.AddText(1, "Pump");
    host.AddText(2, "pump");
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 8).Tag(1).Tag(2).End()));
    EXPECT_FALSE(host.TagAt(Target).AsBool());
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(6, 3).Tag(1).Tag(2).End()));
    EXPECT_TRUE(host.TagAt(Target).AsBool());
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(6, 4).Tag(1).Tag(2).End()));
    EXPECT_FALSE(host.TagAt(Target).AsBool());
}

TEST(ScriptFunctions, RoundingAndConversions)
{
    struct Case
    {
        double input;
        std::int32_t expected;
    };
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Rounding to even would give 2 and
    // -2, and adding 0.5 before cutting the fraction would turn -2.5 into -2. The case -0.4 checks
    // that a small negative number ends at 0.
    for (const Case c : {Case{-2.5, -3}, Case{2.5, 3}, Case{2.4, 2}, Case{-0.4, 0}}) {
        SCOPED_TRACE(c.input);
        FakeScriptHost host;
        host.AddTag<std::int32_t>(Target, 0);
        host.AddTag<double>(1, c.input);
        ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 70).Tag(1).End()));
        EXPECT_EQ(host.TagAt(Target).AsInt32(), c.expected);
    }
    FakeScriptHost host;
    // A 16-bit target for the 32-bit tick: the value is cut to its low half, 0x12345678 to 0x5678,
    // and not limited to the largest value the tag can hold.
    host.AddTag<std::uint16_t>(Target, 0);
    host.tick = 0x12345678;
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 72).End()));
    EXPECT_EQ(host.TagAt(Target).AsUInt32(), 0x5678U);
    // The same target is used again, so the 12 also shows that the tick value was replaced.
    host.currentScreen = 12;
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 69).End()));
    EXPECT_EQ(host.TagAt(Target).AsUInt32(), 12U);
}

// An unknown function is treated differently from group to group. In group 1 the script reads on
// right behind the two opcode bytes, so Op(1, 40) must have no operands here or the increment
// would not be found.
TEST(ScriptFunctions, UnknownFunctionsOfGroupsWithFunctions)
{
    SystemMessageRecorder messages;
    FakeScriptHost host;
    host.AddTag<bool>(Target, true);
    host.AddTag<std::int32_t>(1, 0);
    // Group 1's unknown functions change nothing and say nothing.
    ASSERT_TRUE(RunOn(host, ScriptCode().Evaluate(Target).Op(1, 40).Increment(1).End()));
    EXPECT_TRUE(host.TagAt(Target).AsBool());
    EXPECT_EQ(host.TagAt(1).AsInt32(), 1);
    EXPECT_TRUE(messages.All().empty());
    // Group 2, 3, 4 and 6 set the target false and stop the script.
    for (std::uint8_t group : {2, 3, 4, 6}) {
        SCOPED_TRACE(int(group));
        // The case before left the target false, so it has to be true again for the false below to
        // show a new write.
        host.TagAt(Target).Set(true);
        ASSERT_TRUE(
            RunOn(host, ScriptCode().Evaluate(Target).Op(group, 99).U16(0).Increment(1).End()));
        // False was written although the function is unknown, and the run returned true although
        // it was stopped: an unknown function is no failure of the run.
        EXPECT_FALSE(host.TagAt(Target).AsBool());
    }
    // Still the 1 from the group 1 script. The increment behind each unknown function of the other
    // groups was not reached.
    EXPECT_EQ(host.TagAt(1).AsInt32(), 1);
    EXPECT_EQ(messages.All().size(), 4U);
}

// Evaluating the mark also clears it. The same script therefore gives true on its first run and
// false on the second, although nothing else changed on the host.
TEST(ScriptFunctions, RecipeLoadedMarkIsTakenOnce)
{
    FakeScriptHost host;
    host.AddTag<bool>(Target, false);
    host.loadedMarks[3] = true;
    // Kept as one byte string and run twice, so the different results can come from the host's
    // state alone.
    const auto code = ScriptCode().Evaluate(Target).Op(3, 0).U16(3).End();
    ASSERT_TRUE(RunOn(host, code));
    EXPECT_TRUE(host.TagAt(Target).AsBool());
    ASSERT_TRUE(RunOn(host, code));
    EXPECT_FALSE(host.TagAt(Target).AsBool());
}

// A special-function call carries an id, a value byte and two parameter blocks, each with a type
// and its bytes. The script is run once as a normal and once as a resident script, since the
// called function is told which kind of caller it has.
TEST(ScriptGroups, SpecialFunctionCallerAndParameters)
{
    FakeScriptHost host;
    host.projectTexts[0] = "zero";
    const auto code =
        ScriptCode().Op(5, 0).U16(4352).U8(7).Block(10, {}).Block(9, {0x34, 0x12, 0xFF}).End();
    ASSERT_TRUE(RunOn(host, code, false));
    ASSERT_TRUE(RunOn(host, code, true));
    ASSERT_EQ(host.specialCalls.size(), 2U);
    EXPECT_EQ(host.specialCalls[0].caller, SF::Caller::Script);
    EXPECT_EQ(host.specialCalls[1].caller, SF::Caller::ResidentScript);
    EXPECT_EQ(host.specialCalls[0].id, 4352);
    EXPECT_EQ(host.specialCalls[0].value, 7);
    // A text parameter of length 0 is text id 0.
    EXPECT_EQ(host.specialCalls[0].first.text, "zero");
    // Type and bytes arrive unchanged and in order, including the byte 0xFF.
    EXPECT_EQ(host.specialCalls[0].second, SF::Param::FromBytes(9, {0x34, 0x12, 0xFF}));
    // One redraw for each of the two calls.
    EXPECT_EQ(host.redraws, 2);
}

// With the host set to refuse each recipe call, five calls in a row must bring five messages and
// still reach the increment at the end. The calls also show the different sources of the entry
// number.
TEST(ScriptGroups, RecipesReportFailuresAndGoOn)
{
    SystemMessageRecorder messages;
    FakeScriptHost host;
    host.AddTag<std::uint32_t>(1, 5);
    host.AddTag<std::int32_t>(2, 0);
    // Used by the third call, which names no entry in the script and so gets entry 8.
    host.currentEntry = 8;
    host.recipeOk = false;
    ASSERT_TRUE(RunOn(host, ScriptCode()
                                .Op(3, 1)
                                .U16(4)
                                .U16(2)
                                .Op(3, 2)
                                .U16(4)
                                .Op(3, 4)
                                .U16(4)
                                .Op(3, 6)
                                .U16(4)
                                .Tag(1)
                                .Op(3, 5)
                                .U16(4)
                                .Increment(2)
                                .End()));
    ASSERT_EQ(host.recipeCalls.size(), 5U);
    EXPECT_EQ(host.recipeCalls[0].entry, 2U);
    // The second call has only the recipe number as operand; the entry is passed on as 0xFFFF.
    EXPECT_EQ(host.recipeCalls[1].entry, 0xFFFFU);
    EXPECT_EQ(host.recipeCalls[2].kind, 'W');
    EXPECT_EQ(host.recipeCalls[2].entry, 8U);
    // The entry comes from the value of tag 1, which is 5, not from the tag's id.
    EXPECT_EQ(host.recipeCalls[3].entry, 5U);
    EXPECT_EQ(host.recipeCalls[4].kind, 'S');
    // The script went on after all five failures.
    EXPECT_EQ(host.TagAt(2).AsInt32(), 1);
    ASSERT_EQ(messages.All().size(), 5U);
    EXPECT_NE(messages.Texts()[0].find("Script Recipe function failed "), std::string::npos);
}

// The first step appends tag 1 to itself, so source and destination are the same text: "ab" must
// become "abab" and must not grow while it is being read. The second step appends project text 5,
// giving "abab!". The last one writes a constant to tag 2.
TEST(ScriptGroups, PlcTexts)
{
    FakeScriptHost host;
    host.AddText(1, "ab");
    host.AddText(2, "");
    host.projectTexts[5] = "!";
    ASSERT_TRUE(RunOn(
        host,
        ScriptCode().Op(6, 2).Tag(1).Tag(1).Op(6, 14).Tag(1).U32(5).Op(6, 5).Tag(2).U32(3).End()));
    EXPECT_EQ(Tag::ValueToText(host.TagAt(1)), "abab!");
    EXPECT_EQ(Tag::ValueToText(host.TagAt(2)), "1:3");
}

// One script with several user commands in a row, good and bad ones mixed. A refused command
// reports its number and the script goes on with the next; the recorded calls and the message
// numbers together show which commands reached the user list.
TEST(ScriptGroups, UserManagement)
{
    SystemMessageRecorder messages;
    FakeScriptHost host;
    host.AddText(1, "anna");
    host.AddText(2, "Operators");
    host.AddText(3, "secret");
    host.AddText(4, "secret");
    host.AddText(5, "other");
    host.AddText(6, "Nobody");
    // The one group that exists on the host; the name in tag 6 is therefore refused.
    host.groups["Operators"] = true;
    host.passwords["anna"] = "old";
    host.AddText(7, "old");
    ASSERT_TRUE(RunOn(host, ScriptCode()
                                .Op(7, 2)
                                .Tag(1)
                                .Tag(2)
                                .Tag(3)
                                .Tag(4) // created
                                .Op(7, 2)
                                .Tag(1)
                                .Tag(6)
                                .Tag(3)
                                .Tag(4) // unknown group: 37
                                .Op(7, 2)
                                .Tag(1)
                                .Tag(2)
                                .Tag(3)
                                .Tag(5) // mismatch: 42
                                .Op(7, 3)
                                .Tag(7)
                                .Tag(3)
                                .Tag(4) // nobody logged in: 43
                                .Op(7, 4)
                                .Tag(1)
                                .Tag(3)
                                .Tag(4) // rights left to the list
                                .Op(7, 0)
                                .Tag(1)
                                .Tag(3)
                                .Op(7, 2)
                                .Tag(1)
                                .Tag(2)
                                .Tag(99)
                                .Tag(4) // missing tag: nothing
                                .End()));
    // The same change command that was refused with 43 in the long script now goes through,
    // because a user is logged in and tag 7 holds that user's current password.
    host.currentUser = "anna";
    ASSERT_TRUE(RunOn(host, ScriptCode().Op(7, 3).Tag(7).Tag(3).Tag(4).End()));
    // The create command takes name, group, password and repetition, while the recorded call shows
    // name, password and group. Refused commands and the one with the missing tag 99 leave no
    // entry here. The word "checked" sets the change by the logged-in user apart from the other
    // one.
    EXPECT_EQ(host.userCalls,
              (std::vector<std::string>{"create anna secret Operators", "change anna secret",
                                        "login anna secret", "change anna secret checked"}));
    std::vector<int> numbers;
    for (const auto& message : messages.All()) {
        numbers.push_back(message.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{37, 42, 43}));
    EXPECT_NE(messages.Texts()[0].find("Nobody"), std::string::npos);
    // Password operands never show up in a log.
    EXPECT_TRUE(host.TagAt(3).HasFlag(Tag::Value::Sensitive));
    // Tag 1 took part in the same commands as a user name and must stay unmarked, so the flag goes
    // by the role of the operand, not by the command.
    EXPECT_FALSE(host.TagAt(1).HasFlag(Tag::Value::Sensitive));
    // This command adds exactly one message to the three numbers checked above.
    ASSERT_TRUE(RunOn(host, ScriptCode().Op(7, 1).End()));
    EXPECT_EQ(messages.All().size(), 4U);
}

// Evaluates a time trigger again and again while the test moves the clock. Each Evaluate uses a
// new interpreter, so what a trigger remembers has to outlast the run. The host is new for each
// test, so no slot is filled at the start.
class TimeTriggers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.AddTag<bool>(Target, false);
        // Ten seconds before eight, so that a test reaches the full hour with one small step.
        At(2026, 3, 7, 6, 7, 59, 50); // a Saturday
    }
    // The weekday is given by the caller and not worked out from the date, with 0 for Sunday and 6
    // for Saturday. Both must be changed together, since the weekly trigger looks at the weekday.
    void At(unsigned year, unsigned month, unsigned day, unsigned weekday, unsigned hour,
            unsigned minute, unsigned second)
    {
        host.now.year = static_cast<std::uint16_t>(year);
        host.now.month = static_cast<std::uint16_t>(month);
        host.now.day = static_cast<std::uint16_t>(day);
        host.now.dayOfWeek = static_cast<std::uint16_t>(weekday);
        host.now.hour = static_cast<std::uint16_t>(hour);
        host.now.minute = static_cast<std::uint16_t>(minute);
        host.now.second = static_cast<std::uint16_t>(second);
    }
    // Puts the trigger function behind an evaluate instruction for the target, runs the script at
    // the current clock and returns the target. The function passed in is not changed, so a test
    // can build it once and evaluate it many times.
    bool Evaluate(const ScriptCode& function)
    {
        ScriptCode code = ScriptCode().Evaluate(Target);
        std::vector<std::uint8_t> bytes = code;
        const std::vector<std::uint8_t>& tail = function.Bytes();
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        // The end instruction, written as its two bytes: group 0, command 1.
        bytes.push_back(0);
        bytes.push_back(1);
        // An ASSERT cannot stand here, since it returns without a value and this method returns a
        // bool.
        EXPECT_TRUE(RunOn(host, bytes));
        return host.TagAt(Target).AsBool();
    }

    FakeScriptHost host;
};

TEST_F(TimeTriggers, IntervalFiresAfterItsMinutes)
{
    // Slot 0 and an interval of one minute.
    const auto interval = ScriptCode().Op(4, 2).U16(0).U16(1);
    EXPECT_FALSE(Evaluate(interval));
    At(2026, 3, 7, 6, 8, 0, 49);
    EXPECT_FALSE(Evaluate(interval));
    // Counted from the first evaluation at 7:59:50: 8:00:49 is 59 seconds later and too early,
    // 8:00:50 is the full minute. Firing starts a new interval, so the evaluation right after it
    // is false.
    At(2026, 3, 7, 6, 8, 0, 50);
    EXPECT_TRUE(Evaluate(interval));
    EXPECT_FALSE(Evaluate(interval));
}

TEST_F(TimeTriggers, MinuteFiresOncePerMatchingMinute)
{
    // Slot 1 and minute 59. The clock already stands in that minute at the start, so the first
    // evaluation fires at once, and the slot keeps it from firing twice in the same minute.
    const auto minute = ScriptCode().Op(4, 4).U16(1).U8(59);
    EXPECT_TRUE(Evaluate(minute));
    EXPECT_FALSE(Evaluate(minute));
    At(2026, 3, 7, 6, 8, 0, 0);
    EXPECT_FALSE(Evaluate(minute));
    At(2026, 3, 7, 6, 8, 59, 1);
    EXPECT_TRUE(Evaluate(minute));
}

TEST_F(TimeTriggers, WeeklyWindowAndClockSetBack)
{
    // Slot 2, the weekday mask and the time of day in seconds. Mask 0x41 has bits 0 and 6 set,
    // Sunday and Saturday; 28800 seconds are 8:00:00.
    const auto weekly = ScriptCode().Op(4, 6).U16(2).U8(0x41).U32(28800);
    EXPECT_FALSE(Evaluate(weekly));
    At(2026, 3, 7, 6, 8, 0, 0);
    EXPECT_TRUE(Evaluate(weekly));
    At(2026, 3, 7, 6, 8, 0, 10);
    EXPECT_FALSE(Evaluate(weekly));
    // The clock is set back inside the window: the slot re-arms and the trigger fires again.
    At(2026, 3, 7, 6, 8, 0, 5);
    EXPECT_TRUE(Evaluate(weekly));
    At(2026, 3, 7, 6, 8, 0, 30);
    EXPECT_FALSE(Evaluate(weekly));
    // Monday is not in the mask.
    At(2026, 3, 9, 1, 8, 0, 1);
    EXPECT_FALSE(Evaluate(weekly));
    // Sunday is.
    At(2026, 3, 8, 0, 8, 0, 1);
    // Weekday 0 is bit 0 of the mask. The date lies one day before the Monday just tested, so the
    // clock has gone back once more.
    EXPECT_TRUE(Evaluate(weekly));
}

TEST_F(TimeTriggers, PointInTimeFiresWhenTheClockPassesIt)
{
    // 08:00:00 on 7 March 2026 as a timestamp.
    const std::uint32_t t = (((2026U - 1997U) * 12U + 2U) * 31U + 6U) * 86400U + 28800U;
    // The timestamp counts 31 days for each month, with month and day from zero: (29 * 12 + 2) *
    // 31 + 6 = 10856 days, times 86400, plus 28800, is 937987200. The two operands are added to
    // give the point, so it is split here into t - 100 and 100. The evaluation before the point is
    // false, the first one at it is true, and the next is false again.
    const auto point = ScriptCode().Op(4, 0).U16(3).U32(t - 100).U32(100);
    EXPECT_FALSE(Evaluate(point));
    At(2026, 3, 7, 6, 8, 0, 0);
    EXPECT_TRUE(Evaluate(point));
    EXPECT_FALSE(Evaluate(point));
}

TEST_F(TimeTriggers, SlotBeyondTheVectorAndMissingTags)
{
    SystemMessageRecorder messages;
    // Beyond the slots the trigger reads 0 and stores nothing: an interval then fires at once.
    EXPECT_TRUE(Evaluate(ScriptCode().Op(4, 21).U16(500).U16(1)));
    // Set to a known value, because the evaluation with the missing tag 77 is to leave it alone:
    // it stays true and a message names the missing tag. An unknown function would have written
    // false instead.
    host.TagAt(Target).Set(true);
    EXPECT_TRUE(Evaluate(ScriptCode().Op(4, 5).U16(0).Tag(77)));
    ASSERT_EQ(messages.All().size(), 1U);
    EXPECT_NE(messages.Texts()[0].find("Tag < ?? >"), std::string::npos);
}

} // namespace
