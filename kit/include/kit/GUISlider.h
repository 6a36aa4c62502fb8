// The kit's slider: an integer range shown as a knob travelling along a horizontal or vertical
// track, moved by pressing, dragging and clicking.
#pragma once

#include <kit/GUICompositeObject.h>
#include <kit/GUIRange.h>
#include <kit/GfxWrap.h>
#include <kitcontrols/export.h>

// Positions along the track are the knob's leading edge (left or top) relative to the slider.
// The knob travels between the two travel ends; the range's minimum sits at the first end, or
// at the second when the range is inverted. Pointer handlers move the value and answer false,
// so that the event goes on to the parent as well.
class HALYARD_KIT_CONTROLS_EXPORT CGUISlider : public CGUICompositeObject,
                                               protected CGUIRangeObserver
{
public:
    enum Orientation_t : int32_t
    {
        SLD_HORIZONTAL = 0,
        SLD_VERTICAL = 1,
    };
    static constexpr eC_Value DefaultMinKnobLength = 10;

    CGUISlider(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width, eC_Value height,
               int32_t value, int32_t min, int32_t max, int32_t step,
               Orientation_t orientation = SLD_HORIZONTAL, ObjectHandle_t id = NO_HANDLE);
    ~CGUISlider() override;

    // The range: observers added here hear every value change, by the pointer or by a call.
    CGUIRange& GetRange() { return m_Range; }
    const CGUIRange& GetRange() const { return m_Range; }
    int32_t GetValue() const { return m_Range.GetValue(); }
    bool SetValue(int32_t value) { return m_Range.SetValue(value); }

    Orientation_t GetOrientation() const { return m_Orientation; }
    bool IsHorizontal() const { return m_Orientation == SLD_HORIZONTAL; }
    void SetOrientation(Orientation_t orientation);

    // Knob size as set; 0 along the track means the minimum knob length, 0 across the track the
    // slider's full thickness.
    void SetKnobSize(eC_Value width, eC_Value height);
    void SetKnobWidth(eC_Value width) { SetKnobSize(width, m_KnobHeight); }
    void SetKnobHeight(eC_Value height) { SetKnobSize(m_KnobWidth, height); }
    eC_Value GetKnobWidth() const { return m_KnobWidth; }
    eC_Value GetKnobHeight() const { return m_KnobHeight; }
    // The knob is never shorter along the track than this (at least 1 pixel).
    void SetMinKnobLength(eC_Value length);
    eC_Value GetMinKnobLength() const { return m_MinKnobLength; }
    // The knob's length along the track as drawn and placed.
    virtual eC_Value GetKnobLength() const;

    // Until set, the travel follows the track: 0 .. track length - knob length. Setting fixes
    // both ends; they are kept in order (start not after end).
    void SetKnobTravel(eC_Value start, eC_Value end);
    void SetKnobTravelStart(eC_Value start) { SetKnobTravel(start, GetKnobTravelEnd()); }
    void SetKnobTravelEnd(eC_Value end) { SetKnobTravel(GetKnobTravelStart(), end); }
    eC_Value GetKnobTravelStart() const;
    eC_Value GetKnobTravelEnd() const;
    // Distance between the travel ends in pixels (0 or more).
    eC_Value GetKnobTravel() const { return GetKnobTravelEnd() - GetKnobTravelStart(); }

    // The knob rectangle relative to the slider.
    CGUIRect GetKnobRect() const;
    // Knob position along the track for a value, and the value whose knob lies nearest to a
    // position (clamped and snapped to the step).
    eC_Value PositionFromValue(int32_t value) const;
    int32_t ValueFromPosition(eC_Value position) const;

    // Track and knob images, each in a normal and a highlighted look (focused track, pressed
    // knob). DUMMY_IMAGE draws nothing.
    void SetSliderImages(ImageResource_t track, ImageResource_t trackHighlighted,
                         ImageResource_t knob, ImageResource_t knobPressed);

    bool IsKnobGrabbed() const { return m_Grabbed; }

    void SetWidth(eC_Value width) override;
    void SetHeight(eC_Value height) override;

    bool DoDraw() override;
    bool DoButtonDown(eC_Value absX, eC_Value absY) override;
    bool DoDrag(eC_Value dx, eC_Value dy, eC_Value absX, eC_Value absY) override;
    bool DoClick(eC_Value absX, eC_Value absY) override;
    bool DoButtonUp(eC_Value absX, eC_Value absY) override;

protected:
    // After every change of the value; the default invalidates.
    void OnValueChanged(const CGUIRange& range, int32_t value) override;
    // A click on the track away from the knob: the slider jumps there (knob centred on it).
    virtual void OnTrackClick(eC_Value along);
    // The pointer's position along the track, relative to the slider.
    eC_Value AlongTrack(eC_Value absX, eC_Value absY) const;
    eC_Value GetTrackLength() const { return IsHorizontal() ? GetWidth() : GetHeight(); }
    eC_Value GetTrackThickness() const { return IsHorizontal() ? GetHeight() : GetWidth(); }
    void EndPress();

private:
    CGUIRange m_Range;
    Orientation_t m_Orientation;
    eC_Value m_KnobWidth = 0;
    eC_Value m_KnobHeight = 0;
    eC_Value m_MinKnobLength = DefaultMinKnobLength;
    bool m_TravelSet = false;
    eC_Value m_TravelStart = 0;
    eC_Value m_TravelEnd = 0;
    ImageResource_t m_Images[4] = {DUMMY_IMAGE, DUMMY_IMAGE, DUMMY_IMAGE, DUMMY_IMAGE};
    bool m_Pressed = false;
    bool m_Grabbed = false;
    bool m_Dragged = false;
    eC_Value m_GrabOffset = 0;
};
