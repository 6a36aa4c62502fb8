// The trend graph's menu (opening on a tap, auto-close, the stored curve mask) and the screen's
// registries of graphs and of the command buttons that show their times or switch autoscroll.
// Every entry is a weak kit handle: a destroyed graph or button counts as absent.
#include <trend/GraphControl.h>

#include <trend/GraphMenu.h>

#include <map>

namespace Graphs {

namespace {

constexpr std::uint16_t StartTimeCode = 3072;
constexpr std::uint16_t EndTimeCode = 3073;
constexpr std::uint16_t RulerTimeCode = 3074;
constexpr std::uint16_t AutoscrollCode = 3090;

bool IsGraphCode(std::uint16_t code)
{
    return code == StartTimeCode || code == EndTimeCode || code == RulerTimeCode ||
           code == AutoscrollCode;
}

// The raw pointer may be followed only while `object` is still non-null, because the handle is
// what shows that the button has been destroyed.
struct PendingButton
{
    CGUIObjectHandle object;
    GraphCommandButtonAbs* button;
    std::uint32_t parameter;
};

std::map<std::uint32_t, CGUIObjectHandle>& Controls()
{
    static std::map<std::uint32_t, CGUIObjectHandle> controls;
    return controls;
}

// Waiting buttons by code, then by the item id of the graph they want. The inner multimap lets
// several buttons wait for the same graph under one code.
std::map<std::uint16_t, std::multimap<std::uint32_t, PendingButton>>& Pending()
{
    static std::map<std::uint16_t, std::multimap<std::uint32_t, PendingButton>> pending;
    return pending;
}

} // namespace

GraphControl* GraphControl::Find(std::uint32_t itemId)
{
    auto found = Controls().find(itemId);
    return found == Controls().end() ? nullptr : found->second.GetAs<GraphControl>();
}

void GraphControl::AddToRegistry()
{
    // The first graph of an id stays while it lives.
    if (Find(m_ItemId) == nullptr) {
        // Assigning through the index also overwrites an entry whose graph has died; an emplace
        // would leave the dead handle in place.
        Controls()[m_ItemId] = CGUIObjectHandle(this);
    }
}

void GraphControl::RemoveFromRegistry()
{
    auto found = Controls().find(m_ItemId);
    // A second graph with the same id was not entered, so its removal must leave the first one's
    // entry alone.
    if (found != Controls().end() && found->second == this) {
        Controls().erase(found);
    }
}

void GraphControl::RegisterCommandButton(std::uint32_t itemId, std::uint32_t parameter,
                                         GraphCommandButtonAbs& button, std::uint16_t code)
{
    // Other codes are dropped here, so the default branch in BindButton receives just the
    // autoscroll code from this path.
    if (!IsGraphCode(code)) {
        return;
    }
    if (GraphControl* graph = Find(itemId)) {
        graph->BindButton(button, code, parameter);
        return;
    }
    Pending()[code].emplace(itemId, PendingButton{CGUIObjectHandle(button.GetKitObject()), &button,
                                                  code == AutoscrollCode ? 0 : parameter});
}

// Binds the buttons that registered before this graph could be found. Their entries stay in the
// map, so a later graph with the same id finds them again.
void GraphControl::ResolvePendingButtons()
{
    for (auto& [code, entries] : Pending()) {
        auto [first, last] = entries.equal_range(m_ItemId);
        for (auto it = first; it != last; ++it) {
            // A button that went before its graph came counts as absent.
            if (it->second.object) {
                BindButton(*it->second.button, code, it->second.parameter);
            }
        }
    }
}

void GraphControl::BindButton(GraphCommandButtonAbs& button, std::uint16_t code,
                              std::uint32_t parameter)
{
    std::shared_ptr<Tag::Value> value;
    switch (code) {
    case StartTimeCode:
        value = m_StartTime;
        break;
    case EndTimeCode:
        value = m_EndTime;
        break;
    case RulerTimeCode:
        value = m_RulerTime;
        break;
    default:
        value = m_Autoscroll;
        break;
    }
    button.BindGraphValue(code, std::move(value), parameter);
    m_Buttons.push_back({CGUIObjectHandle(button.GetKitObject()), &button});
}

void GraphControl::ClearButtonRegistry()
{
    Pending().clear();
    Controls().clear();
}

// Unlike ClearButtonRegistry, this keeps the waiting buttons, which can still be bound to graphs
// that come later.
void GraphControl::ClearControlRegistry()
{
    Controls().clear();
}

bool GraphControl::IsLargeEnoughForMenu(const CGUIRect& rect)
{
    // Both bounds are exclusive: 201 by 81 passes, while 200 by 81 and 201 by 80 do not.
    return rect.GetWidth() > 200 && rect.GetHeight() > 80;
}

void GraphControl::ToggleMenu()
{
    // A set m_Pressed uses up one call: the menu stays as it is and the next call toggles it.
    if (!m_MenuAllowed || m_Pressed) {
        m_Pressed = false;
        return;
    }
    if (GetMenu() != nullptr) {
        CloseMenu();
    } else if (IsLargeEnoughForMenu(GetAbsRect())) {
        auto* menu = new GraphMenu(*this, GetParent(), m_MenuBorderColour);
        m_Menu = CGUIObjectHandle(menu);
        StartAnimationTimer(MenuAutoCloseMs);
    } else {
        m_Runtime->PostError("Graph control is too small for the Menu!");
    }
}

GraphMenu* GraphControl::GetMenu() const
{
    return m_Menu.GetAs<GraphMenu>();
}

void GraphControl::CloseMenu()
{
    GraphMenu* menu = GetMenu();
    if (menu == nullptr) {
        return;
    }
    StopAnimationTimer();
    // The menu itself knows whether the mask changed, so it is asked before it is deleted.
    if (menu->HasActiveChartChanged()) {
        m_Runtime->SetGraphsActiveCharts(m_Instance, static_cast<std::int32_t>(m_CurveMask));
    }
    // Emptied before the delete, so that GetMenu already answers null while the menu is being
    // destroyed.
    m_Menu = CGUIObjectHandle();
    delete menu;
    InvalidateArea();
}

void GraphControl::DoAnimate(std::uint32_t /*elapsedMs*/)
{
    // The menu can go without CloseMenu, which would then return before stopping the timer, so it
    // is stopped here.
    if (GetMenu() == nullptr) {
        StopAnimationTimer();
        return;
    }
    // Texts marked dirty since the last tick buy the menu another full wait; a tick that finds the
    // flag clear closes it.
    if (m_TextsDirty) {
        m_TextsDirty = false;
        StartAnimationTimer(MenuAutoCloseMs);
    } else {
        CloseMenu();
    }
}

} // namespace Graphs
