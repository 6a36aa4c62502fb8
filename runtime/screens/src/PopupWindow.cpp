/*
 * Extends the popup base with a position store when a configuration is given, a focus takeover
 * that saves the previous holder, and a correction that pulls the window back inside its parent.
 * The correction runs on a button press while m_KeepInside is set.
 */
#include <screens/PopupWindow.h>

#include <kit/GUI.h>

#include <algorithm>

namespace Screens {

namespace {

// One axis of the keep-inside rule; a window larger than its parent keeps its far edge inside.
float Inside(float position, float size, float room)
{
    // A window of 1000 in a room of 800 may lie anywhere from -200 to 0: -50 stays, -300 becomes
    // -200. One that fits goes to 0.
    if (position < 0)
        return size > room ? std::max(position, room - size) : 0;
    if (position + size > room)
        return size > room ? 0 : room - size;
    return position;
}

} // namespace

PopupWindow::PopupWindow(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                         uint16_t id, bool background, bool placeNearOwner,
                         ConfigurationAbs* configuration)
    : PopupScreen(parent, runtime, rect, id, KindPopupWindow, background, placeNearOwner)
{
    if (configuration != nullptr)
        SetPositionStore(
            std::make_unique<PopupPositionStore>(PopupPositionStore::ForDialogs(*configuration)));
    SetPositionId(id);
    // Nothing is remembered before Position has placed the window.
    SetAligned(true);
}

void PopupWindow::TakeFocus()
{
    CGUI* gui = CGUI::Instance();
    if (gui == nullptr)
        return;
    // This must be read before the loop moves the focus, since PopupScreen::OnClose returns the
    // focus to this object.
    m_SavedFocus = gui->GetFocusedObject();
    // Children are tried from last to first, and one that refuses the focus is passed over.
    for (size_t i = GetNumberOfChildren(); i > 0; --i) {
        CGUIObject* child = GetChild(i - 1);
        if (child->IsFocusable() && gui->SetFocus(child))
            return;
    }
}

bool PopupWindow::KeepInside()
{
    const CGUICompositeObject* parent = GetParent();
    if (parent == nullptr)
        return false;
    const float x = Inside(GetRelXPos(), GetWidth(), parent->GetWidth());
    const float y = Inside(GetRelYPos(), GetHeight(), parent->GetHeight());
    if (x == GetRelXPos() && y == GetRelYPos())
        return false;
    SetRelPos(x, y);
    return true;
}

bool PopupWindow::DoButtonDown(float, float)
{
    if (m_KeepInside)
        KeepInside();
    return false;
}

} // namespace Screens
