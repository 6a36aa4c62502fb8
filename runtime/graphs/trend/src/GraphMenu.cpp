/*
 * Shows a popup over a graph with one clickable row per curve and a row of function buttons, and
 * holds the timer that toggles it. The constructor fits the box to the graph, lays out the list
 * and then places the buttons in the space beneath it. Rows keep no state of their own: they
 * change and read the control's active curve mask, so menu and graph agree on what is shown. The
 * menu saves that mask when it opens, so that a change can be detected later.
 */
#include <trend/GraphMenu.h>

#include <trend/GraphControl.h>

#include <controls/AppearanceElement.h>
#include <controls/BorderElement.h>
#include <controls/ControlServices.h>
#include <controls/Element.h>

#include <graphs/ConstDynamic.h>
#include <graphs/GraphBlock.h>
#include <render/GraphicsFacade.h>
#include <sf/Param.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace Graphs {

namespace {

// Returns a reference to the pointer itself, so that Install can assign through it and Get can
// read it. It is null until something is installed.
GraphMenuButtonsAbs*& InstalledButtons()
{
    static GraphMenuButtonsAbs* buttons = nullptr;
    return buttons;
}

constexpr std::uint8_t MenuAppearanceKind = 2;
constexpr float RowPadding = 4;
constexpr float SwatchWidth = 12;

constexpr std::uint8_t ButtonAppearanceKind = 2;
constexpr std::uint8_t ButtonInputMode = 1;
// Parameter types of the buttons' functions: a 32-bit number and a 16-bit PLC word.
constexpr std::uint16_t NumberParameter = 25;
constexpr std::uint16_t WordParameter = 9;

namespace Function {
constexpr std::uint16_t ScrollToEnd = 3082;
constexpr std::uint16_t ScrollToStart = 3083;
constexpr std::uint16_t LoadArchiveFile = ArchiveAction::LoadFile;
constexpr std::uint16_t ClearGraphBuffer = 3092;
constexpr std::uint16_t ViewArchiveFile = ArchiveAction::ViewFile;
constexpr std::uint16_t ClearViewerBuffer = 3098;
constexpr std::uint16_t StartStopGraphBlock = 3099;
constexpr std::uint16_t RestoreAutoScale = 3100;
} // namespace Function

// System images 14 and 15 show the start/stop button stopped and running; 16 to 20 are the
// images of the other buttons in bit order.
constexpr std::uint32_t StoppedImage = 14;
constexpr std::uint32_t RunningImage = 15;

// Bit 1 gives 15 + 1 = 16 and bit 5 gives 20. Bit 0 is set apart because it has two images.
std::uint32_t ButtonImage(int bit)
{
    return bit == 0 ? StoppedImage : RunningImage + static_cast<std::uint32_t>(bit);
}

} // namespace

GraphMenuTimer::~GraphMenuTimer()
{
    // Cleared first, so that a DoAnimate arriving during the teardown returns without calling the
    // owner.
    m_Owner = nullptr;
    Stop();
    StopAnimationTimer();
}

void GraphMenuTimer::Start()
{
    // A running timer is left alone: a second Start does not extend the delay. A negative delay is
    // raised to 0, since the cast to unsigned would turn -1 into about 4.3 billion milliseconds.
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
    // The timer fires once per Start. Its state is settled before ToggleMenu is called, so the
    // owner may start it again from there, and nothing here touches the timer afterwards.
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
                                     std::string text, std::uint32_t colour,
                                     std::uint32_t textColour)
    : CGUIObject(list, rect), m_Control(control), m_Font(font), m_Index(index),
      m_Text(std::move(text)), m_Colour(colour), m_TextColour(textColour)
{}

bool GraphMenuCurveRow::DoClick(float /*x*/, float /*y*/)
{
    // The click position does not matter: a hit anywhere on the row toggles its curve. The graph
    // and the row are then both invalidated, because each draws from the mask.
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
    // Curves from index 32 on have no bit in the mask and count as shown; the test also keeps the
    // shift below 32. With a mask of binary 101, index 1 is hidden: its swatch is only outlined
    // and its text is grey.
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
                                    m_Font, shown ? m_TextColour : 0xFF808080u);
    return true;
}

