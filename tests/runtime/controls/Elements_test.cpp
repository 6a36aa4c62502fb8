// Elements through the recording adaptor: blinking on the shared ticker, pressed dimming, colour
// rules, the appearance kinds, and the rectangle helpers.
#include "ControlFixture.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/AppearanceElement.h>
#include <controls/BorderElement.h>
#include <controls/HalfSecondTicker.h>
#include <controls/TextElement.h>

#include <kit/GUITimer.h>

using namespace Halyard::Test;
using Controls::TextFormatRecord;

namespace {

class ElementTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The ticker is shared by the process; a control or a blink phase left from another test
        // would change which colours are drawn first.
        Controls::HalfSecondTicker::Shared().Clear();
    }
    void TearDown() override
    {
        Controls::HalfSecondTicker::Shared().Clear();
        ControlTest::TearDown();
    }
    // Goes the real way through the kit timer: the manual clock moves by exactly one interval and
    // the timer then finds the ticker due. It has an effect only while the ticker is animating,
    // that is, with a blinking control in it.
    void Tick()
    {
        clock.AdvanceMs(Controls::HalfSecondTicker::IntervalMs);
        CGUITimer::Instance().Process();
    }
    std::vector<std::string> DrawCalls(Controls::ControlBase& control)
    {
        // Emptied first, so the result holds the calls of this one draw. It is returned as a copy
        // and stays valid when the next draw clears the list.
        graphics.adaptor->calls.clear();
        control.Draw();
        return graphics.adaptor->calls;
    }

    ManualClock clock;
    // Declared after the clock it points to, so it is taken out of use before that clock is
    // destroyed.
    ScopedClock useClock{clock};
    ScopedRecordingGraphics graphics;
};

// The colours end in 11, AA and BB, so a recorded call tells which of them was used. NoWordWrap is
// added for all, and callers name only the bits they test.
TextFormatRecord Format(uint16_t flags)
{
    TextFormatRecord format;
    format.textColour = 0xFF000011u;
    format.background = 0xFF0000AAu;
    format.secondBackground = 0xFF0000BBu;
    format.flags = flags | TextFormatRecord::NoWordWrap;
    return format;
}

} // namespace

TEST_F(ElementTest, BlinkBitsAlternateTextAndBackground)
{
    // The expected calls for the two blink phases; off is the phase right after the ticker was
    // cleared.
    struct Case
    {
        uint16_t flags;
        std::vector<std::string> off;
        std::vector<std::string> on;
    };
    const std::string bg = "FilledRect 0,0,40,20 ff0000aa w1";
    // Blinking text is hidden by drawing it in the background colour, ff0000aa. With NoBackground
    // there is no colour to hide it in, so the text is not drawn at all in the second phase. A
    // blinking background changes to its second colour and leaves the text alone.
    const std::vector<Case> cases{
        {0, {bg, "Text '' ff000011"}, {bg, "Text '' ff000011"}},
        {TextFormatRecord::TextBlinks, {bg, "Text '' ff000011"}, {bg, "Text '' ff0000aa"}},
        {TextFormatRecord::BackgroundBlinks,
         {bg, "Text '' ff000011"},
         {"FilledRect 0,0,40,20 ff0000bb w1", "Text '' ff000011"}},
        {TextFormatRecord::TextBlinks | TextFormatRecord::NoBackground, {"Text '' ff000011"}, {}},
    };
    for (const Case& c : cases) {
        Controls::HalfSecondTicker::Shared().Clear();
        Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), false, false,
                                        false);
        control.AddStateElement(
            std::make_unique<Controls::TextElement>(&control, nullptr, Format(c.flags)));
        // Every case with flags has a blink bit, so non-zero flags mean that the control must have
        // joined the ticker when its element was added.
        EXPECT_EQ(c.flags != 0, Controls::HalfSecondTicker::Shared().Contains(&control)) << c.flags;
        EXPECT_EQ(c.off, DrawCalls(control)) << c.flags;
        // A control that does not blink never starts the timer, so the phase has to be moved by
        // hand to show that it makes no difference to the drawing.
        if (c.flags == 0)
            Controls::HalfSecondTicker::Shared().Tick();
        else
            Tick();
        ASSERT_TRUE(Controls::HalfSecondTicker::Shared().GetPhase());
        EXPECT_EQ(c.on, DrawCalls(control)) << c.flags;
    }
}

TEST_F(ElementTest, AStateWithoutBlinkingElementsStopsTheBlinking)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), false, false, false);
    control.AddStateElement(std::make_unique<Controls::BorderElement>(
        &control, nullptr, 0xFF010101u, 0xFF020202u, true));
    // The first border has blinking on and the second has it off, and each is a state of its own.
    // Selecting the second takes the control out of the ticker, which stops animating because no
    // other control is left.
    control.AddStateElement(
        std::make_unique<Controls::BorderElement>(&control, nullptr, 0xFF030303u, 0, false));
    EXPECT_TRUE(Controls::HalfSecondTicker::Shared().Contains(&control));
    control.SelectState(1);
    EXPECT_FALSE(Controls::HalfSecondTicker::Shared().Contains(&control));
    EXPECT_FALSE(Controls::HalfSecondTicker::Shared().IsAnimating());
}

