// The clock functions: one part of the local clock at a time through the platform's clock setter,
// and the PLC clock through the control/status service.
#include "RuntimeFunctionsFixture.h"

#include <sf/ClockFunctions.h>

#include <support/FakeControlStatusService.h>

#include <platform/SystemTime.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

// The fixture's clock, setter and message list stand in for the system: SetPart goes in through
// the function, Now reads the resulting local time back.
class ClockFunctionsTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    bool SetPart(std::uint16_t id, std::uint32_t number)
    {
        SF::SpecialFunctions::Completion none;
        // The ids 144 to 149 map to the parts 0 to 5 by subtraction, so the order of the Part
        // enumerators must follow the order of the ids.
        const SF::SetDateTimePart setter{static_cast<SF::SetDateTimePart::Part>(id - 144)};
        return setter(id, SF::Param::FromNumberAndText(number, ""), {}, 0, Caller::Script, none);
    }
    static std::string Now()
    {
        const Platform::CivilTime t = Platform::LocalNow();
        char text[32];
        // The whole date and time is compared as one string, which also shows that setting one
        // part left the others alone. The text takes 19 characters and its terminator, well within
        // the buffer.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        return text;
    }
};

TEST_F(ClockFunctionsTest, EachSetterChangesItsPartWithinItsRange)
{
    struct Case
    {
        std::uint16_t id;
        std::uint32_t number;
        bool result;
        const char* after; // the clock starts at 2024-05-03 10:00:00 each time
    };
    // The rows sit at the edges of the ranges, such as 12 and 13 for the month. The last number is
    // 65543, which would become a valid 7 if it were cut to 16 bits; it must be refused as a
    // whole.
    const Case cases[] = {
        {144, 2031, true, "2031-05-03 10:00:00"},         {144, 1969, false, "2024-05-03 10:00:00"},
        {145, 12, true, "2024-12-03 10:00:00"},           {145, 13, false, "2024-05-03 10:00:00"},
        {145, 0, false, "2024-05-03 10:00:00"},           {146, 31, true, "2024-05-31 10:00:00"},
        {146, 32, false, "2024-05-03 10:00:00"},          {147, 23, true, "2024-05-03 23:00:00"},
        {147, 24, false, "2024-05-03 10:00:00"},          {148, 59, true, "2024-05-03 10:59:00"},
        {148, 60, false, "2024-05-03 10:00:00"},          {149, 7, true, "2024-05-03 10:00:07"},
        {149, 0x10000 + 7, false, "2024-05-03 10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " with " + std::to_string(c.number));
        // Without this reset a changed year or month would carry over into the next row's expected
        // text.
        m_Clock.SetRealtimeNs(StartSeconds * 1'000'000'000);
        // The setter's list grows over all rows, so the count is taken before each call. A value
        // out of range must not reach the setter at all.
        const std::size_t requests = m_Setter.requests.size();
        EXPECT_EQ(c.result, SetPart(c.id, c.number));
        EXPECT_EQ(c.after, Now());
        EXPECT_EQ(requests + (c.result ? 1 : 0), m_Setter.requests.size());
    }
    // A value out of range fails silently, unlike a clock that refuses the change.
    EXPECT_EQ(Strings{}, m_Messages.Texts());

    // A day the month lacks: 31 in April.
    m_Clock.SetRealtimeNs(StartSeconds * 1'000'000'000);
    EXPECT_TRUE(SetPart(145, 4));
    // 31 passes the general range for days but not April's 30, so the date stays at the 3rd.
    EXPECT_FALSE(SetPart(146, 31));
    EXPECT_EQ("2024-04-03 10:00:00", Now());
}

TEST_F(ClockFunctionsTest, ARefusedClockGivesAMessageAndFalse)
{
    m_Setter.refuse = true;
    for (std::uint16_t id = 144; id <= 149; ++id) {
        // 2030 for the year and 1 for the other parts are in range, so the failures come from the
        // refusing setter.
        EXPECT_FALSE(SetPart(id, id == 144 ? 2030 : 1)) << id;
    }
    EXPECT_EQ("2024-05-03 10:00:00", Now());
    const std::vector<Halyard::Test::RaisedMessage> messages = m_Messages.All();
    // One message for each of the six ids; the assertion stops the test before messages[0] is read
    // from an empty list.
    ASSERT_EQ(6u, messages.size());
    EXPECT_EQ(1, messages[0].number);
    EXPECT_EQ("Unable to set the local clock (Operation not permitted)", messages[0].text);
}

TEST_F(ClockFunctionsTest, APlcClockThatFailsNamesItsCommunication)
{
    m_Runtime.SetControlStatusService(std::make_shared<Halyard::Test::FakeControlStatusService>());
    SF::SpecialFunctions::Completion none;
    // 0x103 is 259, and its low byte 3 is the communication number that the message names.
    EXPECT_FALSE((SF::ReadPLCDateTime{&m_Runtime})(150, SF::Param::FromValue(9, 0x103), {}, 0xFFFF,
                                                   Caller::Screen, none));
    EXPECT_FALSE((SF::WritePLCDateTime{&m_Runtime})(151, SF::Param::FromValue(9, 3), {}, 0xFFFF,
                                                    Caller::Screen, none));
    // Without a runtime there is no service to ask, yet the failure is reported with the same text
    // as a failed read.
    EXPECT_FALSE((SF::ReadPLCDateTime{nullptr})(150, SF::Param::FromValue(9, 1), {}, 0xFFFF,
                                                Caller::Screen, none))
        << "no service";
    EXPECT_EQ((Strings{"Unable to read DateTime from PLC with communication number 3 or setting "
                       "the local clock failed",
                       "Unable to write local DateTime to PLC with communication number 3",
                       "Unable to read DateTime from PLC with communication number 1 or setting "
                       "the local clock failed"}),
              m_Messages.Texts());
}

} // namespace
