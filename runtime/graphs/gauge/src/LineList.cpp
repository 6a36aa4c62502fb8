/*
 * Collects separate line segments and draws them as one primitive. Changes only mark the points as
 * altered; the next successful DoDraw uploads them once and later draws reuse them.
 */
#include <gauge/LineList.h>

#include <controls/DrawFilter.h>

#include <render/GraphicsFacade.h>
#include <render/RenderPrimitive.h>

namespace Controls {

namespace {

constexpr int SeparateLines = 1;

} // namespace

LineList::LineList(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x, float y,
                   float width, float height)
    : ObjectControl(parent, host, CGUIRect::FromSize(x, y, width, height), false, false, false)
{
    if (Rnd::GraphicsFacade::IsInstalled())
        m_Geometry = Rnd::GraphicsFacade::Gfx().CreatePrimitive();
}

LineList::~LineList() = default;

void LineList::Clear()
{
    m_Points.clear();
    m_Changed = true;
    InvalidateArea();
}

void LineList::Reserve(size_t lines)
{
    // Two points per line, with the same cap that AddLine enforces.
    m_Points.reserve(std::min(2 * lines, MaxPoints));
}

void LineList::AddLine(float x1, float y1, float x2, float y2)
{
    // A line that would exceed the cap is dropped whole, so the points always form pairs. DoDraw's
    // 16-bit count relies on this cap.
    if (m_Points.size() + 2 > MaxPoints)
        return;
    m_Points.push_back({x1, y1});
    m_Points.push_back({x2, y2});
    m_Changed = true;
    InvalidateArea();
}

bool LineList::DoDraw()
{
    // The width is truncated first, so 0.9 draws nothing and 1.5 does.
    if (static_cast<int>(lineWidth) < 1 || m_Points.empty() || !NeedsDrawing(*this))
        return false;
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    // Covers a list made before the graphics were installed.
    if (!m_Geometry)
        m_Geometry = gfx.CreatePrimitive();
    if (!m_Geometry)
        return false;
    if (m_Changed) {
        // After a failed upload m_Changed stays set, so the next draw tries again.
        if (!m_Geometry->SetVertices(m_Points.data(), static_cast<uint16_t>(m_Points.size()),
                                     SeparateLines))
            return false;
        m_Geometry->SetAntialiasing(true);
        m_Geometry->SetLineWidth(lineWidth);
        m_Geometry->Commit();
        m_Changed = false;
    }
    const CGUIRect rect = GetAbsRect();
    // Points are relative to the control's corner, so moving it needs no new upload.
    m_Geometry->SetTranslation({rect.GetX1(), rect.GetY1()});
    gfx.DrawPrimitive(*m_Geometry, colour, lineWidth);
    return true;
}

} // namespace Controls
