// The full-size overlay that the touch manager lays over the screen when the touch panel reports
// a problem: the operator acknowledges it by holding a target in its middle for 1170 ms. A
// release shows the released look for 5 s, then the overlay is blank again.
#pragma once

#include <controls/ObjectControl.h>

#include <kit/GUITimer.h>

#include <cstdint>
#include <functional>

namespace Controls {

class TouchAcknowledgeOverlay final : public ObjectControl, public CGUIAnimatable
{
public:
    static constexpr uint16_t ItemType = 9003;
    static constexpr int32_t HalfSize = 45;
    static constexpr uint32_t HoldMs = 1170;
    static constexpr uint32_t ReleasedMs = 5000;
    // The project's system images of the two states: 0 held, 1 touched outside.
    static constexpr uint32_t HeldImage = 13;
    static constexpr uint32_t OutsideImage = 12;

    enum Phase : int32_t
    {
        Released = 0,
        Blank = 1,
        Outside = 2,
        Held = 3,
    };

    // Covers the parent. The acknowledgement runs in the kit's command phase after the hold.
    TouchAcknowledgeOverlay(CGUICompositeObject* parent, SubscriptionHostAbs* screen,
                            std::function<void()> acknowledge);
    ~TouchAcknowledgeOverlay() override;

    // Hiding also blanks it and stops its timer.
    void Show(bool visible);
    int32_t GetPhase() const { return m_Phase; }
    // Whether the state's image is shown.
    bool IsStateShown(uint32_t state) const;
    // The strict test against the target around the middle of the overlay.
    bool IsInsideTarget(float x, float y) const;

    bool GetItemFlag() const override { return true; }
    uint16_t GetItemType() const override { return ItemType; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    bool DoButtonDown(float x, float y) override { return Touch(x, y); }
    bool DoDoubleClick(float x, float y) override { return Touch(x, y); }
    bool DoDrag(float, float, float x, float y) override { return Touch(x, y); }
    bool DoClick(float x, float y) override;
    bool DoDraw() override;
    void DoAnimate(uint32_t elapsedMs) override;

private:
    bool Touch(float x, float y);
    void ShowStateElement(uint32_t state, bool shown);
    void StartTimer(uint32_t ms);

    int32_t m_HalfHeight = HalfSize;
    int32_t m_HalfWidth = HalfSize;
    int32_t m_Phase = Blank;
    std::function<void()> m_Acknowledge;
};

} // namespace Controls
