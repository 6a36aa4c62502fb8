/*
 * Shows a row or column of sub-screens in a touch scroll view and moves between them by button,
 * swipe, free drag or scroll bar. AddObject collects the sub-screens, conditions on tags decide
 * which are hidden, and ScrollToCurrent rebuilds the visible list, the layout and the scroll bars
 * from that. Page changes go through ShowSubScreen, while Settle works backwards from the scroll
 * position to the current index and the button state. m_Current counts in m_Visible, whose entries
 * are in turn indexes into m_SubScreens, so the two kinds of index must not be mixed. Navigation
 * buttons and containers find each other by number through two static maps, whichever is created
 * first.
 */
#include <controls/SubScreenContainer.h>

#include <render/GraphicsFacade.h>

#include <services/DeferredCallQueue.h>

#include <tags/Value.h>

#include <kit/GUI.h>
#include <kit/GUITimer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Controls {

namespace {

using Tiller::Utility::DeferredCallQueue;

// Maps item numbers to live containers without owning them. The map is a function-local static, so
// it exists on first use whatever the order of static initialisation.
std::map<uint32_t, SubScreenContainer*>& Registry()
{
    static std::map<uint32_t, SubScreenContainer*> registry;
    return registry;
}

// Buttons whose container does not exist yet, per function id; held weakly, so that a button
// gone with its pop-up is never touched.
std::map<uint16_t, std::multimap<uint32_t, CGUIObjectHandle>>& Pending()
{
    // A multimap per function, since several buttons may wait for the same container number.
    static std::map<uint16_t, std::multimap<uint32_t, CGUIObjectHandle>> pending;
    return pending;
}

bool IsNavigationFunction(uint16_t id)
{
    return id == SubScreenContainer::NextFunction || id == SubScreenContainer::PrevFunction ||
           id == SubScreenContainer::FirstFunction || id == SubScreenContainer::LastFunction;
}

// Pulls each side in by one unit so that a sliver left by a fractional scroll position does not
// count as shown. With a page from 0 to 800 and the view starting at 799.5, the shrunk page ends
// at 799 and is no longer hit.
CGUIRect Shrunk(const CGUIRect& rect)
{
    return CGUIRect(rect.GetX1() + 1, rect.GetY1() + 1, rect.GetX2() - 1, rect.GetY2() - 1);
}

// The comparisons are strict, so rectangles that only share an edge do not intersect.
bool Intersects(const CGUIRect& a, const CGUIRect& b)
{
    return a.GetX1() < b.GetX2() && b.GetX1() < a.GetX2() && a.GetY1() < b.GetY2() &&
           b.GetY1() < a.GetY2();
}

} // namespace

// Reads the background from the start of the record in the byte order of the host; memcpy needs no
// alignment of the bytes. The bytes at offsets 5 and 6 are not read.
SubScreenRecord SubScreenRecord::Parse(std::span<const uint8_t, Size> bytes)
{
    SubScreenRecord record;
    std::memcpy(&record.background, bytes.data(), sizeof record.background);
    record.flags = bytes[4];
    record.childCount = bytes[7];
    return record;
}

// The bar is created with no size and keeps a reference to the container, which therefore has to
// outlive it.
SubScreenScrollBar::SubScreenScrollBar(CGUICompositeObject* parent, Orientation_t orientation,
                                       SubScreenContainer& container)
    : CGUIScrollBar(parent, 0, 0, 0, 0, orientation), m_Container(container)
{}

bool SubScreenScrollBar::DoClick(eC_Value x, eC_Value y)
{
    m_Container.OnScrollBarReleased();
    return CGUIScrollBar::DoClick(x, y);
}

bool SubScreenScrollBar::DoButtonUp(eC_Value x, eC_Value y)
{
    m_Container.OnScrollBarReleased();
    return CGUIScrollBar::DoButtonUp(x, y);
}

