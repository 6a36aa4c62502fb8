// The About box and the serial-port dialog as the OpenGL renderer draws them in an offscreen
// window: centred, with their frame, title bar, picture and buttons where the layout puts them.
#include "GuiFixture.h"
#include "support/FakeRuntime.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"
#include "support/KitDrawTree.h"
#include "support/TempDir.h"

#include <controls/SystemDialogs.h>

#include <services/SerialConfiguration.h>

#include <kit/GUI.h>

#include <fstream>

using namespace Halyard::Test;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class SystemDialogsGui : public OffscreenGui<SystemDialogsGui, kWidth, kHeight>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        runtime.dataDirectory = dir.Path().string() + "/";
    }
    void TearDown() override
    {
        root.RemoveAllObjects();
        OffscreenGui::TearDown();
    }

    CGUIImageData Draw()
    {
        drawing.gfx->Clear(0xFFFFFFFFu);
        DrawKitTree(root, root.GetAbsRect());
        return drawing.gfx->ReadFrame();
    }
    static uint32_t Rgb(const CGUIImageData& image, float x, float y)
    {
        return image.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 0x00FFFFFFu;
    }

    CGUI root{0, 0, kWidth, kHeight};
    TempDir dir;
    FakeRuntime runtime;
};

TEST_F(SystemDialogsGui, AboutBoxWithItsPicture)
{
    auto* about = new Controls::AboutDialog(&root);
    const CGUIRect box = about->GetAbsRect();
    const CGUIImageData frame = Draw();
    // Outside white, the dialog's grey inside, the sky at the top of the picture and the sea at
    // its bottom.
    EXPECT_TRUE(NearColour(0xFFFFFFu, Rgb(frame, box.GetX1() - 5, box.GetY1() + 20), 8));
    EXPECT_TRUE(NearColour(0xD8D8D8u, Rgb(frame, box.GetX2() - 5, box.GetY2() - 60), 8));
    const CGUIRect picture = about->GetPictureRect();
    const float px = box.GetX1() + picture.GetX1();
    const float py = box.GetY1() + picture.GetY1();
    EXPECT_TRUE(NearColour(0x8CB4E0u, Rgb(frame, px + 5, py + 5), 8));
    EXPECT_TRUE(NearColour(0x1E3C78u, Rgb(frame, px + 5, py + picture.GetHeight() - 3), 8));
    ExpectGoldenImage(frame, CONTROLS_GOLDEN_DIR, "about_box");
}

TEST_F(SystemDialogsGui, SerialPortDialogWithItsRows)
{
    std::ofstream(dir.File("HalyardSerialMapping.ini")) << "[SerialMapping]\nSlot0=3\nSlot1=101\n";
    auto* dialog = new Controls::ComPortDialog(
        &root, std::make_unique<Tiller::Utility::SerialConfiguration>(runtime),
        {{1, "/dev/ttyS0", ""},
         {3, "/dev/ttyS2", ""},
         {101, "/dev/ttyUSB0", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}},
        true, {});
    const CGUIRect box = dialog->GetAbsRect();
    const CGUIImageData frame = Draw();
    // The dark title bar over the grey body; the OK button's face below the rows.
    EXPECT_TRUE(NearColour(0x203050u, Rgb(frame, box.GetX2() - 5, box.GetY1() + 5), 8));
    EXPECT_TRUE(NearColour(0xD8D8D8u, Rgb(frame, box.GetX2() - 5, box.GetY1() + 60), 8));
    const CGUIRect ok = dialog->GetOkButton()->GetAbsRect();
    EXPECT_NE(Rgb(frame, ok.GetX1() + 3, ok.GetY1() + 3), 0xD8D8D8u);
    ExpectGoldenImage(frame, CONTROLS_GOLDEN_DIR, "serial_port_dialog");
}

} // namespace
