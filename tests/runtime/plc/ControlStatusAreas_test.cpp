/*
 * Checks the status and control areas as plain memory, with no service, queue or communication
 * involved. Status setters and control getters work on numbered 16-bit words, and an index outside
 * the area's size throws. The tests put raw values into words, call a setter or getter and compare
 * the whole word, so that a change to a neighbouring bit shows up as well. Copies of an area refer
 * to the same words, and setting single bits must hold up when several threads do it at once.
 */
#include <plc/ControlStatusAreas.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Tag::CS::Control;
using Tag::CS::InvalidWordIndex;
using Tag::CS::Status;

TEST(ControlStatusAreasTest, NewAreasStartAsThePlcExpects)
{
    // The areas are const throughout these tests: the setters are const members, because they
    // change the shared words and not the handle to them.
    const Status status(7);
    const Control control(6);
    // A new status area is not all zero: bit 0 of word 0 is set from the start.
    EXPECT_EQ(status.Read(0), 0x0001);
    for (unsigned i = 1; i < 7; ++i) {
        EXPECT_EQ(status.Read(i), 0) << i;
    }
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(control.Read(i), 0) << i;
    }
    EXPECT_EQ(control.GetLifeTimeCycle(), 10);
}

TEST(ControlStatusAreasTest, EmptyAreasSetNothingAndRefuseEveryWord)
{
    // An area of zero words can be built. The error comes when a setter or getter reaches for its
    // word, and it is the same exception for both.
    const Status status(0);
    const Control control(0);
    EXPECT_THROW(status.SetTouchLocked(true), InvalidWordIndex);
    EXPECT_THROW(status.SetWord0Bit2(true), InvalidWordIndex);
    EXPECT_THROW(static_cast<void>(control.ScreenChangeRequest()), InvalidWordIndex);
    EXPECT_THROW(static_cast<void>(control.RecipeLoadRequest()), InvalidWordIndex);
}

TEST(ControlStatusAreasTest, GetWordChecksTheIndexAgainstTheCount)
{
    const Status status(3);
    // The last index names a word of its own.
    EXPECT_NE(&status.GetWord(2), &status.GetWord(1));
    EXPECT_EQ(status.GetWord(2).Get(), 0);
    // A try block instead of EXPECT_THROW, because the message text is checked too. With three
    // words, index 3 is the first invalid one.
    try {
        status.GetWord(3);
        FAIL() << "no exception";
    } catch (const InvalidWordIndex& error) {
        EXPECT_STREQ(error.what(), "ControlStatus: Invalid word index");
    }
}

// One table: control word, its value, and which getter must see a request.
TEST(ControlStatusAreasTest, ControlGettersTestTheirBits)
{
    struct Case
    {
        // The rows with expected false pin the borders of a mask. 0x0010 and 0x0100 lie just
        // outside their groups, and 0x7FFF sets every bit except the one the data sync uses.
        unsigned word;
        std::uint16_t value;
        bool (Control::*getter)() const;
        bool expected;
    };
    const Case cases[] = {
        {0, 0x0020, &Control::ErrorRefreshRequest, true},
        {0, 0x0040, &Control::ErrorRefreshRequest, true},
        {0, 0x0080, &Control::ErrorRefreshRequest, true},
        {0, 0x0010, &Control::ErrorRefreshRequest, false},
        {0, 0x0400, &Control::DateTimeSyncReadRequest, true},
        {0, 0x0800, &Control::DateTimeSyncWriteRequest, true},
        {0, 0x0400, &Control::DateTimeSyncWriteRequest, false},
        {0, 0x1000, &Control::ScreenChangeRequest, true},
        {0, 0x8000, &Control::DataSyncRequest, true},
        {0, 0x7FFF, &Control::DataSyncRequest, false},
        {2, 0x0002, &Control::TouchLockRequest, true},
        {2, 0x0800, &Control::StringSyncRequest, true},
        {2, 0x8000, &Control::FuncExecuteRequest, true},
        {2, 0x0040, &Control::RecipeLoadRequest, true},
        {2, 0x0080, &Control::RecipeLoadRequest, true},
        {2, 0x0100, &Control::RecipeLoadRequest, false},
    };
    for (const Case& c : cases) {
        // A new area for each row, so no bit of an earlier row can satisfy a getter.
        const Control control(6);
        control.GetWord(c.word).StoreRaw(c.value);
        EXPECT_EQ((control.*c.getter)(), c.expected) << c.word << " " << std::hex << c.value;
    }
}

