// The slider control (item type 1016): an invisible kit slider for the position arithmetic, a
// knob control, the appearance element and an optional frame, and the pointer handling that
// grabs, drags and releases the knob. The typed layer (TypedSlider) maps tag values to kit
// positions.
#pragma once

#include <controls/AppearanceElement.h>
#include <controls/Button.h>
#include <controls/ObjectControl.h>

#include <kit/GUISlider.h>

#include <tags/Value.h>

#include <cstdint>
#include <deque>
#include <memory>

namespace Controls {

// The 24-byte settings part of a slider item, as far as the control reads it.
struct SliderSettings
{
    enum Flags : uint8_t
    {
        MinimumIsTag = 0x01,
        MaximumIsTag = 0x02,
        DrawFrame = 0x04,
        RangeFromTagLimits = 0x20,
    };
    enum Orientation : uint8_t
    {
        VerticalMinBottom = 0,
        VerticalMinTop = 1,
        HorizontalMinLeft = 2,
        HorizontalMinRight = 3,
    };
    uint8_t orientation = HorizontalMinLeft;
    uint8_t flags = 0;
    uint16_t knobLength = 20;
    uint32_t frameColour = 0;
    uint8_t knobLook = 0;
    int32_t tagId = -1;
    int32_t minimum = 0;
    int32_t maximum = 100;
};

// The kit slider with the identity of a screen item in front of it.
class SliderWidget final : public ScreenItem, public ItemMarker, public CGUISlider
{
public:
    using CGUISlider::CGUISlider;
    bool GetItemFlag() const override { return true; }
    uint16_t GetItemType() const override { return 1016; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }
};

class Slider : public ItemControl<CompositeItemBase, ValueControlBase>
{
public:
    static constexpr uint16_t ItemType = 1016;

    ~Slider() override;

    // Maps the working value to the kit slider's position.
    virtual void SetPositionFromValue() = 0;
    virtual void PlaceKnob();
    // Takes the kit position into the working value; with write, into the tag as well.
    virtual void WriteValue(bool write) = 0;
    virtual void UpdateRange() = 0;

    void Layout();
    void EndDrag();
    void Refresh() override;

    bool DoButtonDown(float x, float y) override;
    bool DoLongClick(float x, float y) override;
    bool DoDoubleClick(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoClick(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDraw() override;
    // The slider is built with its input modes off and takes them from the head afterwards.
    bool IsInputMode2() const override { return m_InputMode2Override; }
    bool IsInputMode3() const override { return m_InputMode3Override; }
    void SetWidth(eC_Value width) override;
    void SetHeight(eC_Value height) override;

    SliderWidget& GetWidget() const { return *m_Widget; }
    // The button that draws the knob; the slider takes its pointer input.
    Button& GetKnob() const { return *m_Knob; }
    Tag::Value* GetWorkingValue() const;
    bool IsDragging() const { return m_Dragging; }
    bool IsHorizontal() const { return m_Horizontal; }
    bool WritesWhileDragging() const { return m_WriteWhileDragging; }
    uint8_t GetOrientation() const { return m_Orientation; }
    const CGUIRect& GetKnobRect() const { return m_KnobRect; }
    float GetFrameWidth() const { return static_cast<float>(m_FrameWidth); }
    // Kit steps per value unit for a range on this track: about 20000 steps for short ranges
    // on long tracks and for very large ranges, one step per unit otherwise.
    double ComputeScale(double minimum, double maximum) const;
    // Whether the project gave the knob a look (state elements); without one the slider draws
    // a groove and a knob in the system colours.
    bool HasOwnLook() const;

protected:
    Slider(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
           std::unique_ptr<Tag::ValueFormatter> binding, const SliderSettings& settings,
           const AppearanceSettings& appearance);

private:
    bool Grab(float x, float y, bool setOffsets);
    bool IsInsideKnob(float x, float y) const;
    bool DrawDefaultLook();

    SliderWidget* m_Widget = nullptr;
    std::unique_ptr<Tag::ValueFormatter> m_Shadow;
    std::deque<std::unique_ptr<Element>> m_Frame;
    Button* m_Knob = nullptr;
    uint8_t m_Orientation;
    bool m_WriteWhileDragging;
    bool m_Horizontal;
    bool m_Dragging = false;
    CGUIRect m_KnobRect{0, 0, 0, 0};
    float m_GrabX = 0;
    float m_GrabY = 0;
    int32_t m_FrameWidth = 0;
    bool m_InputMode2Override = false;
    bool m_InputMode3Override = false;
};

// The slider's value-change action: the knob follows the value while the slider is shown; a
// hidden slider catches up through the refresh when it is shown again.
class NotifyAction final : public ValueChangeActionAbs
{
public:
    explicit NotifyAction(Slider* slider) : m_Slider(slider) {}
    void Execute() override;

private:
    Slider* m_Slider;
};

// One member per tag data type (signed and unsigned integers of 8 to 64 bits, float, double).
template <class T> class TypedSlider final : public Slider
{
public:
    TypedSlider(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                std::unique_ptr<Tag::ValueFormatter> binding, const SliderSettings& settings,
                const AppearanceSettings& appearance);
    ~TypedSlider() override;

    void SetPositionFromValue() override;
    void WriteValue(bool write) override;
    void UpdateRange() override;
    void OnValueChanged(DataModel::DataAbs* changed) override;

    double GetRangeMinimum() const { return m_Min; }
    double GetRangeMaximum() const { return m_Max; }
    double GetScale() const { return m_Scale; }
    double GetKitSpan() const { return m_KitSpan; }
    bool IsMinimumTag() const { return m_MinIsTag; }
    bool IsMaximumTag() const { return m_MaxIsTag; }
    Tag::Value* GetRangeMinimumValue() const { return m_RangeMin.Get(); }
    Tag::Value* GetRangeMaximumValue() const { return m_RangeMax.Get(); }

    // The value that a kit position stands for, in T (rounded and saturated for integers).
    static T FromPosition(double number);

private:
    void RangeFromValueLimits();
    void RangeEnd(Tag::Value::OwnedPtr& end, Tag::Value* tag, int32_t setting, bool isMinimum,
                  bool& isTag);

    double m_Min = 0;
    double m_Max = 0;
    Tag::Value::OwnedPtr m_RangeMin;
    Tag::Value::OwnedPtr m_RangeMax;
    Tag::Value* m_Bound = nullptr;
    Tag::Value* m_MinimumTag = nullptr;
    Tag::Value* m_MaximumTag = nullptr;
    double m_Scale = 1;
    double m_KitSpan = 0;
    bool m_MinIsTag = false;
    bool m_MaxIsTag = false;
};

// Destroys what the pointer owns (a referenced tag is only dropped) and lets it own a new
// internal constant of type T.
template <class T> void SetConstantValue(Tag::Value::OwnedPtr& pointer, T number);

// The member for the binding's data type, owned by the kit parent; null for bool, string and
// anything else. Its value-change action places the knob and has run once.
Slider* CreateSlider(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                     std::unique_ptr<Tag::ValueFormatter> binding, const SliderSettings& settings,
                     const AppearanceSettings& appearance);

} // namespace Controls