SubScreenContainer::SubScreenContainer(SubscriptionHostAbs* host, CGUICompositeObject* kitParent,
                                       DeferredCallQueue* calls, SubScreenPositionsAbs* positions,
                                       const ItemHead& head, const SubScreenRecord& record)
    : TouchScrollViewBase(host, kitParent, RectOfHead(head), true), m_Calls(calls),
      m_Positions(positions), m_Number(head.itemNumber), m_ScrollMode(record.ScrollMode()),
      m_ButtonMode(record.ButtonMode()),
      m_Vertical((record.flags & SubScreenRecord::Vertical) != 0),
      m_ShowScrollBar((record.flags & SubScreenRecord::ShowScrollBar) != 0),
      m_Paging((record.flags & SubScreenRecord::Paging) != 0),
      m_Animated((record.flags & SubScreenRecord::AnimatedPageChange) != 0),
      m_Background(record.background)
{
    ApplyItemHead(head);
    SetItemType(ItemType);
    // Only free scrolling lets the content run on after a fling, so only that mode sets its own
    // deceleration.
    if (m_ScrollMode == FreeScrolling)
        SetDeceleration(FreeDeceleration);
    if (m_ScrollMode != NoTouchScrolling) {
        SetTouchScrollEnabled(true);
        SetTouchScrolling(m_Vertical, !m_Vertical);
    }
    SetHorizontalScrollBar(new SubScreenScrollBar(nullptr, CGUISlider::SLD_HORIZONTAL, *this));
    SetVerticalScrollBar(new SubScreenScrollBar(nullptr, CGUISlider::SLD_VERTICAL, *this));
    // With swipe paging the bars merely show the position: they are disabled and drawn with a
    // different alpha. The pointers are read back from the view and may be null.
    for (CGUIScrollBar* bar : {GetHorizontalScrollBar(), GetVerticalScrollBar()}) {
        if (bar != nullptr && m_ScrollMode == SwipePaging) {
            bar->SetDisabledRecursive(true);
            bar->SetAlpha(DisabledBarAlpha);
        }
    }
    // Both bars stay hidden here; UpdateScrollBars chooses their modes once the visible list has
    // been rebuilt.
    SetScrollBarModes(SCROLLBAR_HIDDEN, SCROLLBAR_HIDDEN);
    SetSnapping(SNAP_NONE, 0);
    // Must come before the hiding below, which reaches only buttons already in the lists.
    LinkPendingButtons();
    // emplace does not replace an entry, so with a duplicate number the container registered first
    // stays the one that Find returns.
    Registry().emplace(m_Number, this);
    // The view starts at the first sub-screen, so First and Prev start hidden. m_AtFirst remembers
    // this, and UpdateButtons shows them again when that position is left.
    if (m_ButtonMode == HidingButtons) {
        ShowButtons(m_FirstButtons, false);
        ShowButtons(m_PrevButtons, false);
        m_AtFirst = true;
    }
}

SubScreenContainer::~SubScreenContainer()
{
    // The entry may belong to another container with the same number, or be gone after
    // ClearRegistry, so it is erased only if it points to this object.
    const auto found = Registry().find(m_Number);
    if (found != Registry().end() && found->second == this)
        Registry().erase(found);
    m_SettleTimer.StopAnimationTimer();
    delete m_Filler;
    m_Filler = nullptr;
    // Detaching walks the conditions in m_SubScreens, so it has to happen while the entries still
    // exist.
    BindConditions(false);
    // Sub-screens taken out of the view belong to the container; the others go with the view.
    for (Entry& entry : m_SubScreens)
        if (entry.group->GetParent() == nullptr)
            delete entry.group;
    // Queued calls hold a plain pointer to this object and would run on freed memory. Each pair of
    // handler and argument that this class posts is cancelled: SwitchScrolling with 0 and 1,
    // UpdateSubScreen with 0.
    if (m_Calls != nullptr) {
        m_Calls->Cancel(DeferredCallQueue::SwitchScrolling, this, 0);
        m_Calls->Cancel(DeferredCallQueue::SwitchScrolling, this, 1);
        m_Calls->Cancel(DeferredCallQueue::UpdateSubScreen, this, 0);
    }
}

// Copies the live handles waiting for this number into the four button lists. They are not taken
// out of the pending map, so a container created later with the same number finds them again,
// until ClearPendingButtons.
void SubScreenContainer::LinkPendingButtons()
{
    const std::pair<uint16_t, std::vector<CGUIObjectHandle>*> lists[] = {
        {NextFunction, &m_NextButtons},
        {PrevFunction, &m_PrevButtons},
        {FirstFunction, &m_FirstButtons},
        {LastFunction, &m_LastButtons}};
    for (const auto& [id, list] : lists) {
        auto& pending = Pending()[id];
        const auto [begin, end] = pending.equal_range(m_Number);
        for (auto it = begin; it != end; ++it)
            if (it->second)
                list->push_back(it->second);
    }
}

// Lets button and container be created in either order: with the container present the button
// joins its list directly, otherwise it waits for LinkPendingButtons. Null buttons and other
// function ids are ignored.
void SubScreenContainer::RegisterNavigationButton(uint32_t container, CGUIObject* button,
                                                  uint16_t functionId)
{
    if (button == nullptr || !IsNavigationFunction(functionId))
        return;
    SubScreenContainer* found = Find(container);
    if (found == nullptr) {
        Pending()[functionId].emplace(container, CGUIObjectHandle(button));
        return;
    }
    switch (functionId) {
    case NextFunction:
        found->m_NextButtons.emplace_back(button);
        break;
    case PrevFunction:
        found->m_PrevButtons.emplace_back(button);
        break;
    case FirstFunction:
        found->m_FirstButtons.emplace_back(button);
        break;
    // Only LastFunction can arrive here, because other ids were turned away at the top.
    default:
        found->m_LastButtons.emplace_back(button);
        break;
    }
}

