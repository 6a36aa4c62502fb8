#include <kit/GUI.h>

#include <kit/GUIAnimation.h>
#include <kit/GUICommand.h>
#include <kit/GUIInputWindows.h>
#include <kit/GUITimer.h>
#include <kit/GfxWrap.h>

#include <platform/Clock.h>

#include <algorithm>
#include <cmath>

namespace {
CGUI* g_Root = nullptr;
} // namespace

CGUI::CGUI(eC_Value x, eC_Value y, eC_Value width, eC_Value height, ObjectHandle_t id)
    : CGUICompositeObject(nullptr, x, y, width, height, id)
{
    if (!g_Root)
        g_Root = this;
    CGUICommandHandler::Instance().Open();
    InvalidateArea();
}

CGUI::~CGUI()
{
    // The children go while the root is whole: their destructors still invalidate through it.
    RemoveAllObjects();
    if (g_Root == this) {
        // Commands still queued belong to this tree; the next root starts empty.
        CGUICommandHandler::Instance().Close();
        CGUIAnimationHandler::Instance().DeleteAllAnimations();
        if (CGfxWrap* gfx = CGfxWrap::GetInstance())
            gfx->SetRefreshHook(nullptr);
        g_Root = nullptr;
    }
}

CGUI* CGUI::Instance()
{
    return g_Root;
}

void CGUI::Quit()
{
    m_Quit = true;
    CGUICommandHandler::Instance().Close();
}

uint32_t CGUI::ComputeWait() const
{
    if (CGUICommandHandler::Instance().HasCommands())
        return 0;
    uint32_t wait = m_MaxWaitMs;
    if (const CGfxWrap* gfx = CGfxWrap::GetInstance(); gfx && !gfx->GetInvalidatedRects().empty())
        wait = TimeToNextFrame();
    if (wait == 0)
        return 0;
    if (auto due = CGUITimer::Instance().GetTimeToNextDue())
        wait = std::min(wait, *due);
    return wait;
}

bool CGUI::RunOnce()
{
    if (m_Quit)
        return false;
    if (CGUIInputWindows* input = CGUIInputWindows::Instance()) {
        std::unique_ptr<CGUIEvent> event = input->GetEvent(ComputeWait());
        if (event && !m_Quit)
            HandleEvent(*event);
    } else if (const uint32_t wait = ComputeWait(); wait > 0) {
        // Without input media nothing else would pace the loop.
        Platform::Clock().SleepMs(wait);
    }
    if (!m_Quit)
        CGUITimer::Instance().Process();
    if (!m_Quit)
        CGUICommandHandler::Instance().Execute();
    if (!m_Quit && TimeToNextFrame() == 0)
        Redraw();
    return !m_Quit;
}

uint32_t CGUI::TimeToNextFrame() const
{
    if (m_MinFrameMs == 0 || !m_FrameDrawn)
        return 0;
    const uint32_t since = Platform::Clock().TickMs() - m_LastFrameTick;
    return since >= m_MinFrameMs ? 0 : m_MinFrameMs - since;
}

// --- Redraw -------------------------------------------------------------------------------

void CGUI::InvalidateRect(const CGUIRect& absRect) const
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx)
        return;
    const CGUIRect area = absRect.Intersection(GetAbsRect());
    if (!area.IsEmpty())
        gfx->InvalidateRect(area);
}

// The areas by their top edges, so that an object is checked only against the areas whose rows
// it reaches: a redraw of many damaged areas visits every object of the screen.
struct CGUI::AreaIndex
{
    explicit AreaIndex(std::vector<CGUIRect> list) : areas(std::move(list))
    {
        for (size_t i = 0; i < areas.size(); ++i)
            if (!areas[i].IsEmpty() && std::isfinite(areas[i].GetY1()) &&
                std::isfinite(areas[i].GetY2())) {
                byTop.push_back(i);
                tallest = std::max(tallest, areas[i].GetHeight());
            }
        std::sort(byTop.begin(), byTop.end(),
                  [this](size_t a, size_t b) { return areas[a].GetY1() < areas[b].GetY1(); });
    }

