// The byte-code interpreter: encoding, run loop, bounds and budget, and the instruction groups.
#include <support/FakeScriptHost.h>
#include <support/ManualClock.h>
#include <support/ScriptCode.h>
#include <support/SystemMessageRecorder.h>

#include <scripts/ScriptBudget.h>
#include <scripts/ScriptInterpreter.h>
#include <scripts/ScriptNesting.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using Halyard::Test::FakeScriptHost;
using Halyard::Test::ScriptCode;
using Halyard::Test::SystemMessageRecorder;
using Scripting::ScriptBudget;
using Scripting::ScriptInterpreter;

namespace {

// The run limits, the close probe and the stop request belong to the whole process, not to an
// interpreter. The fixture sets known limits before each test and puts all three back afterwards.
class InterpreterTest : public ::testing::Test
{
protected:
    // At most 100000 instructions and 60000 ms for a run. An endless script then ends by its
    // instruction count long before the time plays a part, whatever the speed of the machine.
    void SetUp() override { ScriptBudget::SetLimits({100'000, 60'000}); }
    void TearDown() override
    {
        ScriptBudget::SetLimits({});
        // A test may install a probe that refers to its own local variables. They are gone when
        // the test body has returned, so the probe must go before another script runs.
        ScriptBudget::SetCloseProbe(nullptr);
        // A stop request stays set until it is cleared. Left over, it would end the scripts of the
        // next test before their first instruction.
        ScriptBudget::ClearStopRequest();
    }

    // Runs one script on the fixture's host under script number 0, the number whose name appears
    // in error texts.
    bool Run(const std::vector<std::uint8_t>& code, bool resident = false,
             bool* screenChanged = nullptr)
    {
        ScriptInterpreter interpreter(host, code, 0, resident, false, screenChanged);
        return interpreter.Run();
    }
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const auto& message : messages.All()) {
            numbers.push_back(message.number);
        }
        return numbers;
    }

    // Declared before the host and so created first and destroyed last.
    SystemMessageRecorder messages;
    FakeScriptHost host;
};

// Byte strings written by hand, so that the test builder and the interpreter cannot share a
// mistake.
TEST_F(InterpreterTest, HandWrittenByteStrings)
{
    host.AddTag<std::int32_t>(7, 0);
    // The shortest script: group 0, command 1, the end instruction.
    EXPECT_TRUE(Run({0, 1}));
    EXPECT_TRUE(messages.All().empty());

    // Jump 4 lands right behind itself: the increment after it runs once.
    EXPECT_TRUE(Run({0, 2, 4, 0, 0, 0, 2, 2, 7, 0, 0, 0, 0, 1}));
    // A jump counts from behind its two opcode bytes, at offset 2 here: 2 + 4 = 6, the first byte
    // of the increment. Landing elsewhere would leave the tag at 0 or bring a message.
    EXPECT_EQ(host.TagAt(7).AsInt32(), 1);
    EXPECT_TRUE(messages.All().empty());

    // Jump 0xFFFFFFFE lands on its own first byte: the run ends by its budget.
    EXPECT_TRUE(Run({0, 2, 0xFE, 0xFF, 0xFF, 0xFF}));
    // 0xFFFFFFFE is -2, so the target is 2 - 2 = 0, the jump itself. The run uses up its 100000
    // instructions and leaves exactly one message, yet Run returns true.
    ASSERT_EQ(Numbers(), std::vector<int>{17});
    EXPECT_NE(messages.Texts()[0].find("Limit < ?? > "), std::string::npos);
    // Saving of the AppState is suspended during a run; the count must be back at 0 however the
    // run ends.
    EXPECT_EQ(host.suspended, 0);
}

TEST_F(InterpreterTest, ErrorTextNamesScriptGroupAndCommand)
{
    // The interpreter is started with script number 0, so this name must appear at the front of
    // the message.
    host.names[0] = "Startup";
    EXPECT_TRUE(Run(ScriptCode().Op(1, 99).End()));
    ASSERT_EQ(messages.All().size(), 1U);
    EXPECT_EQ(messages.All()[0].number, 17);
    EXPECT_NE(
        messages.Texts()[0].find("Startup (Command < ?? >  Group < Standard >  - Command: 99)"),
        std::string::npos)
        << messages.Texts()[0];
}