TEST_F(ElementTest, AControlDestroyedWhileBlinking)
{
    CGUICompositeObject screen(nullptr, CGUIRect(0, 0, 100, 100));
    auto* control =
        new Controls::ObjectControl(&screen, &host, CGUIRect(0, 0, 40, 20), false, false, false);
    control->AddStateElement(std::make_unique<Controls::BorderElement>(
        control, nullptr, 0xFF010101u, 0xFF020202u, true));
    // A second blinking control keeps the ticker running after the first is gone, so the later
    // ticks really walk its list.
    auto* other =
        new Controls::ObjectControl(&screen, &host, CGUIRect(0, 0, 40, 20), false, false, false);
    other->AddStateElement(
        std::make_unique<Controls::BorderElement>(other, nullptr, 0xFF010101u, 0xFF020202u, true));
    Tick();
    // Destroyed between two ticks. The ticker must let go of it, or the next tick would call a
    // dead object; one control remains in the count.
    delete control;
    Tick();
    Tick();
    EXPECT_EQ(1u, Controls::HalfSecondTicker::Shared().GetCount());
    screen.RemoveAllObjects(); // the screen's release takes the other one out
    Tick();
    EXPECT_EQ(0u, Controls::HalfSecondTicker::Shared().GetCount());
}

TEST_F(ElementTest, APressedControlWithoutFrameDimsItsElements)
{
    // The frame goes from 2 wide to none when pressed, which leaves the control no frame to show
    // the press with.
    Controls::AppearanceSettings settings;
    settings.frameWidth = 2;
    settings.pressedFrameWidth = 0;
    settings.frameColour = 0xFF101010u;
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), true, true, false);
    control.SetAppearanceElement(Controls::CreateAppearanceElement(&control, settings, 1, false));
    control.AddStateElement(std::make_unique<Controls::BorderElement>(
        &control, control.GetAppearanceElement(), 0xFF445566u, 0, false));
    // Released, the frame of 2 insets the element on all sides: 40 by 20 becomes 2,2 to 38,18, and
    // the frame is drawn after it.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 2,2,38,18 ff445566 w1",
                                        "Rect 0,0,40,20 ff101010 w2"}),
              DrawCalls(control));
    control.SetArmed2(true); // a long press held
    // Pressed without a frame, the element fills the whole control and its alpha falls from ff to
    // a0. The dimming is meant for this draw alone, so the element's own alpha must be back at 255
    // afterwards.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 0,0,40,20 a0445566 w1"}), DrawCalls(control));
    EXPECT_EQ(255, control.GetElement(0)->GetAlpha()) << "restored after the draw";
}

TEST_F(ElementTest, AColourRuleOverridesBackgroundsAndBorders)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), false, false, false);
    // Two elements make up one state here, so the border and the text are drawn together and one
    // rule has to colour both.
    control.SetStateSize(2);
    control.AddStateElement(
        std::make_unique<Controls::BorderElement>(&control, nullptr, 0xFF445566u, 0, false));
    control.AddStateElement(std::make_unique<Controls::TextElement>(
        &control, nullptr, Format(TextFormatRecord::BackgroundBlinks)));
    Controls::ControlBlock block;
    block.ruleCount = 1;
    block.ruleTags[0] = IdOf(0);
    block.ruleKinds[0] = Controls::ControlBase::RuleColour;
    block.ruleParameters[0] = 0xFF00FF00u;
    // SetUp left the tag at 0, the value at which a rule is in force, so the colour applies
    // straight from here without a change being delivered.
    control.InitFromItem(false, block, {});
    Tick();
    // After the tick the text's background would be its second colour, ff0000bb. The rule replaces
    // that as well as the border's own colour, while the text keeps ff000011.
    EXPECT_EQ((std::vector<std::string>{"FilledRect 0,0,40,20 ff00ff00 w1",
                                        "FilledRect 0,0,40,20 ff00ff00 w1", "Text '' ff000011"}),
              DrawCalls(control));
}

