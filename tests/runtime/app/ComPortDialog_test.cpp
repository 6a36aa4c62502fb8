// The serial-port dialog: the port texts, what each slot selects, and what OK writes.
#include <app/ComPortDialog.h>
#include <app/SystemMenu.h>

#include <services/SerialConfiguration.h>

#include <support/FakeRuntime.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>

using Tiller::Utility::SerialConfiguration;
using WndExtras::ComPortDialogModel;

namespace {

// Points the runtime's data directory at a temporary folder, so that a SerialConfiguration made
// from m_Runtime works on the file WriteMapping wrote. The tests therefore write the mapping
// before they construct one.
class ComPortDialogTest : public ::testing::Test
{
protected:
    ComPortDialogTest() { m_Runtime.dataDirectory = m_Dir.Path().string() + "/"; }
    void WriteMapping(const std::string& text) const
    {
        // The unnamed stream is destroyed at the end of this statement, so the file is closed and
        // complete when the method returns.
        std::ofstream(m_Dir.File("HalyardSerialMapping.ini"), std::ios::binary) << text;
    }
    static std::vector<Platform::SerialPortInfo> Ports()
    {
        // Number, device path and descriptive name. Only the last port has a name, and the dialog
        // then shows it in place of the path: "COM101 (usb-X)".
        return {{1, "/dev/ttyS0", ""}, {3, "/dev/ttyS2", ""}, {101, "/dev/ttyUSB0", "usb-X"}};
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::FakeRuntime m_Runtime;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

} // namespace

TEST(ComPortText, NumbersBelow255AndNothingElse)
{
    struct Case
    {
        const char* text;
        int port; // -1: no port
    };
    // The prefix must be in capitals, and text after the number is ignored, so "COM3 (ttyS2)"
    // gives 3. 0 and 255 are refused although both fit the return type, and a number too long for
    // an integer gives no port instead of wrapping.
    for (const Case c : {Case{"COM1", 1}, Case{"COM254", 254}, Case{"COM255", -1},
                         Case{"COM3 (ttyS2)", 3}, Case{"<none>", -1}, Case{"<NONE>", -1},
                         Case{"COM", -1}, Case{"COMx", -1}, Case{"com3", -1}, Case{"COM0", -1},
                         Case{"COM99999999999", -1}, Case{"", -1}, Case{"garbage", -1}}) {
        const std::optional<uint8_t> port = WndExtras::ParseComPortText(c.text);
        // The conditional widens the port to int, so -1 cannot be confused with a real uint8_t
        // value.
        EXPECT_EQ(c.port, port ? *port : -1) << c.text;
    }
}

TEST_F(ComPortDialogTest, SlotsSelectTheirMappedPortOrNone)
{
    WriteMapping("[SerialMapping]\nSlot0=3\nSlot4=7\n");
    SerialConfiguration mapping(m_Runtime);
    ComPortDialogModel model(mapping, Ports(), true);
    EXPECT_EQ((std::vector<std::string>{"COM1 (/dev/ttyS0)", "COM3 (/dev/ttyS2)", "COM101 (usb-X)",
                                        "<none>"}),
              model.Choices());
    EXPECT_EQ("COM3 (/dev/ttyS2)", model.Selection(0));
    EXPECT_EQ("<none>", model.Selection(1));
    // Port 7 is not there today: the slot shows "<none>" but keeps its mapping.
    EXPECT_EQ("<none>", model.Selection(4));
}

TEST_F(ComPortDialogTest, OkWritesOnlyWhatTheOperatorChanged)
{
    // Slot 1 goes from nothing to 101 and slot 2 from 1 to nothing, which reads back as 0. Slots 0
    // and 4 are never chosen and must come through Apply as they were.
    WriteMapping("[SerialMapping]\nSlot0=3\nSlot2=1\nSlot4=7\n");
    {
        SerialConfiguration mapping(m_Runtime);
        ComPortDialogModel model(mapping, Ports(), true);
        EXPECT_TRUE(model.Choose(1, "COM101 (usb-X)"));
        EXPECT_TRUE(model.Choose(2, "<none>"));
        EXPECT_FALSE(model.Choose(8, "COM1"));
        model.Apply(mapping);
    }
    // The first configuration is gone by now, so these values come from the file and not from its
    // memory.
    SerialConfiguration reread(m_Runtime);
    EXPECT_EQ(3, reread.GetPort(0));
    EXPECT_EQ(101, reread.GetPort(1));
    EXPECT_EQ(0, reread.GetPort(2));
    EXPECT_EQ(7, reread.GetPort(4)) << "an absent port keeps its mapping";
}

TEST_F(ComPortDialogTest, AFailedListingChangesNothing)
{
    WriteMapping("[SerialMapping]\nSlot0=3\nSlot5=200\n");
    {
        SerialConfiguration mapping(m_Runtime);
        ComPortDialogModel model(mapping, {}, false);
        EXPECT_EQ(std::vector<std::string>{"<none>"}, model.Choices());
        model.Apply(mapping);
        // Save returns false here, after an Apply that had no change to hand over.
        EXPECT_FALSE(mapping.Save());
    }
    SerialConfiguration reread(m_Runtime);
    EXPECT_EQ(3, reread.GetPort(0));
    EXPECT_EQ(200, reread.GetPort(5));
}

TEST_F(ComPortDialogTest, AnUnreadableMappingIsNeverOverwritten)
{
    // The section header has no closing bracket, so the file cannot be parsed. The operator's
    // choice below must still not replace it, and the unchanged first line shows that it did not.
    WriteMapping("[SerialMapping\nSlot0=3\n");
    {
        SerialConfiguration mapping(m_Runtime);
        ComPortDialogModel model(mapping, Ports(), true);
        model.Choose(0, "COM1 (/dev/ttyS0)");
        model.Apply(mapping);
    }
    std::ifstream in(m_Dir.File("HalyardSerialMapping.ini"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ("[SerialMapping", first);
}

TEST(SystemMenu, ItsTwoCommandsAndNothingElse)
{
    std::vector<std::string> shown;
    WndExtras::SystemMenu menu;
    menu.showComPortDialog = [&] { shown.push_back("ports"); };
    menu.showAboutDialog = [&] { shown.push_back("about"); };
    ASSERT_EQ(3u, WndExtras::SystemMenu::Items().size());
    EXPECT_EQ("Communication...", WndExtras::SystemMenu::Items()[1].text);
    // A known command runs its callback and returns true; 103 and 0xF060 return false and run
    // neither, so the list at the end holds just two entries in call order.
    EXPECT_TRUE(menu.OnCommand(104));
    EXPECT_TRUE(menu.OnCommand(105));
    // The touch-status reset that another program could send has no entry here.
    EXPECT_FALSE(menu.OnCommand(103));
    EXPECT_FALSE(menu.OnCommand(0xF060));
    EXPECT_EQ((std::vector<std::string>{"ports", "about"}), shown);
}
