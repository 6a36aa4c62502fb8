// The kit's scroll bar: a slider whose knob length shows the visible part (the page) of what it
// scrolls, and whose track pages on a click.
#pragma once

#include <kit/GUISlider.h>

#include <algorithm>

// The range runs from 0 to the largest scroll position; the page is the visible extent. The
// knob is track x page / (range span + page) long, at least the minimum knob length.
class HALYARD_KIT_CONTROLS_EXPORT CGUIScrollBar : public CGUISlider
{
public:
    static constexpr eC_Value DefaultWidth = 16;
    static constexpr eC_Value DefaultMinKnobLength = 16;

    CGUIScrollBar(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                  eC_Value height, Orientation_t orientation, ObjectHandle_t id = NO_HANDLE);

    // Negative pages are stored as 0 (a knob of minimum length).
    void SetPageSize(int32_t page);
    int32_t GetPageSize() const { return m_PageSize; }
    // The largest scroll position; the range becomes 0 .. max.
    void SetMaxPosition(int32_t max) { GetRange().SetRange(0, std::max<int32_t>(max, 0)); }

    eC_Value GetKnobLength() const override;

    // Colours of the track and the knob when no images are set (alpha 0: not drawn), and the
    // alpha applied to the whole bar.
    void SetColors(uint32_t track, uint32_t knob);
    void SetAlpha(uint8_t alpha);
    uint8_t GetAlpha() const { return m_Alpha; }

    bool DoDraw() override;

protected:
    // A click on the track moves one page towards the pointer.
    void OnTrackClick(eC_Value along) override;

private:
    int32_t m_PageSize = 0;
    uint32_t m_TrackColor = 0xFFD8D8D8u;
    uint32_t m_KnobColor = 0xFF808080u;
    uint8_t m_Alpha = 255;
};