void SubScreenContainer::ClearPendingButtons()
{
    Pending().clear();
}

// Forgets the containers without deleting them; their destructors cope with a missing entry.
void SubScreenContainer::ClearRegistry()
{
    Registry().clear();
}

SubScreenContainer* SubScreenContainer::Find(uint32_t container)
{
    const auto found = Registry().find(container);
    return found == Registry().end() ? nullptr : found->second;
}

// Static entry point with a plain object pointer and an int; any argument but 0 means that the
// scroll offset is kept.
void SubScreenContainer::ScrollToCurrentHandler(void* object, int keep)
{
    static_cast<SubScreenContainer*>(object)->ScrollToCurrent(keep != 0);
}

void SubScreenContainer::SettleHandler(void* object, int)
{
    static_cast<SubScreenContainer*>(object)->Settle();
}

void SubScreenContainer::PostDeferred(int handler, int argument)
{
    if (m_Calls != nullptr)
        m_Calls->Post(handler, this, argument);
}

// The position counts all sub-screens, hidden ones included, and gives null past the end.
CGUIObject* SubScreenContainer::GetSubScreen(size_t position) const
{
    return position < m_SubScreens.size() ? m_SubScreens[position].group : nullptr;
}

// Each object goes on to the view, but only sub-screens also get an entry. A new entry counts as
// visible until its conditions are evaluated, and it has no place in the row until
// LayoutSubScreens runs.
bool SubScreenContainer::AddObject(CGUIObject* object)
{
    ScreenItem* item = ScreenItem::Of(object);
    if (item != nullptr && item->GetItemType() == SubScreenItemType) {
        Entry entry{object, {}, false};
        if (auto* group = dynamic_cast<SubScreenGroupAbs*>(object)) {
            group->SetSubScreen(true);
            entry.conditions = group->GetSubScreenConditions();
        }
        m_SubScreens.push_back(std::move(entry));
        m_Visible.push_back(static_cast<uint16_t>(m_SubScreens.size() - 1));
    }
    return TouchScrollViewBase::AddObject(object);
}

// "Along" means in the scroll direction: height and y when vertical, width and x otherwise. The
// layout, paging and position code relies on these helpers to serve both directions.
float SubScreenContainer::SizeAlong(const CGUIObject& object) const
{
    return m_Vertical ? object.GetHeight() : object.GetWidth();
}

float SubScreenContainer::PositionAlong(const CGUIObject& object) const
{
    return m_Vertical ? object.GetRelYPos() : object.GetRelXPos();
}

float SubScreenContainer::GetScrollPosition() const
{
    return m_Vertical ? GetScrollPosY() : GetScrollPosX();
}

void SubScreenContainer::ScrollAlong(float position)
{
    if (m_Vertical)
        ScrollTo(GetScrollPosX(), position);
    else
        ScrollTo(position, GetScrollPosY());
}

// Recomputes the hidden flags, for all entries with conditions when forced, otherwise just for
// those that use the changed data. m_Visible keeps the old list until ScrollToCurrent rebuilds it,
// so flags and list can differ for a while.
void SubScreenContainer::EvaluateVisibility(bool force, DataModel::DataAbs* changed)
{
    bool evaluated = false;
    for (Entry& entry : m_SubScreens) {
        if (entry.conditions.empty())
            continue;
        if (!force && std::none_of(entry.conditions.begin(), entry.conditions.end(),
                                   [changed](const SubScreenCondition& c) {
                                       return c.tag != nullptr && c.tag->GetData() == changed;
                                   }))
            continue;
        // One matching condition is enough to hide. With expected 1 the sub-screen hides while the
        // tag is true, with expected 0 while it is false; a condition without a tag never matches.
        entry.hidden = std::any_of(
            entry.conditions.begin(), entry.conditions.end(), [](const SubScreenCondition& c) {
                return c.tag != nullptr && c.tag->AsBool() == (c.expected != 0);
            });
        evaluated = true;
    }
    if (force || evaluated)
        PostDeferred(DeferredCallQueue::SwitchScrolling, force ? 1 : 0);
}