GraphMenu::GraphMenu(GraphControl& control, CGUICompositeObject* parent, std::uint32_t borderColour)
    : Controls::CompositeControl(parent, nullptr, control.GetRelRect()), m_Control(control),
      m_Graph(&control), m_BorderColour(borderColour), m_SavedMask(control.ActiveCurveMask()),
      m_ButtonFlags(control.GetMenuButtons())
{
    const CGUIRect rect = control.GetRelRect();
    float x1 = rect.GetX1(), y1 = rect.GetY1();
    float width = rect.GetWidth(), height = rect.GetHeight();
    // A graph larger than the maximum gets a centred box: if it is 100 wider than MaximumWidth,
    // the left edge moves in by 50. Smaller graphs are covered completely.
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
    // The menu takes the touches that miss its rows and buttons: let through, they would reach
    // the graph beneath and toggle the menu shut.
    SetPassThrough(false);
    SetAppearanceElement(Controls::CreateAppearanceElement(this, Controls::GetAppearanceSettings(),
                                                           MenuAppearanceKind, false));
    AddFixedElement(std::make_unique<Controls::BorderElement>(this, GetAppearanceElement(),
                                                              m_BorderColour, 0xFFC0C0C0u, false));
    // Relative to the menu's own corner, not to the graph's parent. A box of 400 by 300 gives
    // margins of 20 and 15 and a list from (20, 15) to (380, 195).
    const float lx = width * 5 / 100, ly = height * 5 / 100;
    m_ListRect = CGUIRect(lx, ly, lx + width * 90 / 100, ly + height * 60 / 100);
    m_List = new Controls::GraphChartArea(nullptr, this, m_ListRect, control);
    // Both builders work from m_ListRect, and BuildRows puts its rows into m_List, so the list has
    // to exist by now.
    BuildRows();
    BuildButtons(ly);
    // Called last, when the menu's own rows and buttons are in place. Nothing happens if no
    // buttons object is installed.
    if (GraphMenuButtonsAbs* buttons = GraphMenuButtonsAbs::Get()) {
        buttons->LayoutButtons(*this, ly);
    }
}

GraphMenu::~GraphMenu()
{
    // Off the screen first, so that nothing draws or hits the menu while its parts go.
    if (CGUICompositeObject* parent = GetParent()) {
        parent->RemoveObject(this);
    }
    // The row pointers are dropped before the list that the rows were created in is deleted.
    m_Rows.clear();
    delete m_List;
    m_List = nullptr;
    // A button takes its action, and the action its parameters, with it.
    for (Controls::Button* button : m_Buttons) {
        delete button;
    }
    m_Buttons.clear();
}

std::uint16_t GraphMenu::ButtonFunction(int bit) const
{
    // Archive mode 1 changes the meaning of bits 1 and 2 from the graph's own data to the archive
    // viewer's; the other bits keep their function.
    const bool archive = m_Control.GetArchiveMode() == 1;
    switch (bit) {
    case 0:
        return Function::StartStopGraphBlock;
    case 1:
        return archive ? Function::ViewArchiveFile : Function::LoadArchiveFile;
    case 2:
        return archive ? Function::ClearViewerBuffer : Function::ClearGraphBuffer;
    case 3:
        return Function::ScrollToStart;
    case 4:
        return Function::ScrollToEnd;
    case 5:
        return Function::RestoreAutoScale;
    default:
        return 0;
    }
}

void GraphMenu::BuildButtons(float bottomMargin)
{
    // Counts every set bit, including those without a button kind, so the width matches the loop
    // below, which gives each set bit a slot.
    const int n = std::popcount(m_ButtonFlags);
    if (n == 0) {
        return;
    }
    const float innerBottom = m_ListRect.GetY2();
    const float gaps = ButtonGap * static_cast<float>(n - 1);
    // The buttons are squares as high as the space under the list. With a box height of 300, a
    // margin of 15 and the list ending at 195, the side is 300 - 15 - 197 = 88. Five of these need
    // 440 before gaps, more than a list width of 360, so the side is then reduced.
    float side = m_Frame.GetHeight() - bottomMargin - (innerBottom + 2);
    float row = static_cast<float>(n) * side + gaps;
    if (row > m_ListRect.GetWidth()) {
        // Narrowed so that the row with its gaps fits the list's width exactly.
        side = (m_ListRect.GetWidth() - gaps) / static_cast<float>(n);
        row = static_cast<float>(n) * side + gaps;
    }
    float x = (m_ListRect.GetX1() + m_ListRect.GetX2()) / 2 - row / 2;
    const float top = innerBottom + 4;
    m_ButtonRow = CGUIRect(x, top, x + row, top + side);
    for (int bit = 0; bit < 8; ++bit) {
        if ((m_ButtonFlags >> bit & 1u) == 0) {
            continue;
        }
        // A set bit from ButtonKinds on makes no button but still advances x, which leaves its
        // slot empty.
        if (bit < ButtonKinds) {
            MakeButton(bit, CGUIRect(x, top, x + side, top + side));
        }
        x += side + ButtonGap;
    }
}

