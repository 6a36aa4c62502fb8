// The slider drawn by the OpenGL renderer in an offscreen window when the project gives its knob
// no look: a groove along the track and a raised knob on it in the system colours, the knob
// sunken while it is held and moved with the value; a knob with a look of its own is drawn by
// that look alone.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/GoldenImage.h"

#include <controls/BorderElement.h>
#include <controls/HalfSecondTicker.h>
#include <controls/Slider.h>

#include <tags/ValueFormatter.h>

#include <kit/GUI.h>
#include <kit/GUIEvent.h>

// The suite's leak setting for the GL driver is in Controls_gui_test.cpp.

namespace Halyard::Test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 120;
constexpr uint32_t White = 0xFFFFFFu;
constexpr uint32_t Face = 0xC0C0C0u;   // the knob's face
constexpr uint32_t Shadow = 0x808080u; // the groove, and the held knob's face

// The slider covers (40, 40)-(300, 80) with a knob 20 long: the knob's middle is 10 pixels past
// the travel's start, the groove runs through y = 60.
constexpr int Left = 40, Right = 300, Top = 40, Bottom = 80, Middle = 60, Knob = 20;

class SliderGui : public OffscreenGui<SliderGui, kWidth, kHeight, ControlTest>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        if (HasFatalFailure())
            return;
        root = std::make_unique<CGUI>(0, 0, kWidth, kHeight);
        Tag::ValueManager::Instance()->SetValue(FirstTag, Tag::Value::Create<int16_t>(0));
    }
    void TearDown() override
    {
        root.reset();
        Controls::HalfSecondTicker::Shared().Clear();
        OffscreenGui::TearDown();
    }
    Controls::Slider* Make()
    {
        auto head = Controls::ItemHead::FromRect(Left, Top, Right, Bottom, 0, 1);
        Controls::SliderSettings settings;
        settings.knobLength = Knob;
        auto binding =
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(TagAt(0)), 0);
        return Controls::CreateSlider(root.get(), &host, head, std::move(binding), settings,
                                      Controls::AppearanceSettings{});
    }
    CGUIImageData Draw()
    {
        gfx->Clear(0xFFFFFFFFu);
        for (size_t i = 0; i < root->GetNumberOfChildren(); ++i) {
            auto* child = dynamic_cast<CGUICompositeObject*>(root->GetChild(i));
            root->GetChild(i)->DoDraw();
            for (size_t k = 0; child != nullptr && k < child->GetNumberOfChildren(); ++k)
                child->GetChild(k)->DoDraw();
        }
        return gfx->ReadFrame();
    }
    static uint32_t Rgb(const CGUIImageData& frame, int x, int y)
    {
        return frame.GetPixel(x, y) & 0xFFFFFFu;
    }
    void Send(EventType_t type, float x, float y)
    {
        root->HandleEvent(CGUIMouseEvent(type, x, y, GUIModifier::LeftButton, 0));
    }

    std::unique_ptr<CGUI> root;
};

TEST_F(SliderGui, WithoutALookTheSliderDrawsAGrooveAndARaisedKnob)
{
    Controls::Slider* slider = Make();
    ASSERT_NE(nullptr, slider);
    EXPECT_FALSE(slider->HasOwnLook());
    const CGUIImageData frame = Draw();

    // The knob at the minimum: a face with lit upper and left edges and dark lower and right ones.
    EXPECT_EQ(Face, Rgb(frame, Left + Knob / 2, Top + 10));
    EXPECT_EQ(White, Rgb(frame, Left + Knob / 2, Top));
    EXPECT_EQ(White, Rgb(frame, Left, Top + 10));
    EXPECT_NE(Face, Rgb(frame, Left + Knob / 2, Bottom - 1));
    EXPECT_NE(White, Rgb(frame, Left + Knob / 2, Bottom - 1));
    // The groove runs through the middle across the rest of the track, and nowhere above it.
    for (int x : {Left + Knob + 10, (Left + Right) / 2, Right - 10})
        EXPECT_EQ(Shadow, Rgb(frame, x, Middle)) << "x " << x;
    EXPECT_EQ(White, Rgb(frame, (Left + Right) / 2, Top + 5));
    EXPECT_EQ(White, Rgb(frame, (Left + Right) / 2, Bottom - 5));
    // Nothing outside the control.
    EXPECT_EQ(White, Rgb(frame, Left - 3, Middle));
    EXPECT_EQ(White, Rgb(frame, Right + 3, Middle));
    ExpectGoldenImage(frame, CONTROLS_GOLDEN_DIR, "slider_default");
}

TEST_F(SliderGui, TheDefaultKnobFollowsTheValueAndIsSunkenWhileHeld)
{
    Controls::Slider* slider = Make();
    ASSERT_NE(nullptr, slider);
    TagAt(0)->Set(int16_t{100});
    slider->OnValueChanged(TagAt(0)->GetData());
    CGUIImageData frame = Draw();
    EXPECT_EQ(Face, Rgb(frame, Right - Knob / 2, Top + 10));
    EXPECT_EQ(Shadow, Rgb(frame, Left + Knob / 2, Middle)) << "the groove shows where the knob was";

    Send(ET_LBUTTONDOWN, Right - Knob / 2, Middle);
    ASSERT_TRUE(slider->GetKnob().IsEditTarget());
    frame = Draw();
    EXPECT_EQ(Shadow, Rgb(frame, Right - Knob / 2, Top + 10)) << "a held knob looks pressed";
    ExpectGoldenImage(frame, CONTROLS_GOLDEN_DIR, "slider_held");
    Send(ET_LBUTTONUP, Right - Knob / 2, Middle);
    frame = Draw();
    EXPECT_EQ(Face, Rgb(frame, Right - Knob / 2, Top + 10));
}

TEST_F(SliderGui, AKnobWithALookOfItsOwnGetsNoDefaultLook)
{
    Controls::Slider* slider = Make();
    ASSERT_NE(nullptr, slider);
    Controls::Button& knob = slider->GetKnob();
    knob.SetStateSize(1);
    knob.AddStateElement(
        std::make_unique<Controls::BorderElement>(&knob, nullptr, 0xFF2080D0u, 0, false));
    knob.SelectState(0);
    EXPECT_TRUE(slider->HasOwnLook());
    const CGUIImageData frame = Draw();
    EXPECT_EQ(0x2080D0u, Rgb(frame, Left + Knob / 2, Middle));
    EXPECT_EQ(White, Rgb(frame, (Left + Right) / 2, Middle)) << "no groove under a project's look";
}

} // namespace
} // namespace Halyard::Test
