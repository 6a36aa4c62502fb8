/*
 * Shows a screen that may be larger than the display through a display-sized touch list. The list
 * is a direct child of the screen and holds one content object as large as the screen. Items added
 * or removed from outside are passed on to that content object, so they move together when the
 * list scrolls. The constructor builds both parts and the destructor detaches and deletes them.
 */
#include <screens/ScrollScreen.h>

#include <kit/GUITouchScrollView.h>

#include <algorithm>

namespace Screens {

ScrollScreen::ScrollScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                           uint16_t id, float displayWidth, float displayHeight)
    : ScreenBase(parent, runtime, rect, id, KindContent, nullptr)
{
    // The view never grows past the screen: a 480 high display over a 300 high screen gives a 300
    // high list.
    const float width = std::min(displayWidth, rect.GetWidth());
    const float height = std::min(displayHeight, rect.GetHeight());
    // Built without a parent so that AddObject below can tell the list from the items.
    auto* list = new CGUITouchScrollView(nullptr, 0, 0, width, height);
    m_Content = new CGUICompositeObject(nullptr, 0, 0, rect.GetWidth(), rect.GetHeight());
    m_Mode = ModeFor(displayWidth, displayHeight, rect.GetWidth(), rect.GetHeight());
    list->SetTouchScrolling(m_Mode == ScrollVertical, m_Mode == ScrollHorizontal);
    // The panel scrolls by touch only: the kit's bars would cover its items' edge.
    list->SetScrollBarModes(CGUITouchScrollView::SCROLLBAR_HIDDEN,
                            CGUITouchScrollView::SCROLLBAR_HIDDEN);
    m_List = list;
    CGUICompositeObject::AddObject(m_List);
    m_List->AddObject(m_Content);
}

ScrollScreen::~ScrollScreen()
{
    // The items go before the screen's own teardown looks at its children.
    ScreenBase::Release();
    // Detached from the inside out before the deletes, so no parent is left holding a deleted
    // child.
    m_List->RemoveObject(m_Content);
    CGUICompositeObject::RemoveObject(m_List);
    delete m_Content;
    delete m_List;
}

ScrollScreen::ScrollMode ScrollScreen::ModeFor(float displayWidth, float displayHeight,
                                               float screenWidth, float screenHeight)
{
    // Height is tested first, so a screen too large both ways scrolls vertically only.
    if (displayHeight < screenHeight)
        return ScrollVertical;
    if (displayWidth < screenWidth)
        return ScrollHorizontal;
    return ScrollNone;
}

void ScrollScreen::OnEnter()
{
    m_FocusGuard = true;
    ScreenBase::OnEnter();
}

void ScrollScreen::OnLeave()
{
    ScreenBase::OnLeave();
    m_FocusGuard = false;
}

bool ScrollScreen::AddObject(CGUIObject* object)
{
    if (m_Content == nullptr || object == m_List)
        return CGUICompositeObject::AddObject(object);
    return m_Content->AddObject(object);
}

void ScrollScreen::RemoveAllObjects()
{
    // The list and the content object stay; only the items go.
    if (m_Content != nullptr)
        m_Content->RemoveAllObjects();
}

bool ScrollScreen::RemoveObject(CGUIObject* object)
{
    if (m_Content == nullptr || object == m_List)
        return CGUICompositeObject::RemoveObject(object);
    return m_Content->RemoveObject(object);
}

} // namespace Screens
