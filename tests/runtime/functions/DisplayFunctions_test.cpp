// Switching the conversion of a format group (4352, 4353), and the printing functions on the
// Runtime's printer.
#include "RuntimeFunctionsFixture.h"

#include <sf/DisplayFunctions.h>
#include <sf/PrintFunctions.h>

#include <app/PrinterAbs.h>
#include <tags/FormatTable.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

// Builds on a runtime whose format table has a single conversion, number 0, and keeps in stored
// what the conversion saves after each choice.
class DisplayFunctionsTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    DisplayFunctionsTest()
    {
        // Conversion 0 chooses among the format entries 4, 9 and 2, its position stored as
        // conversion 7's.
        m_Runtime.GetFormatTable().AddConversion(std::make_unique<Tag::Conversion>(
            [this](std::uint16_t id, std::uint16_t position) {
                // Each pair holds the id to store under, 7, and the position in the list, not the
                // entry number found there.
                stored.push_back({id, position});
            },
            std::vector<std::uint16_t>{4, 9, 2}, 0, 7));
    }

    // Reads the entry number in use, so a test can compare it with the position that was stored.
    static std::uint16_t Current(Tag::FormatTable& table)
    {
        std::uint16_t number = 0;
        EXPECT_TRUE(table.GetConversion(0)->GetEntryNumber(number));
        return number;
    }

    std::vector<std::pair<std::uint16_t, std::uint16_t>> stored;
    SF::SpecialFunctions::Completion none;
};

TEST_F(DisplayFunctionsTest, NextConversionGoesRoundTheListAndStoresEachChoice)
{
    const SF::NextConversion next{&m_Runtime};
    Tag::FormatTable& table = m_Runtime.GetFormatTable();
    std::vector<std::uint16_t> seen;
    // Four steps over three entries show the wrap: from position 0 the choice moves to 1, 2, 0 and
    // 1, which are the entries 9, 2, 4 and 9.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(next(4352, SF::Param::FromValue(9, 0), {}, 0xFFFF, Caller::Screen, none));
        seen.push_back(Current(table));
    }
    EXPECT_EQ((std::vector<std::uint16_t>{9, 2, 4, 9}), seen);
    EXPECT_EQ(
        (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{7, 1}, {7, 2}, {7, 0}, {7, 1}}),
        stored);

    // The table has no conversion 1, so there is nothing to advance and the call fails.
    EXPECT_FALSE(next(4352, SF::Param::FromValue(9, 1), {}, 0xFFFF, Caller::Screen, none))
        << "past the list";
    EXPECT_FALSE(SF::NextConversion{nullptr}(4352, {}, {}, 0xFFFF, Caller::Screen, none));
}

TEST_F(DisplayFunctionsTest, SetConversionChoosesAnEntryTheConversionHas)
{
    const SF::SetConversion set{&m_Runtime};
    // The second parameter names an entry, not a position. The low 16 bits of 0x10002 give entry
    // 2, which also happens to be at position 2 of the list.
    EXPECT_TRUE(set(4353, SF::Param::FromValue(9, 0), SF::Param::FromValue(9, 0x10002), 1,
                    Caller::Script, none));
    EXPECT_EQ(2, Current(m_Runtime.GetFormatTable()));
    // An entry that the conversion lacks is still a success, but the choice stays as it was and
    // nothing is stored.
    EXPECT_TRUE(
        set(4353, SF::Param::FromValue(9, 0), SF::Param::FromValue(9, 5), 1, Caller::Script, none))
        << "an entry it lacks";
    EXPECT_EQ(2, Current(m_Runtime.GetFormatTable()));
    EXPECT_EQ((std::vector<std::pair<std::uint16_t, std::uint16_t>>{{7, 2}}), stored);
    // Only a missing conversion, here 3, makes the function fail.
    EXPECT_FALSE(
        set(4353, SF::Param::FromValue(9, 3), SF::Param::FromValue(9, 4), 1, Caller::Script, none));
}