// Rebuilds the layout but keeps the view at the same place within the current sub-screen. For
// example, with heights of 400, current index 1 and a scroll position of 450, the offset is 50; if
// sub-screen 0 becomes hidden, the current one moves to 0 and the view scrolls to 50.
void SubScreenContainer::ScrollToCurrent(bool keep)
{
    const bool remember = keep || m_ScrollMode != NoTouchScrolling;
    float offset = 0;
    const CGUIObject* current = nullptr;
    if (m_Current >= 0 && static_cast<size_t>(m_Current) < m_Visible.size())
        current = m_SubScreens[m_Visible[static_cast<size_t>(m_Current)]].group;
    // Has to be measured before the rebuild, which moves the sub-screens and changes what
    // m_Current refers to.
    if (remember && current != nullptr)
        offset = GetScrollPosition() - PositionAlong(*current);
    RebuildVisibleList();
    UpdateScrollBars();
    if (remember && current != nullptr) {
        // The current sub-screen may be hidden now: keep the offset from where it would be.
        const auto found = std::find_if(m_Visible.begin(), m_Visible.end(), [&](uint16_t p) {
            return m_SubScreens[p].group == current;
        });
        float position = 0;
        if (found != m_Visible.end()) {
            position = PositionAlong(*current);
        } else if (!m_Visible.empty()) {
            // The current sub-screen has been hidden, so the one now at its index stands in, or
            // the last one if the list became too short: index 2 of a list cut to two entries
            // becomes 1.
            const size_t index =
                std::min<size_t>(static_cast<size_t>(m_Current), m_Visible.size() - 1);
            position = PositionAlong(*m_SubScreens[m_Visible[index]].group);
        }
        ScrollAlong(position + offset);
    }
    // Derives m_Current and the buttons afresh from the new scroll position, since the old index
    // counted in the old list.
    Settle();
    InvalidateArea();
}

// Must follow each change of the hidden flags; it refills m_Visible, sums the sizes into m_Total
// for placing the filler, and lays everything out again.
void SubScreenContainer::RebuildVisibleList()
{
    m_Total = 0;
    m_Visible.clear();
    for (size_t i = 0; i < m_SubScreens.size(); ++i) {
        if (m_SubScreens[i].hidden)
            continue;
        m_Visible.push_back(static_cast<uint16_t>(i));
        m_Total += SizeAlong(*m_SubScreens[i].group);
    }
    // An empty container without a painted background lets input through to what lies behind it.
    // The limit is the one DoDraw uses to decide whether to paint.
    if (!m_Visible.empty())
        SetPassThrough(false);
    else if (m_Background < 0x1000000u)
        SetPassThrough(true);
    LayoutSubScreens();
    UpdateFiller();
    // Makes the next Settle do its work even if the scroll position happens to be the same as
    // before the rebuild.
    m_LastPosition = -1;
}

// Empties the content and puts the visible sub-screens back end to end. Horizontal widths of 300
// and 200 give positions 0 and 300, and the differing width clears m_AllSameWidth, which turns off
// the filler.
void SubScreenContainer::LayoutSubScreens()
{
    if (m_SubScreens.empty())
        return;
    CGUICompositeObject* content = GetContent();
    // Taking the last child each time keeps the loop independent of shifting indexes. The
    // sub-screens are only removed, not deleted, as m_SubScreens still points to them.
    while (content->GetNumberOfChildren() > 0)
        TouchScrollViewBase::RemoveObject(content->GetChild(content->GetNumberOfChildren() - 1));
    // The loop above has already taken the filler out of the content, so no child pointer to it is
    // left there.
    delete m_Filler;
    m_Filler = nullptr;
    m_FillerCount = 0;
    float position = 0;
    const float firstWidth =
        m_Visible.empty() ? 0 : m_SubScreens[m_Visible.front()].group->GetWidth();
    for (uint16_t index : m_Visible) {
        CGUIObject* group = m_SubScreens[index].group;
        if (m_Vertical)
            group->SetRelPos(0, position);
        else
            group->SetRelPos(position, 0);
        group->SetDisabled(false);
        group->SetInvisible(false);
        group->SetFocusable(true);
        // Calls the base on purpose: this class's own AddObject would enter the sub-screen in
        // m_SubScreens a second time.
        TouchScrollViewBase::AddObject(group);
        position += SizeAlong(*group);
        if (group->GetWidth() != firstWidth)
            m_AllSameWidth = false;
    }
}

// With paging, adds empty space after the last sub-screen so that it too can be scrolled to the
// start of the view. In a view 600 high with three sub-screens of 400 the last starts at 800, but
// content of 1200 scrolls only to 600; a filler of 200 makes 800 reachable.
void SubScreenContainer::UpdateFiller()
{
    if (!m_Paging || !m_AllSameWidth || m_Visible.empty())
        return;
    const CGUIObject& last = *m_SubScreens[m_Visible.back()].group;
    float width = 0;
    float height = 0;
    if (m_Vertical) {
        height = GetHeight() >= last.GetHeight() ? GetHeight() - last.GetHeight() : 0;
        width = GetWidth();
    } else {
        width = GetWidth() >= last.GetWidth() ? GetWidth() - last.GetWidth() : 0;
        height = GetHeight();
    }
    // The last sub-screen already fills the view, so no padding is needed.
    if (width == 0 || height == 0)
        return;
    m_Filler = new CGUICompositeObject(nullptr, m_Vertical ? 0 : m_Total, m_Vertical ? m_Total : 0,
                                       width, height);
    // The filler is mere space and must take neither input nor focus.
    m_Filler->SetDisabled(true);
    m_Filler->SetFocusable(false);
    TouchScrollViewBase::AddObject(m_Filler);
    m_FillerCount = 1;
}

