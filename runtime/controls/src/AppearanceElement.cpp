/*
 * Draws the frame of a control and the separator lines inside it, in one of three styles that
 * CreateAppearanceElement picks by kind. One style uses the renderer's bevelled frame, one a
 * coloured rectangle, and one paints nothing but a highlight while the control is held.
 * ShowsPressed decides between the normal and the held look in all three. Draw returns whether it
 * painted something, and GetFrameWidth reports the width that belongs to the current look.
 */
#include <controls/AppearanceElement.h>
#include <controls/ControlBase.h>

#include <render/GraphicsFacade.h>

#include <kit/GUIObject.h>

namespace Controls {

namespace {

Rnd::DrawRenderer& Gfx()
{
    return Rnd::GraphicsFacade::Gfx();
}

// Kinds 0 and 3: the renderer's bevelled button frame.
class KitButtonElement final : public AppearanceElement
{
public:
    KitButtonElement(ControlBase* owner, const AppearanceSettings& settings, bool noPressedLook,
                     bool alwaysGreyed)
        : AppearanceElement(owner, settings, noPressedLook), m_AlwaysGreyed(alwaysGreyed)
    {}

    bool Draw() override
    {
        Gfx().DrawBevelFrame(m_Owner->GetOwner()->GetAbsRect(), State());
        return true;
    }
    // Pressed and normal states both ask for thickness 1, so pressing the button does not change
    // its frame width; only the greyed state asks for 2.
    float GetFrameWidth() const override { return Gfx().GetFrameThickness(State() == 2 ? 2 : 1); }
    // Two adjacent lines form the separator: for x = 10, colour A is drawn at 10 and colour B at
    // 9.
    bool DrawVerticalSeparator(float x, float top, float bottom) override
    {
        Gfx().DrawLine(x, top, x, bottom, ApplyElementAlpha(m_Settings.separatorColourA), 1.0f);
        Gfx().DrawLine(x - 1, top, x - 1, bottom, ApplyElementAlpha(m_Settings.separatorColourB),
                       1.0f);
        return true;
    }
    // The colours swap sides compared with the narrow separator: for x = 10, A is at 9 and B
    // covers 10 and 11, with the last line ending one unit higher.
    bool DrawWideSeparator(float x, float top, float bottom) override
    {
        const uint32_t b = ApplyElementAlpha(m_Settings.separatorColourB);
        Gfx().DrawLine(x - 1, top, x - 1, bottom, ApplyElementAlpha(m_Settings.separatorColourA),
                       1.0f);
        Gfx().DrawLine(x, top, x, bottom, b, 1.0f);
        Gfx().DrawLine(x + 1, top, x + 1, bottom - 1, b, 1.0f);
        return true;
    }
    bool DrawHorizontalSeparator(float left, float right, float y) override
    {
        Gfx().DrawLine(left, y, right, y, ApplyElementAlpha(m_Settings.separatorColourA), 1.0f);
        Gfx().DrawLine(left, y + 1, right, y + 1, ApplyElementAlpha(m_Settings.separatorColourB),
                       1.0f);
        return true;
    }

private:
    // Returns 0 for pressed, 1 for normal and 2 for greyed. Greyed wins over pressed, but a
    // disabled object gets it only if it is not composite and the grey rule is active; otherwise
    // it keeps the pressed or normal frame.
    int32_t State() const
    {
        if (m_AlwaysGreyed)
            return 2;
        const CGUIObject* object = m_Owner->GetOwner();
        if (!object->IsCompositeObject() && object->IsDisabled() && m_Owner->IsGreyRuleActive())
            return 2;
        return ShowsPressed() ? 0 : 1;
    }

    bool m_AlwaysGreyed;
};

// Holds separate widths and colours for the normal and the held look, so the reported frame width
// can change on a press. Separators ignore both: they are always one unit wide and in the normal
// frame colour.
class PlainFrameElement final : public AppearanceElement
{
public:
    using AppearanceElement::AppearanceElement;