// Records the print operations and answers them with answer. Opening and selecting a printer
// always succeed and are not recorded.
class RecordingPrinter final : public Tiller::Print::PrinterAbs
{
public:
    bool OpenDefaultPrinter() override { return true; }
    bool SelectPrinter(const std::string&) override { return true; }
    bool IsPrinting() const override { return false; }
    float GetPrintFontScale() const override { return 1.0f; }
    bool PrintScreen() override { return Record("screen"); }
    bool PrintReport(std::uint16_t id) override { return Record("report " + std::to_string(id)); }
    // The header flag becomes part of the recorded text, so the two ids of the list function can
    // be told apart.
    bool PrintParameterList(bool header, std::int32_t control) override
    {
        return Record(std::string(header ? "list with header " : "list ") +
                      std::to_string(control));
    }
    bool PrintHistory() override { return Record("history"); }
    // The interface returns a reference, so the name has to be a member that outlives the call.
    const std::string& GetPrinterName() const override { return none; }
    const std::string& GetPrinterNameAt(std::uint32_t) const override { return none; }
    std::uint32_t GetPrinterCount() const override { return 0; }
    Tag::ValueFormatter* GetPrinterNameValue() override { return nullptr; }

    Strings calls;
    // What every print operation answers.
    bool answer = true;

private:
    bool Record(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
    const std::string none;
};

TEST_F(DisplayFunctionsTest, EachPrintFunctionReachesItsPrinterOperationAndReturnsItsAnswer)
{
    auto printer = std::make_shared<RecordingPrinter>();
    m_Runtime.SetPrinter(printer);
    // 0x20003 is 131075. A report id has 16 bits, which leaves 3, while the control value of a
    // parameter list keeps the whole number.
    const auto first = SF::Param::FromNumberAndText(0x20003, "");
    const Caller c = Caller::Screen;
    EXPECT_TRUE(SF::PrintoutScreen{&m_Runtime}(788, first, {}, 0xFFFF, c, none));
    EXPECT_TRUE(SF::PrintReport{&m_Runtime}(781, first, {}, 0xFFFF, c, none));
    // The id decides about the header: 801 prints the list with it, 802 without.
    EXPECT_TRUE(SF::PrintParamList{&m_Runtime}(801, first, {}, 0xFFFF, c, none));
    EXPECT_TRUE(SF::PrintParamList{&m_Runtime}(802, first, {}, 0xFFFF, c, none));
    EXPECT_TRUE(SF::PrintHistory{&m_Runtime}(768, first, {}, 0xFFFF, c, none));
    // Leaves no trace in the calls compared below, as the recorder does not note a selection.
    EXPECT_TRUE(SF::SelectPrinter{&m_Runtime}(800, first, {}, 0xFFFF, c, none));
    EXPECT_EQ((Strings{"screen", "report 3", "list with header 131075", "list 131075", "history"}),
              printer->calls);

    // A refused or failed request is the function's failure, so that a PLC's handshake sees it;
    // selecting stays a success.
    printer->answer = false;
    // The screen function is run under its other id, 789, this time.
    EXPECT_FALSE(SF::PrintoutScreen{&m_Runtime}(789, first, {}, 0xFFFF, c, none));
    EXPECT_FALSE(SF::PrintReport{&m_Runtime}(781, first, {}, 0xFFFF, c, none));
    EXPECT_FALSE(SF::PrintParamList{&m_Runtime}(801, first, {}, 0xFFFF, c, none));
    EXPECT_FALSE(SF::PrintParamList{&m_Runtime}(802, first, {}, 0xFFFF, c, none));
    EXPECT_FALSE(SF::PrintHistory{&m_Runtime}(768, first, {}, 0xFFFF, c, none));
    EXPECT_TRUE(SF::SelectPrinter{&m_Runtime}(800, first, {}, 0xFFFF, c, none));

    // Without printing the null printer says so, and the function fails.
    m_Runtime.SetPrinter(std::make_shared<Tiller::Print::PrinterNull>());
    EXPECT_FALSE(SF::PrintHistory{&m_Runtime}(768, first, {}, 0xFFFF, c, none));
    // This is the only message of the whole test, so the refusals by the recording printer above
    // were passed on without a message of their own.
    EXPECT_EQ(Strings{"Printing not supported"}, m_Messages.Texts());
}

} // namespace