// Only the bar in the scroll direction can show. Snapping is cleared first, and ConfigureTouch
// sets it again where paging wants it.
void SubScreenContainer::UpdateScrollBars()
{
    const ScrollBarMode_t shown = m_ShowScrollBar ? SCROLLBAR_SHOWN : SCROLLBAR_HIDDEN;
    SetScrollBarModes(m_Vertical ? shown : SCROLLBAR_HIDDEN, m_Vertical ? SCROLLBAR_HIDDEN : shown);
    SetSnapping(SNAP_NONE, 0);
    if (!m_Visible.empty() && m_AllSameWidth)
        ConfigureTouch(true);
}

// Passes half the size of the first sub-screen as the distance, 400 for one of 800. With fewer
// than two visible sub-screens the snapping stays as it was.
void SubScreenContainer::SetUpSnapping()
{
    if (m_Visible.size() < 2 || m_SubScreens.empty())
        return;
    SetSnapping(m_Vertical ? SNAP_VERTICAL : SNAP_HORIZONTAL,
                SizeAlong(*m_SubScreens.front().group) / 2);
}

// Brings touch axes and snapping in line with the mode: both off without touch scrolling, one axis
// without snapping in free movement. The flag matters only with paging, where false leaves the
// current settings untouched.
void SubScreenContainer::ConfigureTouch(bool flag)
{
    if (m_ScrollMode == NoTouchScrolling) {
        SetSnapping(SNAP_NONE, 0);
        SetTouchScrolling(false, false);
        return;
    }
    if (m_Paging) {
        if (flag) {
            SetTouchScrolling(m_Vertical, !m_Vertical);
            SetUpSnapping();
        }
        return;
    }
    SetTouchScrolling(m_Vertical, !m_Vertical);
    SetSnapping(SNAP_NONE, 0);
}

// Scrolls to a sub-screen with snapping set up, and afterwards takes the snapping away again in
// the modes that do not use it. The callers set m_Current and the buttons themselves.
void SubScreenContainer::ShowSubScreen(CGUIObject* subScreen, bool immediate)
{
    if (m_ScrollMode != NoTouchScrolling && m_Paging)
        ConfigureTouch(true);
    else
        SetUpSnapping();
    if (!immediate && m_Animated && m_Paging) {
        ScrollToObject(subScreen, true);
    } else {
        ScrollToObject(subScreen, false);
        // A jump has no animation at whose end DoAnimate would settle, so the next DoDraw does it.
        m_SettlePending = true;
    }
    if (m_ScrollMode == NoTouchScrolling) {
        SetSnapping(SNAP_NONE, 0);
        SetTouchScrolling(false, false);
    } else if (!m_Paging) {
        SetTouchScrolling(m_Vertical, !m_Vertical);
        SetSnapping(SNAP_NONE, 0);
    }
}

void SubScreenContainer::ShowButtons(std::vector<CGUIObjectHandle>& buttons, bool shown)
{
    // A button gone with its screen or pop-up leaves the list here.
    std::erase_if(buttons, [](const CGUIObjectHandle& handle) { return !handle; });
    for (const CGUIObjectHandle& handle : buttons)
        handle.Get()->SetInvisible(!shown);
}

// Hides the pair of buttons that leads nowhere and shows the other pair again. m_AtFirst and
// m_AtLast record which pair is hidden, so a pair is shown again only on leaving its end. Going
// from 0 to 1 of three brings back First and Prev, going on to 2 hides Last and Next.
void SubScreenContainer::UpdateButtons(Buttons state)
{
    if (m_ButtonMode != HidingButtons)
        return;
    switch (state) {
    case Buttons::AtFirst:
        ShowButtons(m_FirstButtons, false);
        ShowButtons(m_PrevButtons, false);
        m_AtFirst = true;
        if (m_AtLast) {
            ShowButtons(m_LastButtons, true);
            ShowButtons(m_NextButtons, true);
            m_AtLast = false;
        }
        break;
    case Buttons::AtLast:
        ShowButtons(m_LastButtons, false);
        ShowButtons(m_NextButtons, false);
        m_AtLast = true;
        if (m_AtFirst) {
            ShowButtons(m_FirstButtons, true);
            ShowButtons(m_PrevButtons, true);
            m_AtFirst = false;
        }
        break;
    case Buttons::Middle:
        // One test after the other suffices, since entering either end clears the flag of the
        // opposite one.
        if (m_AtFirst) {
            ShowButtons(m_FirstButtons, true);
            ShowButtons(m_PrevButtons, true);
            m_AtFirst = false;
        } else if (m_AtLast) {
            ShowButtons(m_LastButtons, true);
            ShowButtons(m_NextButtons, true);
            m_AtLast = false;
        }
        break;
    }
}

