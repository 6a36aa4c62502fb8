#include "RuleOverlayElement.h"

#include <controls/ControlBase.h>

#include <render/GraphicsFacade.h>

#include <kit/GUIObject.h>

#include <cmath>
#include <vector>

namespace Controls {

RuleOverlayElement::RuleOverlayElement(ControlBase* owner, Element* bound, uint8_t ruleKind,
                                       uint32_t parameter)
    : Element(owner, bound, RuleOverlayKind), m_RuleKind(ruleKind), m_Parameter(parameter)
{
    if (m_RuleKind == ControlBase::RuleCover)
        m_Alpha = CoverAlpha;
}

bool RuleOverlayElement::Draw()
{
    const CGUIRect rect = InnerRect();
    if (!rect.IsValid() || rect.GetWidth() <= 0 || rect.GetHeight() <= 0)
        return false;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    if (m_RuleKind == ControlBase::RuleCover) {
        const uint32_t colour = m_Owner->ApplyAlpha(m_Parameter);
        Graphics::DrawRectangle(gfx, rect, ApplyElementAlpha(colour), 1.0f);
        return true;
    }
    const float left = rect.GetX1();
    const float top = rect.GetY1();
    const float right = rect.GetX2();
    const float bottom = rect.GetY2();
    // Whole pixels: a fractional height must not shift the hatch off the 6-pixel grid.
    const auto height = static_cast<int32_t>(rect.GetHeight());
    const auto h = static_cast<float>(height);
    const auto p = static_cast<float>(height % 2);
    // One list for every hatch drawn: redrawing a hatched screen allocates nothing.
    static std::vector<Rnd::Point> points;
    points.clear();
    for (float d = left - h; d < right; d += HatchSpacing) {
        points.push_back({d, top});
        points.push_back({d + h, bottom});
        points.push_back({d, bottom + p});
        points.push_back({d + h + p + 1, top - 1});
    }
    // The segments run past the rectangle; the area being redrawn may be larger than it.
    CGUIRect clip;
    gfx.GetCliprect(clip);
    const CGUIRect inside = clip.IsValid() ? clip.Intersection(rect) : rect;
    if (!inside.IsValid())
        return false;
    gfx.SetCliprect(inside);
    gfx.DrawLineSegments(points.data(), static_cast<uint32_t>(points.size()),
                         m_Owner->ApplyAlpha(m_Parameter), 1.0f);
    gfx.SetCliprect(clip);
    return true;
}

} // namespace Controls