void GraphMenu::MakeButton(int bit, const CGUIRect& rect)
{
    GraphBlock* block = m_Control.GetGraphBlock();
    const std::uint32_t blockId = block != nullptr ? block->GetId() : 0;
    // The functions of bits 0 to 2 act on the graph block and get its id, or 0 without a block.
    // The scroll and autoscale functions get the id of the graph item.
    const std::uint32_t first = bit <= 2 ? blockId : m_Control.GetItemId();
    auto action = std::make_unique<Controls::SpecialFunctionRefreshAction>(
        ButtonFunction(bit), SF::Param::FromValue(NumberParameter, first),
        SF::Param::FromValue(WordParameter, 0), this);
    // Positions are cut to whole 16-bit coordinates here, so a button can be up to a pixel off the
    // computed slot.
    const auto head = Controls::ItemHead::FromRect(
        static_cast<std::int16_t>(rect.GetX1()), static_cast<std::int16_t>(rect.GetY1()),
        static_cast<std::int16_t>(rect.GetX2()), static_cast<std::int16_t>(rect.GetY2()),
        ButtonAppearanceKind, ButtonInputMode);
    Controls::ImageButtonSpec spec;
    spec.firstImage = ButtonImage(bit);
    spec.flag = true;
    const bool startStop = bit == 0;
    if (startStop) {
        spec.secondImage = static_cast<std::int32_t>(RunningImage);
    }
    // Released from its smart pointer: from here on the menu owns the button through m_Buttons and
    // deletes it in the destructor.
    Controls::Button* button =
        Controls::CreateImageButton(this, nullptr, head, std::move(action), spec).release();
    // The start/stop button follows the running state tag of the block. Without a block there is
    // no such tag, and the button stays without a state action.
    if (startStop && block != nullptr) {
        button->SetValueChangeAction(
            std::make_unique<Controls::TagStateAction>(button, &block->RunningStateTag()));
    }
    m_Buttons.push_back(button);
}

void GraphMenu::RequestValueTextUpdate()
{
    // Goes through the m_Graph handle rather than m_Control, because the handle can answer null;
    // the request is then dropped.
    if (auto* graph = m_Graph.GetAs<GraphControl>()) {
        graph->RequestValueTextUpdate();
    }
}

std::uint16_t GraphMenu::RowFontSize(float listHeight, std::uint32_t rows, std::uint16_t setting)
{
    // The setting is a lower bound, not the size itself. A list 180 high with 4 rows allows 45,
    // which is used up to MaximumRowFont; with 20 rows only 9 would fit, so a setting of 12 wins
    // and the rows run past the list. Zero rows count as one to avoid a division by zero.
    const auto fitted =
        static_cast<std::int64_t>(listHeight / static_cast<float>(std::max(rows, 1u)));
    const std::int64_t size = std::max<std::int64_t>(fitted, setting);
    return static_cast<std::uint16_t>(std::min<std::int64_t>(size, MaximumRowFont));
}

void GraphMenu::BuildRows()
{
    GraphRuntimeAbs* runtime = GraphRuntimeAbs::Get();
    const auto& legend = m_Control.GetLegend();
    // A graph without curves still gets one row. A row with no legend entry has an empty text and
    // a black swatch.
    const std::uint32_t rows = std::max<std::uint32_t>(m_Control.GetCurveCount(), 1);
    const std::uint16_t setting = runtime != nullptr ? runtime->GetListFontSize() : 12;
    m_RowFontSize = RowFontSize(m_ListRect.GetHeight(), rows, setting);
    const FontResource_t font = runtime != nullptr ? runtime->GetListFont(m_RowFontSize) : 0;
    float lineHeight = static_cast<float>(m_RowFontSize);
    if (Rnd::GraphicsFacade::IsInstalled()) {
        // A font whose metrics are not known yet answers a line of a few pixels: a row keeps
        // at least its font size, so that a finger can hit it.
        lineHeight = std::max(lineHeight, Rnd::GraphicsFacade::Fnt().GetLineHeight(font));
    }
    // Rows are stacked without gaps, the padding being part of each. A line height of 28 gives a
    // pitch of 32 and rows starting at 0, 32 and 64.
    const float pitch = lineHeight + RowPadding;
    const std::uint32_t textColour = RowTextColour(m_BorderColour);
    float y = 0;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const bool known = i < legend.size();
        std::string text =
            known && runtime != nullptr ? runtime->GetText(legend[i].nameText) : std::string();
        const std::uint32_t colour = known ? legend[i].colour : 0xFF000000u;
        auto* row = new GraphMenuCurveRow(m_List, m_Control,
                                          CGUIRect(0, y, m_ListRect.GetWidth(), y + pitch), font, i,
                                          std::move(text), colour, textColour);
        m_Rows.push_back(row);
        y += pitch;
    }
}

bool GraphMenu::CurveMaskChanged() const
{
    // Compares end states, not clicks: a curve switched off and on again counts as unchanged.
    return m_SavedMask != m_Control.ActiveCurveMask();
}

std::uint32_t GraphMenu::RowTextColour(std::uint32_t background)
{
    // An alpha of zero draws no background: the graph beneath shows through.
    if (background <= 0xFFFFFFu) {
        return 0xFF000000u;
    }
    const std::uint32_t r = background >> 16 & 0xFFu, g = background >> 8 & 0xFFu,
                        b = background & 0xFFu;
    // Weighted brightness in thousandths, from 0 to 255000, with the split near the middle. Pure
    // green gives 587 * 255 = 149685 and black text; pure blue gives 114 * 255 = 29070 and white
    // text.
    return r * 299 + g * 587 + b * 114 < 128'000 ? 0xFFFFFFFFu : 0xFF000000u;
}

bool GraphMenu::DoDraw()
{
    if (Controls::Element* appearance = GetAppearanceElement()) {
        appearance->Draw();
    }
    // The border element fills the box; drawn after the children it would hide them.
    DrawFixedElementsOf();
    return true;
}

} // namespace Graphs