    // The areas that `rect` meets, in the list's order.
    void Meeting(const CGUIRect& rect, std::vector<size_t>& met) const
    {
        met.clear();
        // An area reaches below rect's top only if its own top is less than its height above.
        const eC_Value from = rect.GetY1() - tallest;
        auto it = std::upper_bound(byTop.begin(), byTop.end(), from,
                                   [this](eC_Value y, size_t i) { return y < areas[i].GetY1(); });
        for (; it != byTop.end() && areas[*it].GetY1() < rect.GetY2(); ++it)
            if (rect.Overlaps(areas[*it]))
                met.push_back(*it);
        std::sort(met.begin(), met.end());
    }

    std::vector<CGUIRect> areas;
    std::vector<size_t> byTop; // the areas that can meet anything, by their tops
    eC_Value tallest = 0;
};

bool CGUI::Redraw()
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx || gfx->GetInvalidatedRects().empty())
        return false;
    // Set every time: the installed wrapper may have changed since the last turn.
    gfx->SetRefreshAreasHook(
        [this](const std::vector<CGUIRect>& areas) { DrawTree(*this, AreaIndex(areas)); });
    m_LastFrameTick = Platform::Clock().TickMs();
    m_FrameDrawn = true;
    return gfx->Refresh();
}

void CGUI::DrawTree(CGUIObject& object, const CGUIRect& area)
{
    // The clip is the area cut to the ancestors, not to the object itself: a full-screen object
    // drawing during a full redraw sees the whole screen as its drawing rectangle.
    if (object.IsInvisible())
        return;
    const CGUIRect own = object.GetAbsRect().Intersection(area);
    if (own.IsEmpty())
        return;
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    gfx->SetCliprect(area);
    DrawObject(object, area);
    if (auto* composite = dynamic_cast<CGUICompositeObject*>(&object)) {
        for (size_t i = 0; i < composite->GetNumberOfChildren(); ++i)
            DrawTree(*composite->GetChild(i), own);
        gfx->SetCliprect(area);
    }
    object.DoPostDraw();
}

void CGUI::DrawTree(CGUIObject& object, const AreaIndex& index)
{
    if (object.IsInvisible())
        return;
    const CGUIRect rect = object.GetAbsRect();
    std::vector<size_t> met;
    index.Meeting(rect, met);
    if (met.empty())
        return;
    if (met.size() == 1) {
        DrawTree(object, index.areas[met.front()]);
        return;
    }
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    for (const size_t i : met) {
        gfx->SetCliprect(index.areas[i]);
        DrawObject(object, index.areas[i]);
    }
    if (auto* composite = dynamic_cast<CGUICompositeObject*>(&object);
        composite && composite->GetNumberOfChildren() > 0) {
        // The children meet the areas cut to their parent.
        std::vector<CGUIRect> owns;
        owns.reserve(met.size());
        for (const size_t i : met)
            owns.push_back(rect.Intersection(index.areas[i]));
        const AreaIndex inner(std::move(owns));
        for (size_t i = 0; i < composite->GetNumberOfChildren(); ++i)
            DrawTree(*composite->GetChild(i), inner);
    }
    for (const size_t i : met) {
        gfx->SetCliprect(index.areas[i]);
        object.DoPostDraw();
    }
}

void CGUI::DrawObject(CGUIObject& object, const CGUIRect& area)
{
    const CGUIObject* outer = m_Drawing;
    const CGUIRect outerArea = m_DrawingArea;
    m_Drawing = &object;
    m_DrawingArea = area;
    object.DoDraw();
    m_Drawing = outer;
    m_DrawingArea = outerArea;
}

bool CGUI::IsBeingPainted(const CGUIObject& object, const CGUIRect& absRect) const
{
    if (!m_Drawing || !m_DrawingArea.Contains(absRect))
        return false;
    for (const CGUIObject* o = &object; o; o = o->GetParent())
        if (o == m_Drawing)
            return true;
    return false;
}

