/*
 * Covers its parent with an overlay that runs a callback once its central target has been held
 * long enough. Touch sets the phase and starts or stops the one animation timer, DoClick ends the
 * hold, and DoAnimate acts on the phase it finds when the timer fires. The phase also decides
 * whether anything is drawn, so phase, selected state and timer have to change together.
 */
#include <controls/TouchAcknowledgeOverlay.h>

#include <controls/AppearanceElement.h>
#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>
#include <render/GraphicsFacade.h>

#include <runner/RunnerGUI.h>

#include <memory>

namespace Controls {
namespace {

// One system image of the target's size in the middle of the overlay, which can be hidden.
class TargetImageElement final : public Element
{
public:
    TargetImageElement(TouchAcknowledgeOverlay* owner, uint32_t systemImage)
        : Element(owner, nullptr, BorderKind), m_Overlay(owner)
    {
        // Without a runner m_Image stays 0, which Draw takes as having no image.
        if (RunnerGUI* runner = RunnerGUI::Instance())
            m_Image = runner->GetImage(GetSystemImage(systemImage), true);
    }

    bool Draw() override
    {
        if (!m_Shown || m_Image <= 0)
            return false;
        const CGUIRect rect = m_Overlay->GetAbsRect();
        constexpr float size = 2.0f * TouchAcknowledgeOverlay::HalfSize;
        // Centres a square of side 2 * HalfSize: in an overlay 800 wide starting at 0, x is 400 -
        // HalfSize. The whole image is scaled into that square, whatever its own size.
        const float x = rect.GetX1() + rect.GetWidth() / 2 - size / 2;
        const float y = rect.GetY1() + rect.GetHeight() / 2 - size / 2;
        Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
        const CGUIRect source(0, 0, static_cast<float>(gfx.GetImgWidth(m_Image)),
                              static_cast<float>(gfx.GetImgHeight(m_Image)));
        gfx.BlitImgExtRect(m_Image, source, CGUIRect::FromSize(x, y, size, size), GetAlpha());
        return true;
    }
    void SetShown(bool shown) override { m_Shown = shown; }
    bool IsShown() const { return m_Shown; }

private:
    TouchAcknowledgeOverlay* m_Overlay;
    int32_t m_Image = 0;
    bool m_Shown = true;
};

// The origin is 0,0 because the rectangle is relative to the parent. No parent gives an empty
// cover.
CGUIRect CoverOf(const CGUICompositeObject* parent)
{
    return parent != nullptr ? CGUIRect::FromSize(0, 0, parent->GetWidth(), parent->GetHeight())
                             : CGUIRect();
}

// Runs the acknowledgement in the command phase, unless the overlay is gone by then.
class AcknowledgeCommand final : public CGUICommand
{
public:
    AcknowledgeCommand(CGUIObject* overlay, std::function<void()> acknowledge)
        : m_Overlay(overlay), m_Acknowledge(std::move(acknowledge))
    {}
    void Do() override
    {
        // Calling an empty std::function would throw, so a missing callback is skipped.
        if (m_Overlay.Get() != nullptr && m_Acknowledge)
            m_Acknowledge();
    }

private:
    // A handle and not a plain pointer, since the command can still be queued when the overlay is
    // destroyed. The callback is a copy of its own for the same reason.
    CGUIObjectHandle m_Overlay;
    std::function<void()> m_Acknowledge;
};

} // namespace

TouchAcknowledgeOverlay::TouchAcknowledgeOverlay(CGUICompositeObject* parent,
                                                 SubscriptionHostAbs* screen,
                                                 std::function<void()> acknowledge)
    : ObjectControl(parent, screen, CoverOf(parent), true, false, false),
      m_Acknowledge(std::move(acknowledge))
{
    SetDisabled(false);
    SetAppearanceElement(CreateAppearanceElement(this, GetAppearanceSettings(), 2, true));
    SetStateSize(1);
    // The order matters: Touch and DoClick use state 0 for the held image and state 1 for the
    // outside one.
    AddStateElement(std::make_unique<TargetImageElement>(this, HeldImage));
    AddStateElement(std::make_unique<TargetImageElement>(this, OutsideImage));
    SelectState(1);
    // State 1 is selected but hidden, so no target image appears before the first touch.
    ShowStateElement(1, false);
}

TouchAcknowledgeOverlay::~TouchAcknowledgeOverlay() = default;

void TouchAcknowledgeOverlay::ShowStateElement(uint32_t state, bool shown)
{
    // A state without an element is ignored.
    if (Element* element = GetStateElement(state))
        element->SetShown(shown);
}

bool TouchAcknowledgeOverlay::IsStateShown(uint32_t state) const
{
    // An element of another type, or none at all, counts as not shown.
    const auto* element = dynamic_cast<const TargetImageElement*>(GetStateElement(state));
    return element != nullptr && element->IsShown();
}

void TouchAcknowledgeOverlay::StartTimer(uint32_t ms)
{
    // Stopping first makes a running timer begin again with the full new time.
    StopAnimationTimer();
    StartAnimationTimer(ms, true);
}

void TouchAcknowledgeOverlay::Show(bool visible)
{
    if (visible) {
        SetInvisible(false);
        return;
    }
    // Hiding resets the phase and stops the timer, so a hold in progress cannot complete unseen
    // and a later Show(true) starts out blank.
    m_Phase = Blank;
    ShowStateElement(GetCurrentState(), false);
    SetInvisible(true);
    StopAnimationTimer();
}

// Expects absolute coordinates. The edges themselves are outside: with the centre at 400 and a
// half width of 50, 350 and 450 miss while 351 hits.
bool TouchAcknowledgeOverlay::IsInsideTarget(float x, float y) const
{
    const CGUIRect rect = GetAbsRect();
    const float centreX = rect.GetX1() + rect.GetWidth() / 2;
    const float centreY = rect.GetY1() + rect.GetHeight() / 2;
    return centreX - m_HalfWidth < x && x < centreX + m_HalfWidth && centreY - m_HalfHeight < y &&
           y < centreY + m_HalfHeight;
}

bool TouchAcknowledgeOverlay::Touch(float x, float y)
{
    if (IsInsideTarget(x, y)) {
        // Every touch inside starts the hold again: the finger must rest on the target.
        m_Phase = Held;
        SelectState(0);
        ShowStateElement(0, true);
        StartTimer(HoldMs);
    } else {
        m_Phase = Outside;
        SelectState(1);
        ShowStateElement(1, true);
        // Sliding off the target cancels the hold; coming back starts it from zero.
        StopAnimationTimer();
    }
    InvalidateArea();
    return true;
}

bool TouchAcknowledgeOverlay::DoClick(float, float)
{
    // Takes the place of the hold timer, so letting go before HoldMs has passed never
    // acknowledges. The position of the click plays no part.
    StartTimer(ReleasedMs);
    m_Phase = Released;
    SelectState(0);
    ShowStateElement(0, false);
    InvalidateArea();
    return true;
}

// One timer serves both waits, and the phase tells which of them has ended. In the other phases
// nothing happens.
void TouchAcknowledgeOverlay::DoAnimate(uint32_t)
{
    if (m_Phase == Held) {
        // Posted and not called directly, because the callback may destroy this overlay while its
        // method is still running.
        PostCommand(std::make_shared<AcknowledgeCommand>(this, m_Acknowledge));
    } else if (m_Phase == Released) {
        m_Phase = Blank;
        InvalidateArea();
    }
}

bool TouchAcknowledgeOverlay::DoDraw()
{
    // Reports success without drawing, so a blank overlay leaves what lies beneath it visible.
    if (m_Phase == Blank)
        return true;
    return Draw();
}

} // namespace Controls