TEST_F(ElementTest, AppearanceKindsPressedAndReleased)
{
    Controls::AppearanceSettings settings;
    settings.frameColour = 0xFF111111u;
    settings.pressedFrameColour = 0xFF222222u;
    settings.highlightColour = 0x80333333u;
    settings.frameWidth = 1;
    settings.pressedFrameWidth = 3;
    settings.highlightWidth = 4;
    // Unlike any width in the settings, so the cases show where a frame gets its width: the
    // bevelled kinds take it from the graphics adaptor.
    graphics.adaptor->frameThickness = 5;
    struct Case
    {
        uint8_t kind;
        std::string released;
        float releasedWidth;
        std::string pressed;
        float pressedWidth;
    };
    // Kind 0 swaps the bevel state when pressed and kind 3 keeps the same one. Kind 1 uses the
    // widths and colours of the settings, 1 and then 3. Kind 2 is invisible until pressed and then
    // draws the highlight; kind 5 draws nothing, yet still reports the highlight width of 4.
    const std::vector<Case> cases{
        {0, "BevelFrame 0,0,40,20 state 1", 5, "BevelFrame 0,0,40,20 state 0", 5},
        {1, "Rect 0,0,40,20 ff111111 w1", 1, "Rect 0,0,40,20 ff222222 w3", 3},
        {3, "BevelFrame 0,0,40,20 state 2", 5, "BevelFrame 0,0,40,20 state 2", 5},
        {2, "", 0, "FilledRect 0,0,40,20 80333333 w4", 4},
        {5, "", 0, "", 4},
    };
    for (const Case& c : cases) {
        Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), true, false, true);
        control.SetAppearanceElement(
            Controls::CreateAppearanceElement(&control, settings, c.kind, false));
        // A see-through state lets the flat highlight show.
        control.AddStateElement(
            std::make_unique<Controls::BorderElement>(&control, nullptr, 0, 0, false));
        auto* appearance = control.GetAppearanceElement();
        EXPECT_EQ(c.releasedWidth, appearance->GetFrameWidth()) << int(c.kind);
        // The border with both colours 0 draws nothing, so the first call, if there is one,
        // belongs to the appearance; no call counts as an empty text.
        auto released = DrawCalls(control);
        EXPECT_EQ(c.released, released.empty() ? "" : released[0]) << int(c.kind);
        control.SetArmed3(true);
        EXPECT_EQ(c.pressedWidth, appearance->GetFrameWidth()) << int(c.kind);
        auto pressed = DrawCalls(control);
        EXPECT_EQ(c.pressed, pressed.empty() ? "" : pressed[0]) << int(c.kind);
    }
}

TEST_F(ElementTest, GreyRuleDrawsTheGreyedButtonFrame)
{
    Controls::AppearanceSettings settings;
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), true, false, false);
    control.SetAppearanceElement(Controls::CreateAppearanceElement(&control, settings, 0, false));
    Controls::ControlBlock block;
    block.ruleCount = 1;
    block.ruleTags[0] = IdOf(0);
    block.ruleKinds[0] = Controls::ControlBase::RuleGrey;
    // The tag is 0, so the grey rule is in force at once. The same kind draws state 1 when it is
    // released and not greyed. There is no state element, so the frame is the only call.
    control.InitFromItem(false, block, {});
    EXPECT_EQ((std::vector<std::string>{"BevelFrame 0,0,40,20 state 2"}), DrawCalls(control));
}

TEST_F(ElementTest, KitSeparatorsDrawTwoColours)
{
    Controls::AppearanceSettings settings;
    settings.separatorColourA = 0xFF0000A0u;
    settings.separatorColourB = 0x000000B0u;
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), true, false, false);
    auto appearance = Controls::CreateAppearanceElement(&control, settings, 0, false);
    // The element's alpha scales that of the colour: ff becomes 40 in the first line, while the
    // second colour has alpha 0 and stays at 0.
    appearance->SetAlpha(0x40);
    // A separator at 10 takes three lines, at 9, 10 and 11. The first has colour A, the others
    // colour B, and the last one ends at 19, one short of the rest.
    EXPECT_TRUE(appearance->DrawWideSeparator(10, 0, 20));
    EXPECT_EQ((std::vector<std::string>{"Line 9,0,9,20 400000a0 w1", "Line 10,0,10,20 000000b0 w1",
                                        "Line 11,0,11,19 000000b0 w1"}),
              graphics.adaptor->calls);
}

TEST(Rect, ContainsIsHalfOpen)
{
    // Left and top edges belong to the rectangle, right and bottom ones do not, so two rectangles
    // that meet at x = 10 never both claim a point. An empty rectangle therefore does not even
    // contain its own corner.
    const CGUIRect rect(0, 0, 10, 10);
    EXPECT_TRUE(Controls::Rect::Contains(rect, 0, 0));
    EXPECT_TRUE(Controls::Rect::Contains(rect, 9.99f, 9.99f));
    EXPECT_FALSE(Controls::Rect::Contains(rect, 10, 5));
    EXPECT_FALSE(Controls::Rect::Contains(rect, 5, 10));
    EXPECT_FALSE(Controls::Rect::Contains(rect, -0.01f, 5));
    EXPECT_FALSE(Controls::Rect::Contains(CGUIRect(), 0, 0));
    EXPECT_FALSE(Controls::Rect::Contains(CGUIRect(10, 10, 0, 0), 5, 5)) << "inverted";
}

TEST(ObjectRect, SetAndGetThroughTheKitSetters)
{
    CGUIObject object(nullptr, CGUIRect(0, 0, 1, 1));
    Controls::SetObjectRect(object, CGUIRect(5, 6, 25, 16));
    EXPECT_EQ(CGUIRect(5, 6, 25, 16), Controls::GetObjectRect(object));
    // The right and bottom edges lie before the left and top ones, giving sizes of -4 and -5. Both
    // are held at 0 and the position is kept, so the rectangle reads back as 5,6,5,6.
    Controls::SetObjectRect(object, CGUIRect(5, 6, 1, 1));
    EXPECT_EQ(CGUIRect(5, 6, 5, 6), Controls::GetObjectRect(object)) << "negative sizes become 0";
}