bool SubScreenContainer::NextSubScreen()
{
    const auto n = static_cast<int32_t>(m_Visible.size());
    if (m_Current + 1 >= n)
        return false;
    ShowSubScreen(m_SubScreens[m_Visible[static_cast<size_t>(m_Current + 1)]].group, false);
    // Uses the target index, as m_Current has not moved yet: from 1 of three the target is 2,
    // equal to n - 1, hence AtLast.
    UpdateButtons(m_Current + 1 == n - 1 ? Buttons::AtLast : Buttons::Middle);
    // The index moves on at once, even if an animated scroll is still under way, so a further call
    // can already aim at the sub-screen after it.
    ++m_Current;
    return true;
}

bool SubScreenContainer::PrevSubScreen()
{
    const auto n = static_cast<int32_t>(m_Visible.size());
    if (n == 0)
        return false;
    // The list may have become shorter since m_Current was set.
    m_Current = std::min(m_Current, n - 1);
    CGUIObject* current = m_SubScreens[m_Visible[static_cast<size_t>(m_Current)]].group;
    // If the view is already some way into the current sub-screen, the first step back goes to its
    // start and the index stays. With the start at 800, a scroll position of 950 returns to 800;
    // from exactly 800 the previous sub-screen is shown.
    if (GetScrollPosition() > PositionAlong(*current)) {
        ShowSubScreen(current, false);
        UpdateButtons(m_Current == 0 ? Buttons::AtFirst : Buttons::Middle);
        return true;
    }
    if (m_Current == 0)
        return false;
    ShowSubScreen(m_SubScreens[m_Visible[static_cast<size_t>(m_Current - 1)]].group, false);
    UpdateButtons(m_Current - 1 == 0 ? Buttons::AtFirst : Buttons::Middle);
    --m_Current;
    return true;
}

// The position counts all sub-screens, so it is looked up in m_Visible first; a hidden, negative
// or unknown one gives false and changes nothing.
bool SubScreenContainer::GotoSubScreen(int32_t position)
{
    const auto found = std::find(m_Visible.begin(), m_Visible.end(), position);
    if (position < 0 || found == m_Visible.end())
        return false;
    const auto index = static_cast<int32_t>(found - m_Visible.begin());
    const auto n = static_cast<int32_t>(m_Visible.size());
    ShowSubScreen(m_SubScreens[*found].group, false);
    UpdateButtons(index == 0 ? Buttons::AtFirst
                             : (index == n - 1 ? Buttons::AtLast : Buttons::Middle));
    m_Current = index;
    return true;
}

bool SubScreenContainer::FirstSubScreen(bool immediate)
{
    if (m_Visible.empty())
        return false;
    ShowSubScreen(m_SubScreens[m_Visible.front()].group, immediate);
    UpdateButtons(Buttons::AtFirst);
    m_Current = 0;
    return true;
}

bool SubScreenContainer::LastSubScreen()
{
    if (m_Visible.empty())
        return false;
    ShowSubScreen(m_SubScreens[m_Visible.back()].group, false);
    UpdateButtons(Buttons::AtLast);
    m_Current = static_cast<int32_t>(m_Visible.size()) - 1;
    return true;
}

void SubScreenContainer::FocusCurrent()
{
    if (m_Visible.empty())
        return;
    m_Current = std::min(m_Current, static_cast<int32_t>(m_Visible.size()) - 1);
    if (CGUI* root = CGUI::Instance())
        root->SetFocus(m_SubScreens[m_Visible[static_cast<size_t>(m_Current)]].group);
}

// Tests the visible sub-screens in order against the view in content coordinates, so with two
// partly in view the earlier one wins. For pages of 600 in a view of 600, scroll position 700
// gives index 1. The result is -1 if none is in view.
int32_t SubScreenContainer::FirstShownIndex() const
{
    const CGUIRect view(GetScrollPosX(), GetScrollPosY(), GetScrollPosX() + GetWidth(),
                        GetScrollPosY() + GetHeight());
    for (size_t i = 0; i < m_Visible.size(); ++i)
        if (Intersects(Shrunk(m_SubScreens[m_Visible[i]].group->GetRelRect()), view))
            return static_cast<int32_t>(i);
    return -1;
}

