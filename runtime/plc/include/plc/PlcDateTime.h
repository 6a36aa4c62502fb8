// The PLC's date and time of one communication: how it travels (1, 2 or 4 PLC words, or the
// driver's 32-bit seconds), and the conversions between it and the panel's local clock.
#pragma once

#include <datamodel/Data.h>
#include <manager/CoreTypes.h>

#include <cstdint>
#include <memory>

namespace PlcDateTime {

using Word = DataModel::Data<unsigned short>;
using SecondsData = DataModel::Data<unsigned int>;

// GetClock fills the data objects from the panel clock (to be written to the PLC); SetClock sets
// the panel clock from them (after they were read from the PLC). SetClock refuses an impossible
// date or time, and reports a refused clock setting, with an error system message, and gives
// false in both cases. Each data object is read and written under its own lock.
class Value
{
public:
    virtual ~Value() = default;
    virtual bool GetClock() = 0;
    virtual bool SetClock() = 0;
    // The data objects in word order.
    virtual const kc::Core::DataList& GetDataList() const = 0;
    // Same kind, data objects starting with the current contents.
    virtual std::unique_ptr<Value> Clone() const = 0;
};

// No date/time on the communication: both clock operations succeed and do nothing.
class None final : public Value
{
public:
    bool GetClock() override { return true; }
    bool SetClock() override { return true; }
    const kc::Core::DataList& GetDataList() const override { return m_List; }
    std::unique_ptr<Value> Clone() const override { return std::make_unique<None>(); }

private:
    kc::Core::DataList m_List;
};

// Time word: bits 0-4 seconds / 2, bits 5-10 minutes, bits 11-15 hours.
class TimeWord final : public Value
{
public:
    TimeWord();
    bool GetClock() override;
    bool SetClock() override;
    const kc::Core::DataList& GetDataList() const override { return m_List; }
    std::unique_ptr<Value> Clone() const override;
    Word& GetWord() { return *m_Word; }

private:
    explicit TimeWord(const TimeWord* from);

    std::unique_ptr<Word> m_Word;
    kc::Core::DataList m_List;
};

// Word 0 the time word, word 1 the date word: bits 0-4 day, 5-8 month, 9-15 year - 2000.
class TimeAndDateWords final : public Value
{
public:
    TimeAndDateWords();
    bool GetClock() override;
    bool SetClock() override;
    const kc::Core::DataList& GetDataList() const override { return m_List; }
    std::unique_ptr<Value> Clone() const override;
    Word& GetWord(unsigned index) { return *m_Words[index]; }

private:
    explicit TimeAndDateWords(const TimeAndDateWords* from);

    std::unique_ptr<Word> m_Words[2];
    kc::Core::DataList m_List;
};

// Word 0 seconds (low byte) and minutes (high byte), word 1 the hour, word 2 day (low) and month
// (high), word 3 the full year.
class FourWords final : public Value
{
public:
    FourWords();
    bool GetClock() override;
    bool SetClock() override;
    const kc::Core::DataList& GetDataList() const override { return m_List; }
    std::unique_ptr<Value> Clone() const override;
    Word& GetWord(unsigned index) { return *m_Words[index]; }

private:
    explicit FourWords(const FourWords* from);

    std::unique_ptr<Word> m_Words[4];
    kc::Core::DataList m_List;
};

// Seconds since 1 January 1970 00:00:00 of the panel's local time (no zone or summer-time
// correction), Gregorian leap years.
class Seconds final : public Value
{
public:
    Seconds();
    bool GetClock() override;
    bool SetClock() override;
    const kc::Core::DataList& GetDataList() const override { return m_List; }
    std::unique_ptr<Value> Clone() const override;
    SecondsData& GetData() { return *m_Data; }

private:
    explicit Seconds(const Seconds* from);

    std::unique_ptr<SecondsData> m_Data;
    kc::Core::DataList m_List;
};

// The conversions that the kinds use.
bool GetClockAsTimeWord(Word& word);
bool SetClockFromTimeWord(const Word& word);
bool GetClockAsTimeAndDateWords(Word& time, Word& date);
bool SetClockFromTimeAndDateWords(const Word& time, const Word& date);
bool GetClockAsFourWords(Word& w0, Word& w1, Word& w2, Word& w3);
bool SetClockFromFourWords(const Word& w0, const Word& w1, const Word& w2, const Word& w3);
bool GetClockAsSeconds(SecondsData& seconds);
bool SetClockFromSeconds(const SecondsData& seconds);

} // namespace PlcDateTime
