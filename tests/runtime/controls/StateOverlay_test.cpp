// The overlay of a locked control: where the hatch lines start, the cover's alpha, and the area
// inside the appearance element's frame.
#include "ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <memory>
#include <string>
#include <vector>

using namespace Halyard::Test;
using Controls::ControlBlock;

namespace {

// An appearance element with a frame of the given width that draws nothing.
class FrameElement final : public Controls::Element
{
public:
    FrameElement(Controls::ControlBase* owner, float width)
        : Element(owner, nullptr, AppearanceKind), m_Width(width)
    {}
    bool Draw() override { return false; }
    float GetFrameWidth() const override { return m_Width; }

private:
    float m_Width;
};

class StateOverlayTest : public ControlTest
{
protected:
    // A control whose only rule is in force from the start.
    std::unique_ptr<Controls::ObjectControl> Locked(const CGUIRect& rect, uint8_t kind,
                                                    uint32_t colour, float frame = 0)
    {
        auto control =
            std::make_unique<Controls::ObjectControl>(nullptr, &host, rect, false, false, false);
        if (frame > 0)
            control->SetAppearanceElement(std::make_unique<FrameElement>(control.get(), frame));
        ControlBlock block;
        block.ruleCount = 1;
        block.ruleTags[0] = IdOf(0);
        block.ruleKinds[0] = kind;
        block.ruleParameters[0] = colour;
        control->InitFromItem(false, block, {});
        graphics.adaptor->calls.clear();
        return control;
    }

    ScopedRecordingGraphics graphics;
};

TEST_F(StateOverlayTest, HatchStartsEverySixPixelsFromOneHeightLeftOfTheArea)
{
    struct Case
    {
        CGUIRect rect;
        float frame;
        const char* expected; // segment count and the first segment
    };
    const Case cases[] = {
        // 60 x 30: starts at -30, -24, ..., 54: 15 starts, 30 segments.
        {CGUIRect(0, 0, 60, 30), 0, "LineSegments 60 -30,0,0,30 ff00ff00 w1"},
        // A fractional height is cut to whole pixels before the starts are placed.
        {CGUIRect(0, 0, 60, 30.5f), 0, "LineSegments 60 -30,0,0,30.5 ff00ff00 w1"},
        // An odd height moves the second line of each pair by one pixel.
        {CGUIRect(10, 20, 40, 27), 0, "LineSegments 28 3,20,10,27 ff00ff00 w1"},
        // Inside a 5-pixel frame: the area is 50 x 20 at (15, 25).
        {CGUIRect(10, 20, 70, 50), 5, "LineSegments 48 -5,25,15,45 ff00ff00 w1"},
    };
    for (const Case& c : cases) {
        auto control = Locked(c.rect, Controls::ControlBase::RuleHatch, 0xFF00FF00u, c.frame);
        control->DrawFixedElements();
        EXPECT_EQ(std::vector<std::string>{c.expected}, graphics.adaptor->Matching("Line"))
            << c.expected;
    }
}

TEST_F(StateOverlayTest, CoverFillsTheAreaAtAlpha192)
{
    auto control = Locked(CGUIRect(0, 0, 40, 20), Controls::ControlBase::RuleCover, 0xFF123456u, 2);
    control->DrawFixedElements();
    EXPECT_EQ(std::vector<std::string>{"FilledRect 2,2,38,18 c0123456 w1"},
              graphics.adaptor->calls);
}

TEST_F(StateOverlayTest, AFrameWiderThanHalfTheControlLeavesNothingToDraw)
{
    for (uint8_t kind : {Controls::ControlBase::RuleHatch, Controls::ControlBase::RuleCover}) {
        auto control = Locked(CGUIRect(0, 0, 40, 10), kind, 0xFF00FF00u, 6);
        control->DrawFixedElements();
        EXPECT_TRUE(graphics.adaptor->calls.empty()) << int{kind};
    }
}

} // namespace