// Makes m_Current and the buttons follow the real scroll position after dragging, jumps and
// animations.
void SubScreenContainer::Settle()
{
    if (m_Visible.empty())
        return;
    m_SettleTimer.StopAnimationTimer();
    const float position = GetScrollPosition();
    // Nothing has moved since the last time. Callers that need the work done regardless set
    // m_LastPosition to -1 beforehand.
    if (position == m_LastPosition)
        return;
    m_LastPosition = position;
    m_Current = std::max(FirstShownIndex(), 0);
    const auto n = static_cast<int32_t>(m_Visible.size());
    UpdateButtons(m_Current == 0 ? Buttons::AtFirst
                                 : (m_Current == n - 1 ? Buttons::AtLast : Buttons::Middle));
}

// The flag keeps attaching and detaching in balance: a repeated call does nothing, and a tag used
// by several conditions is detached as often as it was attached.
void SubScreenContainer::BindConditions(bool bind)
{
    if (bind == m_ConditionsBound)
        return;
    for (const Entry& entry : m_SubScreens)
        for (const SubScreenCondition& condition : entry.conditions)
            if (condition.tag != nullptr) {
                if (bind)
                    AttachTag(condition.tag);
                else
                    DetachTag(condition.tag);
            }
    m_ConditionsBound = bind;
}

// On a fresh visit shows the first sub-screen and reserves a slot; on a return reads the next
// saved slot. Slots are taken in sequence, so containers must restore in the same order in which
// they reserved.
void SubScreenContainer::RestorePosition()
{
    if (m_Positions == nullptr || !m_Positions->IsReturning()) {
        FirstSubScreen(true);
        m_SlotIndex = m_Positions != nullptr ? m_Positions->AppendSlot() : -1;
        return;
    }
    const auto slot = m_Positions->ReadNextSlot();
    if (!slot) {
        m_SlotIndex = -1;
        m_Current = 0;
        return;
    }
    // The slot holds a position in the list of all sub-screens; one hidden since then gives the
    // first visible one.
    const auto found = std::find(m_Visible.begin(), m_Visible.end(), slot->subScreen);
    // Translates the saved position into an index in the visible list: 2 becomes 1 if sub-screen 1
    // is hidden now.
    m_Current = found == m_Visible.end() ? 0 : static_cast<int32_t>(found - m_Visible.begin());
    if (m_Visible.empty())
        return;
    if (found != m_Visible.end())
        ScrollAlong(static_cast<float>(slot->scrollPosition));
    else
        ScrollToObject(m_SubScreens[m_Visible.front()].group, false);
    FocusCurrent();
}

// The tags are attached before the evaluation reads them. The evaluation also posts a relayout,
// but the direct call is needed because RestorePosition already works with the new list.
void SubScreenContainer::ElementsScreenShown()
{
    TouchScrollViewBase::ElementsScreenShown();
    BindConditions(true);
    EvaluateVisibility(true, nullptr);
    // The visibility must be known before the saved position can be mapped.
    ScrollToCurrent(true);
    RestorePosition();
    PostDeferred(DeferredCallQueue::UpdateSubScreen, 0);
}

void SubScreenContainer::ElementsScreenHidden()
{
    BindConditions(false);
    if (m_Positions != nullptr && m_Positions->IsRecording() && m_SlotIndex >= 0) {
        SubScreenPositionsAbs::Slot slot;
        const int32_t shown = FirstShownIndex();
        const size_t index = shown >= 0 ? static_cast<size_t>(shown) : 0;
        // Stores the index among all sub-screens, not the visible one, so that it still fits if
        // the visibility differs on return.
        if (index < m_Visible.size())
            slot.subScreen = m_Visible[index];
        slot.scrollPosition = (shown >= 0 && static_cast<size_t>(m_Current) < m_Visible.size())
                                  ? static_cast<int32_t>(GetScrollPosition())
                                  : 0;
        m_Positions->WriteSlot(m_SlotIndex, slot);
    }
    TouchScrollViewBase::ElementsScreenHidden();
}

void SubScreenContainer::OnValueChanged(DataModel::DataAbs* changed)
{
    ControlBase::OnValueChanged(changed);
    EvaluateVisibility(false, changed);
}

// With swipe paging the press is not passed on, so it starts no scrolling; DoDrag records the
// movement, and the release decides.
bool SubScreenContainer::DoButtonDown(float x, float y)
{
    if (m_ScrollMode == SwipePaging)
        return false;
    return TouchScrollViewBase::DoButtonDown(x, y);
}

bool SubScreenContainer::DoButtonUp(float x, float y)
{
    DetectDragSwipe(x, y);
    if (m_ScrollMode == SwipePaging)
        return false;
    if (m_ScrollMode == FreeScrolling) {
        ConfigureTouch(m_Paging);
        // A finger that rested before the release does not fling.
        if (CGUITimer::GetTime() - GetLastDragTime() > SwipeMaxAgeMs)
            SetFlingVelocity(0, 0);
    }
    return CGUITouchScrollView::DoButtonUp(x, y);
}