// --- Input --------------------------------------------------------------------------------

void CGUI::AddInputRoot(CGUIObject* root)
{
    if (!root || root == this)
        return;
    RemoveInputRoot(root);
    m_InputRoots.emplace_back(root);
    DropFocusOutsideInputRoot();
}

void CGUI::RemoveInputRoot(CGUIObject* root)
{
    const auto gone = [root](const CGUIObjectHandle& h) { return !h.Get() || h == root; };
    const CGUIObject* top = GetInputRoot();
    m_InputRoots.erase(std::remove_if(m_InputRoots.begin(), m_InputRoots.end(), gone),
                       m_InputRoots.end());
    if (GetInputRoot() != top)
        DropFocusOutsideInputRoot();
}

CGUIObject* CGUI::GetInputRoot() const
{
    for (auto it = m_InputRoots.rbegin(); it != m_InputRoots.rend(); ++it)
        if (CGUIObject* root = it->Get())
            return root;
    return const_cast<CGUI*>(this);
}

std::vector<CGUIObject*> CGUI::GetInputRoots() const
{
    std::vector<CGUIObject*> roots;
    for (const CGUIObjectHandle& handle : m_InputRoots)
        if (CGUIObject* root = handle.Get())
            roots.push_back(root);
    return roots;
}

namespace {

bool Inside(const CGUIObject* object, CGUIObject* root)
{
    if (object == root)
        return true;
    const auto* composite = dynamic_cast<const CGUICompositeObject*>(root);
    return composite && composite->IsAncestorOf(object);
}

} // namespace

void CGUI::DropFocusOutsideInputRoot()
{
    if (const CGUIObject* focus = m_Focus.Get(); focus && !Inside(focus, GetInputRoot()))
        SetFocus(nullptr);
}

bool CGUI::SetFocus(CGUIObject* object)
{
    CGUIObject* old = m_Focus.Get();
    if (object == old)
        return object != nullptr;
    if (object && (!object->IsFocusable() || object->IsInputDisabled()))
        return false;
    CGUIObjectHandle gaining(object);
    m_Focus = gaining;
    if (old)
        old->OnFocusLost();
    if (CGUIObject* now = gaining.Get(); now && m_Focus == now)
        now->OnFocusGained();
    return true;
}

void CGUI::ReleasePressedObject(bool sendButtonUp)
{
    CGUIObject* pressed = m_Pressed.Get();
    m_Pressed = CGUIObjectHandle();
    if (pressed && sendButtonUp)
        pressed->DoButtonUp(-1, -1);
}

template <class Call> bool CGUI::Bubble(CGUIObject* start, const CGUIEvent& event, Call&& call)
{
    CGUIObject* inputRoot = GetInputRoot();
    CGUIObjectHandle current(start);
    while (CGUIObject* object = current.Get()) {
        const CGUIObjectHandle next(object == inputRoot ? nullptr : object->GetParent());
        if (!object->IsInputDisabled()) {
            const CGUIObjectHandle self(object);
            if (object->DoEvent(event))
                return true;
            if (!self.Get())
                return true; // deleted by its own pre-handler: consumed
            if (call(*object))
                return true;
        }
        current = next;
    }
    return false;
}

