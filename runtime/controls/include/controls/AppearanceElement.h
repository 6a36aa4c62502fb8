// The background or frame element of interactive controls, by the item's appearance kind.
#pragma once

#include <controls/Element.h>

#include <memory>

namespace Controls {

// The project's look of frames and highlights.
struct AppearanceSettings
{
    uint32_t frameColour = 0;
    uint32_t pressedFrameColour = 0;
    uint32_t separatorColourA = 0;
    uint32_t separatorColourB = 0;
    uint32_t highlightColour = 0;
    float frameWidth = 0;
    float pressedFrameWidth = 0;
    float highlightWidth = 0;
};

class AppearanceElement : public Element
{
public:
    enum Style : uint8_t
    {
        KitButton = 0,
        PlainFrame = 1,
        FixedButtonFrame = 3,
        NeverHighlighted = 5,
    };

    AppearanceElement(ControlBase* owner, const AppearanceSettings& settings, bool noPressedLook);

    // Separator lines of list-like controls, each 1 pixel wide; true in every case.
    virtual bool DrawVerticalSeparator(float x, float top, float bottom) = 0;
    virtual bool DrawWideSeparator(float x, float top, float bottom) = 0;
    virtual bool DrawHorizontalSeparator(float left, float right, float y) = 0;

protected:
    const AppearanceSettings& m_Settings;
};

// The settings are the project's and outlive the element. The parameter switches the pressed look
// off for good.
std::unique_ptr<AppearanceElement> CreateAppearanceElement(ControlBase* owner,
                                                           const AppearanceSettings& settings,
                                                           uint8_t kind, bool parameter);

} // namespace Controls