bool SubScreenContainer::DoClick(float x, float y)
{
    if (m_ScrollMode == FreeScrolling) {
        ConfigureTouch(m_Paging);
        if (CGUITimer::GetTime() - GetLastDragTime() > SwipeMaxAgeMs)
            SetFlingVelocity(0, 0);
    } else if (m_ScrollMode == SwipePaging) {
        DetectDragSwipe(x, y);
    }
    SetSnapping(SNAP_NONE, 0);
    Settle();
    return CGUITouchScrollView::DoClick(x, y);
}

// With swipe paging the content stays still and the movement is only recorded; in free scrolling
// it follows the finger, in the scroll direction alone.
bool SubScreenContainer::DoDrag(float dx, float dy, float x, float y)
{
    switch (m_ScrollMode) {
    case SwipePaging:
        RecordDrag(dx, dy);
        return true;
    case FreeScrolling: {
        m_SettleTimer.StartAnimationTimer(SettleDelayMs, true);
        RecordDrag(dx, dy);
        float vx = GetFlingVelocityX();
        float vy = GetFlingVelocityY();
        // Strengthens weak flings in the scroll direction only: 1.5 becomes 3, -2 becomes -4 and 0
        // becomes 2, while 3 and above stay.
        float& v = m_Vertical ? vy : vx;
        if (std::fabs(v) < 3)
            v = v == 0 ? 2 : v * 2;
        SetFlingVelocity(vx, vy);
        ConfigureTouch(m_Paging);
        Settle();
        return CGUITouchScrollView::DoDrag(m_Vertical ? 0 : dx, m_Vertical ? dy : 0, x, y);
    }
    default:
        return false;
    }
}

// Turns a drag that was still moving shortly before the release into a flick. The larger delta
// picks the axis, a tie counting as vertical: dx -12 and dy 5 give direction 4, which
// OnGestureFlick takes as "next" in a horizontal container.
void SubScreenContainer::DetectDragSwipe(float x, float y)
{
    const bool recent = IsDragActive() && CGUITimer::GetTime() - GetLastDragTime() < SwipeMaxAgeMs;
    // Read before ResetDrag, which ends the recorded drag.
    const float dx = GetLastDeltaX();
    const float dy = GetLastDeltaY();
    ResetDrag();
    if (!recent)
        return;
    int32_t direction = 0;
    if (std::fabs(dy) < std::fabs(dx))
        direction = static_cast<int32_t>(dx) < 0 ? 4 : 2;
    else
        direction = static_cast<int32_t>(dy) < 0 ? 1 : 3;
    GetGestureReceiver().Flick(x, y, direction, 0);
}

// The content follows the finger: a flick towards smaller coordinates (1 or 4) goes forward, the
// opposite one (3 or 2) back. Flicks across the scroll direction are not handled.
bool SubScreenContainer::OnGestureFlick(float, float, int32_t direction, float)
{
    if (m_ScrollMode != SwipePaging)
        return false;
    if ((m_Vertical && direction == 1) || (!m_Vertical && direction == 4))
        return NextSubScreen();
    if ((m_Vertical && direction == 3) || (!m_Vertical && direction == 2))
        return PrevSubScreen();
    return false;
}

// Both release paths of the bar end here; the position check makes a second call without further
// movement do nothing.
void SubScreenContainer::OnScrollBarReleased()
{
    if (GetScrollPosition() != m_LastPosition) {
        Settle();
        SetUpSnapping();
    }
}

void SubScreenContainer::DoAnimate(uint32_t elapsedMs)
{
    m_SettleTimer.StopAnimationTimer();
    CGUITouchScrollView::DoAnimate(elapsedMs);
    if (!IsScrolling()) {
        // The scroll has ended, so Settle is forced to run even if it already saw this position.
        m_LastPosition = -1;
        Settle();
        if (m_ScrollMode == NoTouchScrolling) {
            SetSnapping(SNAP_NONE, 0);
            SetTouchScrolling(false, false);
        }
    }
}

bool SubScreenContainer::DoDraw()
{
    bool drew = false;
    // A top byte of zero means no background. Any other value is painted fully opaque: 0x01336699
    // is drawn as 0xFF336699.
    if (m_Background >= 0x1000000u) {
        Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), GetAbsRect(),
                                m_Background | 0xFF000000u, 1.0f);
        drew = true;
    }
    // Draw() stands first because the other way round a painted background would skip it.
    drew = Draw() || drew;
    if (m_SettlePending) {
        m_SettlePending = false;
        Settle();
    }
    return drew;
}

} // namespace Controls
