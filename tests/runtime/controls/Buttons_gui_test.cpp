// A button's pressed and released looks drawn by the OpenGL renderer in an offscreen window: the
// kit-style frame and a plain frame, each with a text state, pressed through the kit's events.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"

#include <controls/BorderElement.h>
#include <controls/Button.h>
#include <controls/HalfSecondTicker.h>
#include <controls/TextElement.h>

#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <kit/GUI.h>
#include <kit/GUIEvent.h>
#include <kit/GUIResourceManager.h>

#include <runner/DefaultResources.h>

// The suite's leak setting for the GL driver is in Controls_gui_test.cpp.

namespace Halyard::Test {
namespace {

// Wide enough for both layouts below: the two framed buttons end at x = 220 and the last of the
// seven small ones at 224.
constexpr int kWidth = 240;
constexpr int kHeight = 120;

class ButtonsGui : public OffscreenGui<ButtonsGui, kWidth, kHeight, ControlTest>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before going on without a window.
        if (HasFatalFailure())
            return;
        root = std::make_unique<CGUI>(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        // The root takes its buttons with it while the tags and the graphics they use still exist;
        // the base TearDown comes last.
        root.reset();
        Controls::HalfSecondTicker::Shared().Clear();
        OffscreenGui::TearDown();
    }

    // The root owns the button; the returned pointer is only for looking at it and is valid until
    // the root is reset.
    Controls::Button* AddButton(int16_t x1, uint8_t appearance, const std::string& text)
    {
        Controls::ItemHead head = Controls::ItemHead::FromRect(x1, 30, x1 + 90, 90, appearance, 0);
        head.itemType = 1000;
        auto* button = new Controls::Button(
            root.get(), &host, head,
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(TagAt(0)), 0));
        // Two elements make up one state, here the border and the text added below, and
        // SelectState(0) picks that pair.
        button->SetStateSize(2);
        button->AddStateElement(std::make_unique<Controls::BorderElement>(
            button, button->GetAppearanceElement(), 0xFFB0D0F0u, 0, false));
        Controls::TextFormatRecord format;
        format.fontId = font;
        format.alignment = 1 | 4;
        auto element =
            std::make_unique<Controls::TextElement>(button, button->GetAppearanceElement(), format);
        element->SetText(text);
        button->AddStateElement(std::move(element));
        button->SelectState(0);
        return button;
    }
    void DrawScreen()
    {
        // Each picture starts from plain white, so nothing of the previous look can remain in the
        // next comparison.
        gfx->Clear(0xFFFFFFFFu);
        for (size_t i = 0; i < root->GetNumberOfChildren(); ++i)
            root->GetChild(i)->DoDraw();
    }
    void Send(EventType_t type, float x, float y)
    {
        // The time stamp is a constant 0, as plain presses and releases are all that is sent here.
        root->HandleEvent(CGUIMouseEvent(type, x, y, GUIModifier::LeftButton, 0));
    }

    std::unique_ptr<CGUI> root;
};

TEST_F(ButtonsGui, PressedAndReleasedLooks)
{
    Controls::Button* kit = AddButton(20, 0, "Start");
    Controls::Button* plain = AddButton(130, 1, "Stop");

    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "buttons_released");

    // Inside the first button, which covers x 20 to 110 and y 30 to 90; the second starts at 130.
    Send(ET_LBUTTONDOWN, 60, 60);
    EXPECT_TRUE(kit->HasPressedLook());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "buttons_kit_pressed");
    // Released before the other button is pressed, so each golden image shows just one pressed
    // look.
    Send(ET_LBUTTONUP, 60, 60);

    Send(ET_LBUTTONDOWN, 170, 60);
    EXPECT_TRUE(plain->HasPressedLook());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "buttons_plain_pressed");
    Send(ET_LBUTTONUP, 170, 60);

    EXPECT_FALSE(kit->HasPressedLook());
    EXPECT_FALSE(plain->HasPressedLook());
    DrawScreen();
    // Compared with the same image as at the start: after both presses nothing of the pressed
    // looks may be left.
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "buttons_released");
}

// The graph menu's buttons (system images 14 to 20) in a project without those images: each
// shows the default pack's picture, a light face with a dark symbol, and takes a tap.
TEST_F(ButtonsGui, GraphMenuButtonsWithoutProjectImagesShowThePacksPicturesAndTakeTaps)
{
    // Counts into a variable of the test through a reference, so the action must not outlive that
    // variable.
    struct Counter final : Controls::ItemAction
    {
        explicit Counter(int& count) : m_Count(count) {}
        void Execute() override { ++m_Count; }
        int& m_Count;
    };
    DefaultKitResources resources;
    constexpr int side = 28;
    int taps[7] = {};
    std::vector<Controls::Button*> buttons;
    for (uint32_t n = 14; n <= 20; ++n) {
        // Each button is 28 wide with a gap of 4: image 14 starts at x = 4, image 15 at 36 and
        // image 20 at 196.
        const auto x = static_cast<int16_t>(4 + (n - 14) * (side + 4));
        Controls::ImageButtonSpec spec;
        spec.firstImage = n;
        spec.flag = true;
        // The button is created with the root as its parent, so release() gives up the pointer
        // without deleting the button.
        buttons.push_back(Controls::CreateImageButton(
                              root.get(), nullptr,
                              Controls::ItemHead::FromRect(x, 40, x + side, 40 + side, 5, 0),
                              std::make_unique<Counter>(taps[n - 14]), spec)
                              .release());
    }
    DrawScreen();
    const CGUIImageData frame = gfx->ReadFrame();
    for (uint32_t n = 14; n <= 20; ++n) {
        const int x = 4 + static_cast<int>(n - 14) * (side + 4);
        int dark = 0, light = 0;
        // Leaves out the outermost pixel on each side, so 26 x 26 = 676 pixels are judged for each
        // button.
        for (int y = 41; y < 40 + side - 1; ++y)
            for (int px = x + 1; px < x + side - 1; ++px) {
                const uint32_t pixel = frame.GetPixel(px, y);
                // Green alone serves as the brightness. Values from 0x60 to 0xB0 count as neither
                // dark nor light, which leaves room for smoothed edges.
                const int green = pixel >> 8 & 0xFF;
                dark += green < 0x60 ? 1 : 0;
                light += green > 0xB0 ? 1 : 0;
            }
        EXPECT_GT(dark, 20) << "system image " << n << " shows no symbol";
        // 28 * 28 / 3 is 261, so more than a third of the button's area has to be light.
        EXPECT_GT(light, side * side / 3) << "system image " << n << " shows no face";
    }
    for (int i = 0; i < 7; ++i) {
        // The middle of the button: 18 for the first and 210 for the last, with y = 54 for all.
        const float x = 4.0f + static_cast<float>(i * (side + 4)) + side / 2.0f;
        Send(ET_LBUTTONDOWN, x, 40 + side / 2.0f);
        Send(ET_LBUTTONUP, x, 40 + side / 2.0f);
        // Every button has its own counter, so a tap that reached a neighbour would leave this one
        // at 0.
        EXPECT_EQ(1, taps[i]) << "the button of system image " << 14 + i;
    }
    // The actions refer to taps and the pictures come from resources, both locals of this test,
    // while the root lives on until TearDown. The buttons therefore have to go here.
    root->RemoveAllObjects();
}

} // namespace
} // namespace Halyard::Test