TEST(ControlStatusAreasTest, StatusSettersChangeOnlyTheirBits)
{
    struct Case
    {
        void (Status::*setter)(bool) const;
        unsigned word;
        std::uint16_t bits;
    };
    const Case cases[] = {
        {&Status::DataSyncAck, 0, 0x8000},
        {&Status::DateTimeSyncReadAck, 0, 0x0400},
        {&Status::DateTimeSyncWriteAck, 0, 0x0800},
        {&Status::ScreenChangeAck, 0, 0x1000},
        {&Status::ErrorRefreshAck, 0, 0x00E0},
        {&Status::SetWord0Bit1, 0, 0x0002},
        {&Status::SetWord0Bit2, 0, 0x0004},
        {&Status::SetWord0Bit4, 0, 0x0010},
        {&Status::StringSyncAck, 2, 0x0800},
        {&Status::FuncExecuteAck, 2, 0x8000},
        {&Status::MirrorFuncExecuteBit14, 2, 0x4000},
        {&Status::RecipeLoadAck, 2, 0x00C0},
        {&Status::SetTouchLocked, 2, 0x0002},
        {&Status::SetPrinting, 2, 0x0004},
        {&Status::SetLogging, 2, 0x0010},
        {&Status::SetWord2Bit5, 2, 0x0020},
    };
    for (const Case& c : cases) {
        const Status status(7);
        // Bits 0 and 8 serve as a background that the setter must leave alone. For DataSyncAck the
        // word goes from 0x0101 to 0x8101 and back to 0x0101.
        status.GetWord(c.word).StoreRaw(0x0101 & ~c.bits);
        const std::uint16_t before = status.Read(c.word);
        (status.*c.setter)(true);
        EXPECT_EQ(status.Read(c.word), before | c.bits) << c.word << " " << std::hex << c.bits;
        (status.*c.setter)(false);
        EXPECT_EQ(status.Read(c.word), before & ~c.bits) << c.word << " " << std::hex << c.bits;
    }
}

TEST(ControlStatusAreasTest, CurrentScreenAndUserBits)
{
    const Status status(7);
    // The screen number fills the whole of word 1, so all 16 bits have to come through.
    status.SetCurrentScreen(0xBEEF);
    EXPECT_EQ(status.Read(1), 0xBEEF);

    EXPECT_TRUE(status.SetUserBit(7, true));
    EXPECT_EQ(status.Read(6), 0x0080);
    // User bits run from 0 to 7 in word 6. Bit 8 is refused with false and leaves the word as it
    // was, without an exception.
    EXPECT_FALSE(status.SetUserBit(8, true));
    EXPECT_EQ(status.Read(6), 0x0080);
    EXPECT_TRUE(status.SetUserBit(7, false));
    EXPECT_EQ(status.Read(6), 0);
}

TEST(ControlStatusAreasTest, SetBitFieldKeepsTheWordWhenTheNumberDoesNotFit)
{
    Tag::CS::WordTag word(0xA005);
    // Bits 4 to 15 form a field of twelve bits whose largest number is 4095, so 0xA005 becomes
    // 0xFFF5 and the low digit 5 is kept.
    EXPECT_TRUE(Tag::CS::detail::SetBitField(word, 4, 15, 4095));
    EXPECT_EQ(word.Get(), 0xFFF5);
    // The smaller number replaces the old field instead of being combined with it: 0xFFF5 becomes
    // 0x0125.
    EXPECT_TRUE(Tag::CS::detail::SetBitField(word, 4, 15, 0x012));
    EXPECT_EQ(word.Get(), 0x0125);
    // Bits 0 to 3 hold at most 15. 16 would spill into bit 4, so the call returns false and writes
    // nothing.
    EXPECT_FALSE(Tag::CS::detail::SetBitField(word, 0, 3, 16));
    EXPECT_EQ(word.Get(), 0x0125);
    EXPECT_TRUE(Tag::CS::detail::SetBitField(word, 0, 3, 15));
    EXPECT_EQ(word.Get(), 0x012F);
}

TEST(ControlStatusAreasTest, SetBitRangeWithHighBelowLowChangesNothing)
{
    Tag::CS::WordTag word(0x1234);
    Tag::CS::detail::SetBitRange(word, true, 7, 5);
    EXPECT_EQ(word.Get(), 0x1234);
    // The low bit comes before the high bit, and both are included: 12 to 15 sets the top digit,
    // 0x1234 to 0xF234. The call above passes 7 and 5, an empty range.
    Tag::CS::detail::SetBitRange(word, true, 12, 15);
    EXPECT_EQ(word.Get(), 0xF234);
}

TEST(ControlStatusAreasTest, CopiesShareTheWords)
{
    const Status status(3);
    const Status copy = status;
    copy.SetTouchLocked(true);
    EXPECT_EQ(status.Read(2), 0x0002);
    EXPECT_EQ(&status.GetWord(2), &copy.GetWord(2));
}

// Several threads set different bits of one word at once: none of them is lost.
TEST(ControlStatusAreasTest, ConcurrentSettersOfOneWordLoseNoBit)
{
    const Status status(7);
    constexpr int Rounds = 20000;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // One thread per user bit, all in word 6. If reading, changing and storing the word were not
    // one step, a thread could write back an old copy and undo another's bit.
    for (std::uint8_t bit = 0; bit < 8; ++bit) {
        threads.emplace_back([&status, &ready, bit] {
            ++ready;
            // Each thread spins until all eight have started, so that the loops really overlap.
            while (ready.load() < 8) {
            }
            for (int round = 0; round < Rounds; ++round) {
                status.SetUserBit(bit, round % 2 == 0);
            }
            // The last round, 19999, is odd and leaves the bit cleared. This final set gives each
            // thread a known end state, and together they make 0x00FF.
            status.SetUserBit(bit, true);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(status.Read(6), 0x00FF);
}

} // namespace
