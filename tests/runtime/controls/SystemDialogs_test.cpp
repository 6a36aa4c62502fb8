// The serial-port dialog and the About box over the kit root: what they show, what their buttons
// do to the mapping file, and that each is one modal pop-up at a time.
#include "ButtonFixture.h"
#include "support/FakeRuntime.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <controls/SystemDialogs.h>

#include <services/SerialConfiguration.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Halyard::Test {
namespace {

using Strings = std::vector<std::string>;

class SystemDialogTest : public ButtonTest
{
protected:
    SystemDialogTest() { runtime.dataDirectory = dir.Path().string() + "/"; }
    void TearDown() override
    {
        // A dialog left open goes with the root's children.
        ButtonTest::TearDown();
        CGUICommandHandler::Instance().Open();
    }

    std::string MappingPath() const { return dir.File("HalyardSerialMapping.ini"); }
    void WriteMapping(const std::string& text) const
    {
        std::ofstream(MappingPath(), std::ios::binary) << text;
    }
    std::string ReadMapping() const
    {
        std::ostringstream text;
        text << std::ifstream(MappingPath(), std::ios::binary).rdbuf();
        return text.str();
    }
    std::vector<int> MappedPorts() const
    {
        Tiller::Utility::SerialConfiguration mapping(runtime);
        std::vector<int> ports;
        for (unsigned slot = 0; slot < 8; ++slot)
            ports.push_back(mapping.GetPort(slot));
        return ports;
    }
    static size_t RunCommands() { return CGUICommandHandler::Instance().Execute(); }

    // COM1 and COM3 are there today; the lister fails when `listed` is cleared.
    Controls::ComPortDialog* OpenComPorts(bool listed = true)
    {
        Controls::ComPortDialog::Labels labels;
        labels[0] = "PLC line";
        Controls::OpenComPortDialog(&runtime, labels,
                                    [listed](std::vector<Platform::SerialPortInfo>& ports) {
                                        ports = {{1, "/dev/ttyS0", ""}, {3, "/dev/ttyS2", ""}};
                                        return listed;
                                    });
        RunCommands();
        return Controls::GetOpenComPortDialog();
    }
    static void Press(Controls::Button* button)
    {
        ASSERT_NE(button, nullptr);
        button->RunAction(true);
    }

