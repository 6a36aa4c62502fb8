// The drawable pieces of a control: the element interface, and the rectangle helpers every
// control uses.
#pragma once

#include <kit/GUIRect.h>

#include <cstdint>

class CGUIObject;

namespace Rnd {
class DrawRenderer;
}

namespace Controls {

class ControlBase;

class Element
{
public:
    enum Kind : int32_t
    {
        TextKind = 0,
        BorderKind = 2,
        RuleOverlayKind = 3,
        AppearanceKind = 4,
    };

    Element(ControlBase* owner, Element* bound, int32_t kind);
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    virtual bool Draw() = 0;
    virtual bool ShowsPressed() const;
    // Blinking elements register their owner with the blink ticker here.
    virtual void Activate() {}
    virtual bool IsSeeThrough() const { return false; }
    virtual bool IsText() const { return false; }
    virtual float GetFrameWidth() const { return 0; }
    virtual bool IsBorder() const { return false; }
    virtual void SetColour(uint32_t /*colour*/, bool /*invalidate*/) {}
    virtual void OnScreenShown() {}
    virtual void OnScreenHidden() {}
    virtual void OnScreenReleased() {}
    virtual void SetShown(bool /*shown*/) {}
    virtual void Relayout() {}
    // Text elements read their dynamic text again; true when there is one.
    virtual bool RefreshText() { return false; }

    ControlBase* GetOwner() const { return m_Owner; }
    Element* GetBound() const { return m_Bound; }
    int32_t GetKind() const { return m_Kind; }
    uint8_t GetAlpha() const { return m_Alpha; }
    void SetAlpha(uint8_t alpha) { m_Alpha = alpha; }
    void SetNoPressedLookA(bool on) { m_NoPressedLookA = on; }
    void SetNoPressedLookB(bool on) { m_NoPressedLookB = on; }
    // A colour with an alpha byte gets the element's alpha; one without is used as it is.
    uint32_t ApplyElementAlpha(uint32_t colour) const;

protected:
    // The bound element's frame width, 0 without one.
    float BoundFrameWidth() const;
    // The owner's absolute rectangle, shrunk by the bound element's frame width.
    CGUIRect InnerRect() const;
    // While a frameless appearance element shows the pressed look, the element draws at 160.
    class PressedDimming
    {
    public:
        explicit PressedDimming(Element& element);
        ~PressedDimming();
        PressedDimming(const PressedDimming&) = delete;
        PressedDimming& operator=(const PressedDimming&) = delete;

    private:
        Element& m_Element;
        uint8_t m_Saved;
    };

    ControlBase* m_Owner;
    Element* m_Bound;
    int32_t m_Kind;
    uint8_t m_Alpha = 255;
    bool m_NoPressedLookA = false;
    bool m_NoPressedLookB = false;
};

// (x, y, x + width, y + height) of the kit object.
CGUIRect GetObjectRect(const CGUIObject& object);
// Through the kit object's own setters, each of which invalidates.
void SetObjectRect(CGUIObject& object, const CGUIRect& rect);

namespace Rect {
// Left and top inclusive, right and bottom exclusive; false for an invalid rectangle.
bool Contains(const CGUIRect& rect, float x, float y);
} // namespace Rect

namespace Graphics {
// Filled rectangle in the colour with the style's line width.
void DrawRectangle(Rnd::DrawRenderer& gfx, const CGUIRect& rect, uint32_t colour, float lineWidth);
// The outline of the rectangle.
void DrawRectangleAlt(Rnd::DrawRenderer& gfx, const CGUIRect& rect, uint32_t colour,
                      float lineWidth);
} // namespace Graphics

} // namespace Controls
