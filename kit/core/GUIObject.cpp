/*
 * Implements the base of the objects on screen: geometry relative to the parent, flags for hidden
 * and disabled, and requests to redraw. Absolute positions, visibility and input state are not
 * stored but worked out by walking up the parent chain, so a change in an ancestor takes effect at
 * once. Setters invalidate the area through the root when something changed. Handles share a small
 * cell with the object, and the destructor empties it, so a handle can outlive its object.
 */
#include <kit/GUIObject.h>

#include <kit/GUI.h>
#include <kit/GUICompositeObject.h>

#include <algorithm>

// Copies the shared cell, not the object pointer, which is how the handle learns of the object's
// end.
CGUIObjectHandle::CGUIObjectHandle(CGUIObject* object) : m_Life(object ? object->m_Life : nullptr)
{}

CGUIObject::CGUIObject(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width,
                       eC_Value height, ObjectHandle_t id)
    : m_Life(std::make_shared<CGUIObject*>(this)), m_ID(id), m_X(x), m_Y(y),
      m_Width(std::max<eC_Value>(width, 0)), m_Height(std::max<eC_Value>(height, 0))
{
    // The object joins its parent here, before the constructors of derived classes have run.
    if (parent)
        parent->AddObject(this);
}

CGUIObject::CGUIObject(CGUICompositeObject* parent, const CGUIRect& rect, ObjectHandle_t id)
    : CGUIObject(parent, rect.GetX1(), rect.GetY1(), rect.GetWidth(), rect.GetHeight(), id)
{}

CGUIObject::~CGUIObject()
{
    // Has to come before the detaching below: without a parent there is no path to the root, and
    // the area would not be redrawn.
    InvalidateArea();
    // From here on every handle answers null, so queued work and the root forget this object.
    *m_Life = nullptr;
    if (m_Parent)
        m_Parent->DetachChild(this);
}

void CGUIObject::ChangeGeometry(eC_Value x, eC_Value y, eC_Value width, eC_Value height)
{
    // Negative sizes become 0 before the comparison, so that setting -5 on an object of width 0
    // counts as no change.
    width = std::max<eC_Value>(width, 0);
    height = std::max<eC_Value>(height, 0);
    if (x == m_X && y == m_Y && width == m_Width && height == m_Height)
        return;
    // Once for the area being left and once, after the change, for the new one.
    InvalidateArea();
    m_X = x;
    m_Y = y;
    m_Width = width;
    m_Height = height;
    InvalidateArea();
}

void CGUIObject::SetRelXPos(eC_Value x)
{
    ChangeGeometry(x, m_Y, m_Width, m_Height);
}
void CGUIObject::SetRelYPos(eC_Value y)
{
    ChangeGeometry(m_X, y, m_Width, m_Height);
}
void CGUIObject::SetWidth(eC_Value width)
{
    ChangeGeometry(m_X, m_Y, width, m_Height);
}
void CGUIObject::SetHeight(eC_Value height)
{
    ChangeGeometry(m_X, m_Y, m_Width, height);
}

void CGUIObject::SetRelPos(eC_Value x, eC_Value y)
{
    SetRelXPos(x);
    SetRelYPos(y);
}

void CGUIObject::SetRelRect(const CGUIRect& rect)
{
    ChangeGeometry(rect.GetX1(), rect.GetY1(), rect.GetWidth(), rect.GetHeight());
}

CGUIRect CGUIObject::GetRelRect() const
{
    return CGUIRect::FromSize(m_X, m_Y, m_Width, m_Height);
}

eC_Value CGUIObject::GetAbsXPos() const
{
    eC_Value x = m_X;
    // Each position is relative to the parent: x = 10 in a parent at 100, itself in a root at 0,
    // gives 110.
    for (const CGUIObject* p = m_Parent; p; p = p->m_Parent)
        x += p->m_X;
    return x;
}

eC_Value CGUIObject::GetAbsYPos() const
{
    eC_Value y = m_Y;
    for (const CGUIObject* p = m_Parent; p; p = p->m_Parent)
        y += p->m_Y;
    return y;
}

CGUIRect CGUIObject::GetAbsRect() const
{
    return CGUIRect::FromSize(GetAbsXPos(), GetAbsYPos(), m_Width, m_Height);
}

bool CGUIObject::IsVisible() const
{
    for (const CGUIObject* o = this; o; o = o->m_Parent) {
        if (o->m_Invisible)
            return false;
    }
    return true;
}

void CGUIObject::SetInvisible(bool invisible)
{
    if (invisible == m_Invisible)
        return;
    // Invalidation does nothing for hidden objects: before hiding and after showing.
    InvalidateArea();
    m_Invisible = invisible;
    InvalidateArea();
}

// One disabled ancestor is enough to block input, whatever the object's own flag says.
bool CGUIObject::IsInputDisabled() const
{
    for (const CGUIObject* o = this; o; o = o->m_Parent) {
        if (o->m_Disabled)
            return true;
    }
    return false;
}

void CGUIObject::SetDisabled(bool disabled)
{
    if (disabled == m_Disabled)
        return;
    m_Disabled = disabled;
    InvalidateArea();
}

bool CGUIObject::IsFocused() const
{
    const CGUI* root = CGUI::Instance();
    return root && root->GetFocusedObject() == this;
}

bool CGUIObject::IsPressed() const
{
    const CGUI* root = CGUI::Instance();
    return root && root->GetPressedObject() == this;
}

void CGUIObject::InvalidateArea() const
{
    InvalidateArea(GetAbsRect());
}

void CGUIObject::InvalidateArea(const CGUIRect& absRect) const
{
    CGUI* root = CGUI::Instance();
    if (!root || m_Invisible)
        return;
    // Only what lies inside every visible ancestor can show; detached trees draw nothing.
    CGUIRect area = absRect;
    const CGUIObject* top = this;
    for (const CGUIObject* p = m_Parent; p; p = p->m_Parent) {
        if (p->m_Invisible)
            return;
        // Cuts the area by one ancestor after the other: 0 to 50 inside a parent that spans 20 to
        // 100 leaves 20 to 50.
        area = area.Intersection(p->GetAbsRect());
        top = p;
    }
    // If the walk did not end at the root, the object belongs to a detached tree. The last check
    // drops requests for an area the root reports as being painted already.
    if (top != root || area.IsEmpty() || root->IsBeingPainted(*this, area))
        return;
    root->InvalidateRect(area);
}

CGUIObject* CGUIObject::HitTest(eC_Value absX, eC_Value absY)
{
    if (m_Invisible || m_PassThrough || !IsInside(absX, absY))
        return nullptr;
    return this;
}