    bool Draw() override
    {
        const bool pressed = ShowsPressed();
        const float width = pressed ? m_Settings.pressedFrameWidth : m_Settings.frameWidth;
        // A width of 0 means no frame in this look, and the result tells the caller that nothing
        // was painted.
        if (width == 0)
            return false;
        const uint32_t colour = pressed ? m_Settings.pressedFrameColour : m_Settings.frameColour;
        Graphics::DrawRectangleAlt(Gfx(), m_Owner->GetOwner()->GetAbsRect(),
                                   ApplyElementAlpha(colour), width);
        return true;
    }
    float GetFrameWidth() const override
    {
        return ShowsPressed() ? m_Settings.pressedFrameWidth : m_Settings.frameWidth;
    }
    bool DrawVerticalSeparator(float x, float top, float bottom) override
    {
        Gfx().DrawLine(x, top, x, bottom, ApplyElementAlpha(m_Settings.frameColour), 1.0f);
        return true;
    }
    bool DrawWideSeparator(float x, float top, float bottom) override
    {
        return DrawVerticalSeparator(x, top, bottom);
    }
    bool DrawHorizontalSeparator(float left, float right, float y) override
    {
        Gfx().DrawLine(left, y, right, y, ApplyElementAlpha(m_Settings.frameColour), 1.0f);
        return true;
    }
};

// Every other kind: the highlight of a held control whose shown state lets it through.
class FlatElement final : public AppearanceElement
{
public:
    FlatElement(ControlBase* owner, const AppearanceSettings& settings, bool noPressedLook,
                bool drawBackground)
        : AppearanceElement(owner, settings, noPressedLook), m_DrawBackground(drawBackground)
    {}

    bool Draw() override
    {
        // All three conditions must hold: the control is held, its shown state lets the highlight
        // through, and its kind is not NeverHighlighted.
        if (!ShowsPressed() || !m_Owner->IsShownStateSeeThrough() || !m_DrawBackground)
            return false;
        Graphics::DrawRectangle(Gfx(), m_Owner->GetOwner()->GetAbsRect(),
                                m_Settings.highlightColour, m_Settings.highlightWidth);
        return true;
    }
    float GetFrameWidth() const override
    {
        return ShowsPressed() ? m_Settings.highlightWidth : 0.0f;
    }
    // The separator calls paint nothing here, yet return true like those of the other styles.
    bool DrawVerticalSeparator(float, float, float) override { return true; }
    bool DrawWideSeparator(float, float, float) override { return true; }
    bool DrawHorizontalSeparator(float, float, float) override { return true; }

private:
    bool m_DrawBackground;
};

} // namespace

AppearanceElement::AppearanceElement(ControlBase* owner, const AppearanceSettings& settings,
                                     bool noPressedLook)
    : Element(owner, nullptr, AppearanceKind), m_Settings(settings)
{
    // This flag is fixed at construction. Button::SetPressedLook changes a second one, flag B,
    // while the finger moves, so the two do not overwrite each other.
    m_NoPressedLookA = noPressedLook;
}

// For each kind, parameter is passed on as noPressedLook. A kind without its own case becomes a
// FlatElement, so unknown values still give a valid element.
std::unique_ptr<AppearanceElement> CreateAppearanceElement(ControlBase* owner,
                                                           const AppearanceSettings& settings,
                                                           uint8_t kind, bool parameter)
{
    switch (kind) {
    case AppearanceElement::KitButton:
        return std::make_unique<KitButtonElement>(owner, settings, parameter, false);
    case AppearanceElement::PlainFrame:
        return std::make_unique<PlainFrameElement>(owner, settings, parameter);
    case AppearanceElement::FixedButtonFrame:
        return std::make_unique<KitButtonElement>(owner, settings, parameter, true);
    default:
        return std::make_unique<FlatElement>(owner, settings, parameter,
                                             kind != AppearanceElement::NeverHighlighted);
    }
}

} // namespace Controls
