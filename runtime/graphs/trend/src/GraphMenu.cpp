#include <trend/GraphMenu.h>

#include <trend/GraphControl.h>

#include <controls/AppearanceElement.h>
#include <controls/BorderElement.h>
#include <controls/ControlServices.h>
#include <controls/Element.h>

#include <graphs/ConstDynamic.h>
#include <render/GraphicsFacade.h>

#include <algorithm>
#include <cmath>

namespace Graphs {

namespace {

GraphMenuButtonsAbs*& InstalledButtons()
{
    static GraphMenuButtonsAbs* buttons = nullptr;
    return buttons;
}

constexpr std::uint8_t MenuAppearanceKind = 2;
constexpr float RowPadding = 4;
constexpr float SwatchWidth = 12;

} // namespace

GraphMenuTimer::~GraphMenuTimer()
{
    m_Owner = nullptr;
    Stop();
    StopAnimationTimer();
}

void GraphMenuTimer::Start()
{
    if (!m_Running) {
        m_Running = true;
        StartAnimationTimer(static_cast<std::uint32_t>(std::max(m_Delay, 0)), true);
    }
}

void GraphMenuTimer::Stop()
{
    if (m_Running) {
        m_Running = false;
        StopAnimationTimer();
    }
}

void GraphMenuTimer::DoAnimate(std::uint32_t /*elapsedMs*/)
{
    if (!m_Running || m_Owner == nullptr) {
        return;
    }
    m_Running = false;
    StopAnimationTimer();
    m_Owner->ToggleMenu();
}

GraphMenuButtonsAbs* GraphMenuButtonsAbs::Get()
{
    return InstalledButtons();
}

void GraphMenuButtonsAbs::Install(GraphMenuButtonsAbs* buttons)
{
    InstalledButtons() = buttons;
}

GraphMenuCurveRow::GraphMenuCurveRow(CGUICompositeObject* list, GraphControl& control,
                                     const CGUIRect& rect, FontResource_t font, std::uint32_t index,
                                     std::string text, std::uint32_t colour)
    : CGUIObject(list, rect), m_Control(control), m_Font(font), m_Index(index),
      m_Text(std::move(text)), m_Colour(colour)
{}

bool GraphMenuCurveRow::DoClick(float /*x*/, float /*y*/)
{
    ToggleCurve(m_Control.ActiveCurveMask(), m_Index);
    m_Control.RequestValueTextUpdate();
    m_Control.InvalidateArea();
    InvalidateArea();
    return true;
}

bool GraphMenuCurveRow::DoDraw()
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    const CGUIRect rect = GetAbsRect();
    const bool shown = m_Index >= 32 || (m_Control.ActiveCurveMask() >> m_Index & 1u) != 0;
    const float middle = (rect.GetY1() + rect.GetY2()) / 2;
    const CGUIRect swatch(rect.GetX1() + 2, middle - SwatchWidth / 2,
                          rect.GetX1() + 2 + SwatchWidth, middle + SwatchWidth / 2);
    if (shown) {
        gfx.DrawFilledRect(swatch.GetX1(), swatch.GetY1(), swatch.GetX2(), swatch.GetY2(), m_Colour,
                           1.0f);
    }
    gfx.DrawRect(swatch.GetX1(), swatch.GetY1(), swatch.GetX2(), swatch.GetY2(), m_Colour, 1.0f);
    Rnd::GraphicsFacade::Fnt().Text(swatch.GetX2() + 4, rect.GetY1() + RowPadding / 2, m_Text,
                                    m_Font, shown ? 0xFF000000u : 0xFF808080u);
    return true;
}

GraphMenu::GraphMenu(GraphControl& control, CGUICompositeObject* parent, std::uint32_t borderColour)
    : Controls::CompositeControl(parent, nullptr, control.GetRelRect()), m_Control(control),
      m_BorderColour(borderColour), m_SavedMask(control.ActiveCurveMask()),
      m_ButtonFlags(control.GetMenuButtons())
{
    const CGUIRect rect = control.GetRelRect();
    float x1 = rect.GetX1(), y1 = rect.GetY1();
    float width = rect.GetWidth(), height = rect.GetHeight();
    if (width > MaximumWidth) {
        x1 += (width - MaximumWidth) * 0.5f;
        width = MaximumWidth;
    }
    if (height > MaximumHeight) {
        y1 += (height - MaximumHeight) * 0.5f;
        height = MaximumHeight;
    }
    m_Frame = CGUIRect(x1, y1, x1 + width, y1 + height);
    SetRelRect(m_Frame);
    SetAppearanceElement(Controls::CreateAppearanceElement(this, Controls::GetAppearanceSettings(),
                                                           MenuAppearanceKind, false));
    AddFixedElement(std::make_unique<Controls::BorderElement>(this, GetAppearanceElement(),
                                                              m_BorderColour, 0xFFC0C0C0u, false));
    const float lx = width * 5 / 100, ly = height * 5 / 100;
    m_ListRect = CGUIRect(lx, ly, lx + width * 90 / 100, ly + height * 60 / 100);
    m_List = new Controls::GraphChartArea(nullptr, this, m_ListRect, control);
    BuildRows();
    if (GraphMenuButtonsAbs* buttons = GraphMenuButtonsAbs::Get()) {
        buttons->LayoutButtons(*this, ly);
    }
}

GraphMenu::~GraphMenu()
{
    // The rows and the list are kit children: the composite deletes them.
    m_Rows.clear();
}

std::uint16_t GraphMenu::RowFontSize(float listHeight, std::uint32_t rows, std::uint16_t setting)
{
    const auto fitted =
        static_cast<std::int64_t>(listHeight / static_cast<float>(std::max(rows, 1u)));
    const std::int64_t size = std::max<std::int64_t>(fitted, setting);
    return static_cast<std::uint16_t>(std::min<std::int64_t>(size, MaximumRowFont));
}

void GraphMenu::BuildRows()
{
    GraphRuntimeAbs* runtime = GraphRuntimeAbs::Get();
    const auto& legend = m_Control.GetLegend();
    const std::uint32_t rows = std::max<std::uint32_t>(m_Control.GetCurveCount(), 1);
    const std::uint16_t setting = runtime != nullptr ? runtime->GetListFontSize() : 12;
    m_RowFontSize = RowFontSize(m_ListRect.GetHeight(), rows, setting);
    const FontResource_t font = runtime != nullptr ? runtime->GetListFont(m_RowFontSize) : 0;
    float lineHeight = static_cast<float>(m_RowFontSize);
    if (Rnd::GraphicsFacade::IsInstalled()) {
        lineHeight = Rnd::GraphicsFacade::Fnt().GetLineHeight(font);
    }
    const float pitch = lineHeight + RowPadding;
    float y = 0;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const bool known = i < legend.size();
        std::string text =
            known && runtime != nullptr ? runtime->GetText(legend[i].nameText) : std::string();
        const std::uint32_t colour = known ? legend[i].colour : 0xFF000000u;
        auto* row = new GraphMenuCurveRow(m_List, m_Control,
                                          CGUIRect(0, y, m_ListRect.GetWidth(), y + pitch), font, i,
                                          std::move(text), colour);
        m_Rows.push_back(row);
        y += pitch;
    }
}

bool GraphMenu::CurveMaskChanged() const
{
    return m_SavedMask != m_Control.ActiveCurveMask();
}

bool GraphMenu::DoDraw()
{
    if (Controls::Element* appearance = GetAppearanceElement()) {
        appearance->Draw();
    }
    return true;
}

} // namespace Graphs
