// The control and status word areas of one communication: the 16-bit words that the PLC and the
// panel share, with the bit layout that is the contract with the PLC program.
#pragma once

#include <tags/ControlStatusService.h>
#include <tags/NumericValue.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Tag::CS {

using WordTag = Tag::NumericValueImpl<std::uint16_t>;

namespace detail {

// Read-modify-write of one word; the caller holds the area's lock.
void SetBit(WordTag& word, bool value, unsigned bit);
// Bits lo to hi together; hi < lo leaves the word as it is.
void SetBitRange(WordTag& word, bool value, unsigned lo, unsigned hi);
// Bits lo to hi as a number; false, and the word unchanged, when the number does not fit.
bool SetBitField(WordTag& word, unsigned lo, unsigned hi, unsigned number);

// The word tags of one area. A copy shares the words and the lock with the original.
class WordArea
{
public:
    explicit WordArea(unsigned count);

    unsigned GetWordCount() const { return static_cast<unsigned>(m_Words->size()); }
    // InvalidWordIndex for an index not below the count.
    WordTag& GetWord(unsigned index) const;
    std::shared_ptr<WordTag> GetSharedWord(unsigned index) const;
    std::uint16_t Read(unsigned index) const { return GetWord(index).Get(); }

    // The bit operations of the setters: one lock per area, so setters of different bits of one
    // word on several threads lose none of them.
    void SetBit(unsigned index, bool value, unsigned bit) const;
    void SetBitRange(unsigned index, bool value, unsigned lo, unsigned hi) const;
    bool SetBitField(unsigned index, unsigned lo, unsigned hi, unsigned number) const;
    void SetWord(unsigned index, std::uint16_t value) const;

private:
    std::shared_ptr<std::vector<std::shared_ptr<WordTag>>> m_Words;
    std::shared_ptr<std::recursive_mutex> m_Lock;
};

} // namespace detail

// The words that the PLC writes and the panel reads. The getters read the word's current value.
class Control : public detail::WordArea
{
public:
    static constexpr std::uint16_t DefaultLifeTimeCycle = 10;

    explicit Control(unsigned count) : WordArea(count) {}

    // Seconds; the period of the PLC date/time writer.
    std::uint16_t GetLifeTimeCycle() const { return m_LifeTimeCycle; }
    void SetLifeTimeCycle(std::uint16_t seconds) { m_LifeTimeCycle = seconds; }

    bool ErrorRefreshRequest() const { return (Read(0) & 0x00E0) != 0; }
    bool DateTimeSyncReadRequest() const { return Bit(0, 10); }
    bool DateTimeSyncWriteRequest() const { return Bit(0, 11); }
    bool ScreenChangeRequest() const { return Bit(0, 12); }
    bool DataSyncRequest() const { return Bit(0, 15); }
    bool TouchLockRequest() const { return Bit(2, 1); }
    bool StringSyncRequest() const { return Bit(2, 11); }
    bool FuncExecuteRequest() const { return Bit(2, 15); }
    bool RecipeLoadRequest() const { return (Read(2) & 0x00C0) != 0; }

private:
    bool Bit(unsigned index, unsigned bit) const { return ((Read(index) >> bit) & 1u) != 0; }

    std::uint16_t m_LifeTimeCycle = DefaultLifeTimeCycle;
};

// The words that the panel writes and the PLC reads. The setters only assign the words; the
// values leave with the communication's next write of the status words.
class Status : public detail::WordArea
{
public:
    // Word 0 bit 0 is set in a new area of at least one word and stays set.
    explicit Status(unsigned count);

    void DataSyncAck(bool on) const { SetBit(0, on, 15); }
    void DateTimeSyncReadAck(bool on) const { SetBit(0, on, 10); }
    void DateTimeSyncWriteAck(bool on) const { SetBit(0, on, 11); }
    void ScreenChangeAck(bool on) const { SetBit(0, on, 12); }
    void ErrorRefreshAck(bool on) const { SetBitRange(0, on, 5, 7); }
    void StringSyncAck(bool on) const { SetBit(2, on, 11); }
    void FuncExecuteAck(bool on) const { SetBit(2, on, 15); }
    void MirrorFuncExecuteBit14(bool on) const { SetBit(2, on, 14); }
    void RecipeLoadAck(bool on) const { SetBitRange(2, on, 6, 7); }
    void SetCurrentScreen(std::uint16_t screen) const { SetWord(1, screen); }
    void SetWord0Bit1(bool on) const { SetBit(0, on, 1); }
    void SetWord0Bit2(bool on) const { SetBit(0, on, 2); }
    void SetWord0Bit4(bool on) const { SetBit(0, on, 4); }
    void SetTouchLocked(bool on) const { SetBit(2, on, 1); }
    void SetPrinting(bool on) const { SetBit(2, on, 2); }
    void SetLogging(bool on) const { SetBit(2, on, 4); }
    void SetWord2Bit5(bool on) const { SetBit(2, on, 5); }
    // Word 6 bit n; false, and nothing changed, for n above 7.
    bool SetUserBit(std::uint8_t n, bool on) const;
};

} // namespace Tag::CS