// The time functions work under an evaluate instruction. Standing alone, the group is refused with
// its proper name in the text, and Run returns false, unlike for an unknown command within a valid
// group.
TEST_F(InterpreterTest, GroupFourAtTopLevelIsUnknownGroup)
{
    EXPECT_FALSE(Run(ScriptCode().Op(4, 0).End()));
    ASSERT_EQ(messages.All().size(), 1U);
    EXPECT_NE(messages.Texts()[0].find("Group < ?? >  Group < Time > "), std::string::npos);
    EXPECT_EQ(host.suspended, 0);
}

// Every damaged script ends with its message within the budget, with AppState saving resumed.
TEST_F(InterpreterTest, BadScriptsEndWithMessage)
{
    host.AddTag<std::int32_t>(1, 0);
    // Script 5 of the main table calls itself: the byte 1 selects the main table, and 5 is the
    // number in it. The next one does the same in the resident table, which is selected by 2.
    host.AddMain(5, ScriptCode().Op(1, 3).U8(1).U16(5).End());
    host.AddResident(6, ScriptCode().Op(1, 3).U8(2).U16(6).End());
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> code;
        // Only the unknown group makes Run return false. The other kinds of damage end the script
        // with a message and a result of true.
        bool result;
        const char* text;
    };
    // The first two end inside an instruction: two of four tag bytes, then half of an opcode. The
    // jumps aim 1000 bytes ahead and 256 bytes back, both outside the script. In the endless loop
    // -8 leads from offset 8, behind the opcode bytes of the jump, to offset 0. The byte block
    // claims 60000 bytes where just the end instruction follows.
    const std::vector<Case> cases = {
        {"truncated operand", {2, 2, 1, 0}, true, "Command < ?? > "},
        {"cut header", {2}, true, "Command < ?? > "},
        {"jump out", ScriptCode().Jump(1000).End(), true, "Command < ?? > "},
        {"jump backwards out", ScriptCode().Jump(0xFFFFFF00).End(), true, "Command < ?? > "},
        {"endless loop", ScriptCode().Increment(1).Jump(0xFFFFFFF8), true, "Limit < ?? > "},
        {"self recursion", ScriptCode().Op(1, 3).U8(1).U16(5).End(), true, "depth"},
        {"resident self call", ScriptCode().Op(1, 3).U8(2).U16(6).End(), true, "refused"},
        {"oversized byte block", ScriptCode().Op(5, 0).U16(1).U8(0).U8(1).U16(60000).End(), true,
         "Command < ?? > "},
        {"unknown group", ScriptCode().Op(9, 0).End(), false, "Group < ?? > "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the hub before the case gets its own recorder, so the texts searched below come
        // from this case.
        SystemMessage::DestroyHub();
        SystemMessageRecorder recorder;
        EXPECT_EQ(Run(c.code), c.result);
        const auto all = recorder.All();
        ASSERT_FALSE(all.empty());
        // A case may leave more than one message. Each must have number 17, and at least one must
        // hold the expected text.
        bool found = false;
        for (const auto& message : all) {
            EXPECT_EQ(message.number, 17);
            found = found || message.text.find(c.text) != std::string::npos;
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(host.suspended, 0);
        // The recursive cases go several calls deep; each level must have been left again.
        EXPECT_EQ(Scripting::ScriptNesting::Depth(), 0U);
    }
}

TEST_F(InterpreterTest, RunningOffTheEndEndsLikeAnEndInstruction)
{
    host.AddTag<std::int32_t>(1, 0);
    // The script has no end instruction. Reaching the last byte exactly at the border of an
    // instruction is a normal end, while a cut inside an instruction is an error.
    EXPECT_TRUE(Run(ScriptCode().Increment(1)));
    EXPECT_EQ(host.TagAt(1).AsInt32(), 1);
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(InterpreterTest, BudgetIsSharedByNestedCalls)
{
    // Each call increments 30 times; the budget of 100 instructions is shared, so the caller's
    // own loop stops at the limit instead of restarting the count.
    ScriptBudget::SetLimits({100, 60'000});
    host.AddTag<std::int32_t>(1, 0);
    ScriptCode callee;
    for (int i = 0; i < 30; ++i) {
        callee.Increment(1);
    }
    // One call costs about 32 instructions: the call, 30 increments and the end. Three calls fit
    // into 100, the fourth cannot finish.
    host.AddMain(2, callee.End());
    const ScriptCode caller = ScriptCode()
                                  .Op(1, 3)
                                  .U8(1)
                                  .U16(2)
                                  .Op(1, 3)
                                  .U8(1)
                                  .U16(2)
                                  .Op(1, 3)
                                  .U8(1)
                                  .U16(2)
                                  .Op(1, 3)
                                  .U8(1)
                                  .U16(2)
                                  .End();
    EXPECT_TRUE(Run(caller));
    // Four complete calls would give 120. A budget counted anew for each call would allow that and
    // fail here.
    EXPECT_LT(host.TagAt(1).AsInt32(), 100);
    EXPECT_FALSE(messages.All().empty());
}

// A process clock on which every reading takes one millisecond, as if each instruction were a
// slow PLC write; at the given reading it can also ask the program to close.
class SlowInstructionClock final : public Platform::ClockAbs
{
public:
    // The default of -1 is never reached, since the readings are counted from 1.
    explicit SlowInstructionClock(int closeAtReading = -1) : m_CloseAt(closeAtReading) {}
    uint32_t TickMs() override { return static_cast<uint32_t>(m_Ns / 1'000'000); }
    // The one method besides SleepMs that moves the time on. TickMs and RealtimeNs just show where
    // it stands, so the elapsed time depends on the number of readings and not on the real speed
    // of the machine.
    int64_t MonotonicNs() override
    {
        // The request is made while the reading is taken, so the script that asked for the time is
        // the one that has to notice it.
        if (++m_Readings == m_CloseAt) {
            ScriptBudget::RequestStop();
        }
        return m_Ns += 1'000'000;
    }
    int64_t RealtimeNs() override { return m_Ns; }
    // Widened before the multiplication: 5000 ms are 5000000000 ns, more than 32 bits can hold.
    void SleepMs(uint32_t ms) override { m_Ns += std::int64_t{ms} * 1'000'000; }

private:
    int m_Readings = 0;
    int m_CloseAt;
    std::int64_t m_Ns = 0;
};

// An endless loop: increment tag 1 (six bytes), jump back to the start (counted from behind the
// jump's own two opcode bytes).
std::vector<std::uint8_t> EndlessIncrement()
{
    // The offset goes in as an unsigned number with the bits of -8. The end instruction behind the
    // jump is not reached.
    return ScriptCode().Increment(1).Jump(static_cast<std::uint32_t>(-8)).End();
}

TEST_F(InterpreterTest, TheRunTimeLimitEndsAnEndlessScript)
{
    struct Case
    {
        std::uint32_t limitMs;
    };
    // Two limits a factor of ten apart show that the run length follows the limit and not some
    // fixed count.
    for (const Case c : {Case{40}, Case{400}}) {
        SCOPED_TRACE(c.limitMs);
        // The recorder keeps its messages through both cases, so the new one is counted from here.
        const std::size_t before = messages.All().size();
        // Starts the count at 0 again. Otherwise the rounds of the 40 ms case would be added to
        // those of the 400 ms case and break its upper bound.
        host.AddTag<std::int32_t>(1, 0);
        SlowInstructionClock clock;
        // Created after the clock and so removed before it; the process must not hold on to a
        // clock that is gone.
        const Halyard::Test::ScopedClock installed(clock);
        // Far more instructions than the time allows: the clock has to end the run.
        ScriptBudget::SetLimits({1'000'000, c.limitMs});
        EXPECT_TRUE(Run(EndlessIncrement()));
        // Two instructions per round, one millisecond each.
        const std::int32_t rounds = host.TagAt(1).AsInt32();
        // For 40 ms the bounds are 18 and 21 rounds, for 400 ms 198 and 201. The margin covers the
        // reading for the deadline and a stop in the middle of a round.
        EXPECT_GE(rounds, static_cast<std::int32_t>(c.limitMs / 2) - 2);
        EXPECT_LE(rounds, static_cast<std::int32_t>(c.limitMs / 2) + 1);
        ASSERT_EQ(messages.All().size(), before + 1);
        EXPECT_EQ(messages.All().back().number, 17);
        EXPECT_NE(messages.Texts().back().find("Limit < ?? > "), std::string::npos);
        EXPECT_EQ(host.suspended, 0);
    }
}

TEST_F(InterpreterTest, AClosingProgramEndsARunningScriptAtItsNextInstruction)
{
    host.AddTag<std::int32_t>(1, 0);
    // The close comes at the clock's 21st reading: the deadline, then 20 instructions.
    SlowInstructionClock clock(21);
    const Halyard::Test::ScopedClock installed(clock);
    // Both limits are far beyond 20 instructions, so the close request is what ends the run.
    ScriptBudget::SetLimits({1'000'000, 60'000});
    EXPECT_TRUE(Run(EndlessIncrement()));
    EXPECT_EQ(host.TagAt(1).AsInt32(), 10) << "ten rounds of increment and jump";
    EXPECT_TRUE(messages.All().empty()) << "a close is no script error";
    EXPECT_EQ(host.suspended, 0);
    // Nothing runs on while the program closes.
    EXPECT_TRUE(Run(ScriptCode().Increment(1).End()));
    // The request is still set, so this script returns true without having run its increment.
    EXPECT_EQ(host.TagAt(1).AsInt32(), 10);
}

// A close that only the script's own thread can see (the window's close box) is looked for every
// 50 ms of a run, not at every instruction; once it is there the run ends without a message, and
// nothing runs on.
TEST_F(InterpreterTest, ARunningScriptLooksForTheWindowsCloseAndEndsAtIt)
{
    host.AddTag<std::int32_t>(1, 0);
    SlowInstructionClock clock;
    const Halyard::Test::ScopedClock installed(clock);
    int asked = 0;
    // This probe counts the questions but does not report a close; the run ends by its time limit.
    ScriptBudget::SetCloseProbe([&] {
        ++asked;
        return false;
    });
    ScriptBudget::SetLimits({1'000'000, 400});
    EXPECT_TRUE(Run(EndlessIncrement()));
    // 400 ms hold at most eight steps of 50 ms. Asking at each instruction would give about 400
    // questions.
    EXPECT_GE(asked, 6) << "about every 50 ms of 400";
    EXPECT_LE(asked, 8);
    // The first run ended at its limit and left a message, which must not count against the second
    // run.
    messages.Clear();

    const std::int32_t before = host.TagAt(1).AsInt32();
    asked = 0;
    // Reports the close at the third question, so after about 150 ms.
    ScriptBudget::SetCloseProbe([&] { return ++asked == 3; });
    ScriptBudget::SetLimits({1'000'000, 60'000});
    EXPECT_TRUE(Run(EndlessIncrement()));
    // The probe was not asked again once it had reported the close.
    EXPECT_EQ(asked, 3);
    // 150 ms of one-millisecond instructions, half of them increments.
    EXPECT_NEAR(host.TagAt(1).AsInt32() - before, 75, 1);
    EXPECT_TRUE(messages.All().empty()) << "a close is no script error";
    // The answer of the probe has become the general stop request, which also stops the script
    // started next.
    EXPECT_TRUE(ScriptBudget::StopRequested());
    EXPECT_TRUE(Run(ScriptCode().Increment(1).End()));
    EXPECT_NEAR(host.TagAt(1).AsInt32() - before, 75, 1);
}

TEST_F(InterpreterTest, ConditionalSkipTakesSignedValue)
{
    // Skip over "jump to end" when the tag is non-zero: 0.4 counts as 0, so the jump runs.
    host.AddTag<float>(1, 0.4f);
    host.AddTag<std::int32_t>(2, 0);
    // The jump counts from behind its opcode bytes: 10 covers its own four operand bytes and the
    // six of the increment, and so lands on the first end instruction. When the tag is non-zero
    // this jump is skipped and the increment runs.
    const auto code = ScriptCode().SkipIf(1).Jump(10).Increment(2).End().End();
    EXPECT_TRUE(Run(code));
    EXPECT_EQ(host.TagAt(2).AsInt32(), 0);
    host.TagAt(1).Set(2.0f);
    EXPECT_TRUE(Run(code));
    EXPECT_EQ(host.TagAt(2).AsInt32(), 1);
}

TEST_F(InterpreterTest, SyncGateLatches)
{
    host.AddTag<std::int32_t>(1, 0);
    // The first instruction is the gate. As long as it is closed the script ends there, with
    // neither an error nor a message.
    const auto code = ScriptCode().Op(0, 5).Increment(1).End();
    EXPECT_TRUE(Run(code));
    EXPECT_EQ(host.TagAt(1).AsInt32(), 0);
    EXPECT_TRUE(messages.All().empty());
    host.syncStatus = true;
    EXPECT_TRUE(Run(code));
    EXPECT_TRUE(host.latch);
    host.syncStatus = false;
    EXPECT_TRUE(Run(code));
    // The status is off again, but the latch set by the second run keeps the gate open. The counts
    // are 0, 1 and 2 after the three runs.
    EXPECT_EQ(host.TagAt(1).AsInt32(), 2);
}

// Asking for the screen already shown makes no request and leaves the flag false, but popups are
// closed all the same. Only the change from 3 to 4 goes to the host and sets the flag.
TEST_F(InterpreterTest, ChangeScreen)
{
    // One flag for both runs: the first must leave it alone for the second to show the change.
    bool changed = false;
    host.currentScreen = 3;
    EXPECT_TRUE(Run(ScriptCode().Op(1, 52).U16(3).U8(0).End(), false, &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(host.screenRequests.empty());
    EXPECT_EQ(host.popupCloses, 1);
    EXPECT_TRUE(Run(ScriptCode().Op(1, 52).U16(4).U8(0).End(), false, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(host.screenRequests, std::vector<std::uint16_t>{4});
    EXPECT_EQ(host.popupCloses, 2);
}

TEST_F(InterpreterTest, SetConstantByType)
{
    host.AddTag<std::int16_t>(1, 0);
    // Gets a text constant, which an integer tag does not take, so the 5 has to stay.
    host.AddTag<std::int16_t>(2, 5);
    host.AddText(3, "");
    host.projectTexts[9] = "hello";
    // The expected value comes from Value::Set itself. The test thus asks for the same conversion
    // of 1.5 as elsewhere and does not fix a way of rounding.
    auto expected = Tag::Value::Create<std::int16_t>(0);
    expected->Set(1.5f);
    EXPECT_TRUE(Run(ScriptCode()
                        .SetConstant(1)
                        .Float(1.5f)
                        .SetConstant(2)
                        .TextConstant(9)
                        .SetConstant(3)
                        .TextConstant(9)
                        .SetConstant(99)
                        .Signed(1)
                        .End()));
    EXPECT_EQ(host.TagAt(1).AsInt16(), expected->AsInt16());
    EXPECT_EQ(host.TagAt(2).AsInt16(), 5);
    EXPECT_EQ(Tag::ValueToText(host.TagAt(3)), "hello");
}

// Functions 7, 8, 10 and 11 move a single lit bit and are no rotation of the whole value: 0x06
// moved right gives 0x01, where a rotation would give 0x03. At the end of the width, 7 and 8 go on
// at the other side, while 10 and 11 leave the value as it is.
TEST_F(InterpreterTest, BitOperationsPerType)
{
    struct Case
    {
        const char* name;
        Tag::Value::OwnedPtr (*make)();
        std::uint8_t subOp;
        // Its meaning depends on the function: the width in bits for the moving bit, the count for
        // a shift, the bit number for set, clear and invert. A width of 0 changes nothing. For a
        // signed tag the sign bit is left out, so bit 6 of an int8 is the last one and wraps to
        // bit 0.
        std::uint8_t n;
        std::uint64_t expected;
    };
    // The shift count is taken modulo 32 for small types, so 33 shifts a uint16 by 1, and modulo
    // 64 for 64-bit types, so 64 leaves the 5 alone. Shifting right keeps the sign: -8 by 2 gives
    // -2. Shifting left cuts to the type: 0x81 becomes 0x102 and then 0x02. A bool is not shifted,
    // and setting bit 64 changes nothing.
    const std::vector<Case> cases = {
        {"left wrap u8 0x80", [] { return Tag::Value::Create<std::uint8_t>(0x80); }, 7, 8, 1},
        {"left no wrap u8 0x80", [] { return Tag::Value::Create<std::uint8_t>(0x80); }, 10, 8,
         0x80},
        {"right 0x06", [] { return Tag::Value::Create<std::uint8_t>(0x06); }, 8, 8, 0x01},
        {"right wrap bit 0", [] { return Tag::Value::Create<std::uint8_t>(1); }, 8, 8, 0x80},
        {"right no wrap bit 0", [] { return Tag::Value::Create<std::uint8_t>(1); }, 11, 8, 1},
        {"left signed width", [] { return Tag::Value::Create<std::int8_t>(0x40); }, 7, 8, 1},
        {"width 0", [] { return Tag::Value::Create<std::uint8_t>(4); }, 7, 0, 4},
        {"shr int8 -2",
         [] { return Tag::Value::Create<std::int8_t>(static_cast<std::int8_t>(-2)); }, 13, 1,
         static_cast<std::uint64_t>(-1)},
        {"shr uint8 0xFE", [] { return Tag::Value::Create<std::uint8_t>(0xFE); }, 13, 1, 0x7F},
        {"shl uint8 cut", [] { return Tag::Value::Create<std::uint8_t>(0x81); }, 12, 1, 0x02},
        {"shl uint16 mod 32", [] { return Tag::Value::Create<std::uint16_t>(1); }, 12, 33, 2},
        {"shl uint64 by 64", [] { return Tag::Value::Create<std::uint64_t>(5); }, 12, 64, 5},
        {"shr int64", [] { return Tag::Value::Create<std::int64_t>(-8); }, 13, 2,
         static_cast<std::uint64_t>(-2)},
        {"shift bool", [] { return Tag::Value::Create<bool>(true); }, 12, 1, 1},
        {"set bit 3", [] { return Tag::Value::Create<std::uint32_t>(0); }, 4, 3, 8},
        {"set bit 64", [] { return Tag::Value::Create<std::uint64_t>(1); }, 4, 64, 1},
        {"clear bit 0", [] { return Tag::Value::Create<std::uint32_t>(3); }, 5, 0, 2},
        {"invert bit 1", [] { return Tag::Value::Create<std::uint32_t>(3); }, 6, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScriptHost local;
        local.AdoptTag(1, c.make());
        ScriptInterpreter interpreter(local, ScriptCode().Op(2, c.subOp).Tag(1).U8(c.n).End(), 0,
                                      false, false, nullptr);
        EXPECT_TRUE(interpreter.Run());
        const Tag::Value& tag = local.TagAt(1);
        // Negative results are written in the table as unsigned bit patterns, so a signed tag is
        // compared after casting the pattern back; -1 then matches -1.
        if (tag.IsSigned()) {
            EXPECT_EQ(tag.AsInt64(), static_cast<std::int64_t>(c.expected));
        } else {
            EXPECT_EQ(tag.AsUInt64(), c.expected);
        }
    }
}

} // namespace