    TempDir dir;
    FakeRuntime runtime;
    SystemMessageRecorder messages;
};

TEST_F(SystemDialogTest, SerialPortDialogShowsEachSlotsPortAndWritesOnlyTheChangedOnesOnOk)
{
    // Slot 5's COM9 is not there today: it stays mapped all the same.
    WriteMapping("[SerialMapping]\nSlot0=3\nSlot5=9\n");
    Controls::ComPortDialog* dialog = OpenComPorts();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(root.GetInputRoot(), dialog) << "the dialog is modal";
    EXPECT_EQ(dialog->GetParent(), &root);
    EXPECT_EQ(dialog->GetModel().Choices(),
              (Strings{"COM1 (/dev/ttyS0)", "COM3 (/dev/ttyS2)", "<none>"}));
    EXPECT_EQ(dialog->GetShownLabel(0), "PLC line");
    EXPECT_EQ(dialog->GetShownLabel(1), "Communication 2");
    EXPECT_EQ(dialog->GetShownChoice(0), "COM3 (/dev/ttyS2)");
    for (const unsigned slot : {1u, 5u, 7u})
        EXPECT_EQ(dialog->GetShownChoice(slot), "<none>") << slot;

    // The arrows step through the choices and wrap around at both ends.
    Press(dialog->GetStepButton(1, true));
    EXPECT_EQ(dialog->GetShownChoice(1), "COM1 (/dev/ttyS0)");
    Press(dialog->GetStepButton(2, false));
    EXPECT_EQ(dialog->GetShownChoice(2), "COM3 (/dev/ttyS2)");
    Press(dialog->GetStepButton(0, true));
    EXPECT_EQ(dialog->GetShownChoice(0), "<none>");
    // Slot 3 goes round once and back: unchanged, so nothing is written for it.
    for (int i = 0; i < 3; ++i)
        Press(dialog->GetStepButton(3, true));
    EXPECT_EQ(dialog->GetShownChoice(3), "<none>");

    Press(dialog->GetOkButton());
    EXPECT_EQ(MappedPorts(), (std::vector<int>{0, 1, 3, 0, 0, 9, 0, 0}));
    RunCommands();
    EXPECT_EQ(Controls::GetOpenComPortDialog(), nullptr);
    EXPECT_EQ(root.GetNumberOfChildren(), 0u);
    EXPECT_EQ(root.GetInputRoot(), &root);
}

TEST_F(SystemDialogTest, CancelAndAFailedListingLeaveTheMappingAsItWas)
{
    const std::string stored = "[SerialMapping]\nSlot0=3\nSlot2=101\n";
    WriteMapping(stored);
    Controls::ComPortDialog* dialog = OpenComPorts();
    ASSERT_NE(dialog, nullptr);
    Press(dialog->GetStepButton(0, true));
    Press(dialog->GetCancelButton());
    RunCommands();
    EXPECT_EQ(Controls::GetOpenComPortDialog(), nullptr);
    EXPECT_EQ(ReadMapping(), stored);

    // No port can be listed: every slot shows "<none>", and OK keeps what was mapped.
    dialog = OpenComPorts(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetModel().Choices(), Strings{"<none>"});
    EXPECT_EQ(dialog->GetShownChoice(0), "<none>");
    Press(dialog->GetOkButton());
    RunCommands();
    EXPECT_EQ(MappedPorts(), (std::vector<int>{3, 0, 101, 0, 0, 0, 0, 0}));
}

TEST_F(SystemDialogTest, AMappingThatCannotBeReadIsNeverOverwritten)
{
    // A folder where the file belongs: the load fails, the dialog opens with every slot free,
    // and OK after a change writes nothing over it.
    std::filesystem::create_directory(MappingPath());
    Controls::ComPortDialog* dialog = OpenComPorts();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetShownChoice(0), "<none>");
    Press(dialog->GetStepButton(0, true));
    Press(dialog->GetOkButton());
    RunCommands();
    EXPECT_EQ(Controls::GetOpenComPortDialog(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(MappingPath()));
    EXPECT_EQ(messages.Texts(), Strings{"Failed to load serial configuration"});
}

TEST_F(SystemDialogTest, EachDialogOpensOnceAndStaysInFront)
{
    OpenComPorts();
    Controls::OpenAboutDialog();
    RunCommands();
    Controls::AboutDialog* about = Controls::GetOpenAboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(root.GetInputRoot(), about);
    EXPECT_EQ(root.GetNumberOfChildren(), 2u);

    // Asked again, the serial-port dialog comes to the front instead of a second one.
    Controls::ComPortDialog* ports = OpenComPorts();
    EXPECT_EQ(root.GetNumberOfChildren(), 2u);
    EXPECT_EQ(root.GetInputRoot(), ports);
    EXPECT_EQ(root.GetChild(1), ports);

    EXPECT_EQ(about->GetLines(), (Strings{"10.4.0 (29090) ", Controls::AboutDialog::NoticeText,
                                          "Corvin Runtime System"}));
    EXPECT_EQ(about->GetRelXPos(), (800 - 420) / 2);
    Press(about->GetOkButton());
    RunCommands();
    EXPECT_EQ(Controls::GetOpenAboutDialog(), nullptr);
    EXPECT_EQ(root.GetInputRoot(), ports);
}

TEST_F(SystemDialogTest, ASmallDisplayGetsADialogThatFitsIt)
{
    auto* small = new CGUICompositeObject(&root, 0, 0, 320, 240);
    auto* dialog = new Controls::ComPortDialog(
        small, std::make_unique<Tiller::Utility::SerialConfiguration>(runtime), {}, true, {});
    EXPECT_LE(dialog->GetWidth(), 320);
    EXPECT_LE(dialog->GetHeight(), 240);
    EXPECT_GE(dialog->GetRelYPos(), 0);
    EXPECT_LE(dialog->GetOkButton()->GetAbsRect().GetY2(), dialog->GetAbsRect().GetY2());
    EXPECT_LE(dialog->GetStepButton(7, true)->GetAbsRect().GetY2(),
              dialog->GetOkButton()->GetAbsRect().GetY1());
}

} // namespace
} // namespace Halyard::Test