// Dispatch order of every event, in one place:
// 1. Target. Key, character and user events go to the focused object when it lies inside the
//    top input root (the last one added, else the root), otherwise to the input root. A left press
//    or double click goes to the object the hit test finds inside the input root, which becomes the
//    pressed object. Drags and long presses go to the pressed object (a long press without one to
//    the hit object); the release goes to the pressed object as a click when the pointer is over
//    it, else as a button-up, and ends the press first. Other pointer events go to the hit object.
// 2. Objects that take no input (disabled, or below a disabled ancestor) are passed over.
// 3. From the target up to the input root, each object's DoEvent sees the event first, then its
//    typed handler; the first that answers true ends the walk.
// 4. The walk holds each object through a weak handle: an object deleted by its own handler (or
//    its parent's) gets no further call, and the walk goes on to the parent only when it lives.
void CGUI::HandleEvent(const CGUIEvent& event)
{
    CGUIObject* inputRoot = GetInputRoot();
    if (event.IsKeyEvent() || event.GetType() == ET_USER) {
        CGUIObject* target = m_Focus.Get();
        if (!target || !Inside(target, inputRoot))
            target = inputRoot;
        if (event.GetType() == ET_USER) {
            const auto& user = static_cast<const CGUIUserEvent&>(event);
            Bubble(target, event, [&](CGUIObject& o) { return o.DoUserEvent(user); });
            return;
        }
        const auto& key = static_cast<const CGUIKeyboardEvent&>(event);
        switch (event.GetType()) {
        case ET_KEYDOWN:
            Bubble(target, event, [&](CGUIObject& o) { return o.DoKeyDown(key); });
            break;
        case ET_KEYUP:
            Bubble(target, event, [&](CGUIObject& o) { return o.DoKeyUp(key); });
            break;
        default:
            Bubble(target, event, [&](CGUIObject& o) { return o.DoChar(key); });
            break;
        }
        return;
    }
    const auto* mouse = dynamic_cast<const CGUIMouseEvent*>(&event);
    if (!mouse)
        return;
    const eC_Value x = mouse->GetX();
    const eC_Value y = mouse->GetY();
    CGUIObject* hit = inputRoot->HitTest(x, y);

    switch (event.GetType()) {
    case ET_LBUTTONDOWN:
    case ET_LBUTTONDBLCLK:
        m_Pressed = CGUIObjectHandle(hit);
        m_LastPointerX = x;
        m_LastPointerY = y;
        if (event.GetType() == ET_LBUTTONDOWN)
            Bubble(hit, event, [&](CGUIObject& o) { return o.DoButtonDown(x, y); });
        else
            Bubble(hit, event, [&](CGUIObject& o) { return o.DoDoubleClick(x, y); });
        break;
    case ET_MOUSEMOVE_ARMED: {
        const eC_Value dx = x - m_LastPointerX;
        const eC_Value dy = y - m_LastPointerY;
        m_LastPointerX = x;
        m_LastPointerY = y;
        if (CGUIObject* pressed = m_Pressed.Get())
            Bubble(pressed, event, [&](CGUIObject& o) { return o.DoDrag(dx, dy, x, y); });
        break;
    }
    case ET_LBUTTONUP: {
        CGUIObject* pressed = m_Pressed.Get();
        m_Pressed = CGUIObjectHandle();
        if (!pressed)
            break;
        if (pressed->IsVisible() && pressed->IsInside(x, y))
            Bubble(pressed, event, [&](CGUIObject& o) { return o.DoClick(x, y); });
        else
            Bubble(pressed, event, [&](CGUIObject& o) { return o.DoButtonUp(x, y); });
        break;
    }
    case ET_LONGPRESS: {
        CGUIObject* pressed = m_Pressed.Get();
        Bubble(pressed ? pressed : hit, event, [&](CGUIObject& o) { return o.DoLongClick(x, y); });
        break;
    }
    case ET_MOUSEMOVE:
        Bubble(hit, event, [&](CGUIObject& o) { return o.DoMouseMove(x, y); });
        break;
    case ET_RBUTTONDOWN:
        Bubble(hit, event, [&](CGUIObject& o) { return o.DoRightButtonDown(x, y); });
        break;
    case ET_RBUTTONUP:
        Bubble(hit, event, [&](CGUIObject& o) { return o.DoRightButtonUp(x, y); });
        break;
    case ET_MOUSEWHEEL:
        Bubble(hit, event,
               [&](CGUIObject& o) { return o.DoMouseWheel(mouse->GetWheelDelta(), x, y); });
        break;
    default:
        break;
    }
}
