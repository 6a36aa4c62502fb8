/*
 * Checks the text that Plc::TagPlanPrinter makes of a registration plan and where that text goes.
 * The fixture sets up a table with a simple, an array and a structure row, and Plan() fills the
 * shared plan from registrations. Two tests compare Text() with a string spelled out in full. The
 * other two call Print() and look at the debugger recorder and the log, so they depend on whether
 * the log is open, its level and its filter.
 */
#include "PlcFixture.h"

#include <plc/TagPlanPrinter.h>

#include <support/DebuggerRecorder.h>
#include <support/LogCapture.h>

#include <datamodel/Data.h>
#include <logger/Filter.h>
#include <services/LogSetup.h>
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Halyard::Test::DebuggerRecorder;
using Halyard::Test::MakeRow;
using Halyard::Test::MakeStructureRow;
using Halyard::Test::Member;
using Halyard::Test::NumericAddress;
using Halyard::Test::Registration;
using Plc::NoIndex;

// Formats through a stream because the text form of a pointer depends on the platform.
std::string Pointer(const void* p)
{
    std::ostringstream text;
    text << p;
    return text.str();
}

class TagPlanPrinterTest : public ::testing::Test
{
protected:
    TagPlanPrinterTest() : fixture(3)
    {
        // The index is the text id, so the loop starts at 1 and the empty entry 0 is not inserted.
        const char* const texts[] = {"", "Speed", "Levels", "Recipe", "a", "b", "c"};
        for (std::uint32_t id = 1; id < 7; ++id) {
            fixture.runtime.GetTextTable()->Insert(id, texts[id]);
        }
        fixture.addresses = {NumericAddress(1)};
        Plc::ElementDescription both = Member(2, 0);
        // Name ids take four bytes per slot: 5 at byte 0 is slot 0 and 6 at byte 8 is slot 2,
        // hence "slot0:b, slot2:c" in the printout.
        Halyard::Test::PutLe32(both.bytes.data(), 5);
        Halyard::Test::PutLe32(both.bytes.data() + 8, 6);
        Plc::ElementDescription first = Member(1, 0, 3);
        Halyard::Test::PutLe32(first.bytes.data(), 4);
        fixture.rows = {MakeRow(1, {0}, 0x03, 1, 1), MakeRow(2, {0}, 0x03, 1, 2),
                        MakeStructureRow({first, Member(1, NoIndex), both}, {0}, 3)};
    }

    // Closes the log while the capture that names its file still exists, and leaves it closed for
    // the next test.
    ~TagPlanPrinterTest() override { CloseLogOutput(); }

    const Plc::TagRegistrationPlan& Plan()
    {
        Plc::TagRegistrationPlan::Build(fixture.Table(), plan,
                                        {Registration(0, -1, &a), Registration(1, 1, &b),
                                         Registration(1, 0, &c), Registration(2, 0, &d),
                                         Registration(2, 2, &e)});
        return plan;
    }

    Halyard::Test::LogCapture capture;
    Halyard::Test::PlcFixture fixture;
    Plc::TagRegistrationPlan plan;
    DataModel::Data<std::uint16_t> a{0}, b{0}, c{0}, d{0}, e{0};
};

TEST_F(TagPlanPrinterTest, PrintsEveryTagWithItsElements)
{
    const std::string rule(53, '=');
    // Elements come out by index, not in registration order: c (element 0) precedes b (element 1).
    // Structure element 1 has no registration, so its line ends without pData.
    const std::string expected =
        rule + "\nDebug printout showing the tags after deserialization\n" + rule + "\n\n" +
        "Simple tags:\n============\n" + "   Speed: \n" + "   pData=" + Pointer(&a) + "\n" +
        "\nArray tags:\n============\n" + "   Levels: TagCount=2\n" +
        "      element_index=0, pData=" + Pointer(&c) + "\n" +
        "      element_index=1, pData=" + Pointer(&b) + "\n" + "\nStruct tags:\n============\n" +
        "   Recipe: TagCount=3\n" +
        "      a: element_index=0, nestedLevel=1, array_index=3, pData=" + Pointer(&d) + "\n" +
        "      <begin substructure>: element_index=1, nestedLevel=1\n" +
        "      slot0:b, slot2:c: element_index=2, nestedLevel=2, array_index=<invalid>, pData=" +
        Pointer(&e) + "\n" + rule + "\n";
    EXPECT_EQ(Plc::TagPlanPrinter(fixture.Table()).Text(Plan()), expected);
}

TEST_F(TagPlanPrinterTest, AnEmptyPlanPrintsTheFrame)
{
    const std::string rule(53, '=');
    EXPECT_EQ(Plc::TagPlanPrinter(fixture.Table()).Text(plan),
              rule + "\nDebug printout showing the tags after deserialization\n" + rule +
                  "\n\nSimple tags:\n============\n\nArray tags:\n============\n\nStruct "
                  "tags:\n============\n" +
                  rule + "\n");
}

TEST_F(TagPlanPrinterTest, NothingIsPrintedWithLoggingOff)
{
    DebuggerRecorder debugger;
    Plc::TagPlanPrinter(fixture.Table()).Print(Plan());
    // No piece means no write at all, since even an empty text reaches the recorder as one piece
    // of length 0.
    EXPECT_TRUE(debugger.pieces.empty());
}

TEST_F(TagPlanPrinterTest, TheLogGetsItFromLevelThreeOnTheDebuggerAlways)
{
    const struct
    {
        int level;
        const char* whiteList;
        bool logged;
    } cases[] = {
        {2, "", false},
        {3, "", true},
        {3, "Setup", false},
        {3, "DeSer", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.whiteList);
        Halyard::Test::LogCapture::Reset();
        OpenLogOutput(capture.FileName());
        SetLogLevel(c.level);
        SetUpLogFilter(c.whiteList);
        // Whatever the log holds after its set-up is cut off, so the search below sees just the
        // output of Print().
        const std::size_t before = capture.Text().size();
        DebuggerRecorder debugger;
        Plc::TagPlanPrinter printer(fixture.Table());
        printer.Print(Plan());
        const std::string text = Plc::TagPlanPrinter(fixture.Table()).Text(plan);
        EXPECT_EQ(debugger.Joined(), text);
        const std::string logged = capture.Text().substr(before);
        EXPECT_EQ(logged.find("Debug printout showing the tags") != std::string::npos, c.logged)
            << logged;
        if (c.logged) {
            EXPECT_NE(logged.find("[DeSer]"), std::string::npos) << logged;
        }
        // Plan() builds into the shared member, so the next case needs an empty plan again.
        plan = Plc::TagRegistrationPlan();
    }
}

} // namespace
