/*
 * Holds the children of an object as an ordered list of raw pointers and owns them: destroying the
 * parent deletes them. A later place in the list means further on top. AddObject, RemoveObject and
 * DetachChild change the list and the child's parent pointer together; a child's destructor calls
 * DetachChild too, so a deleted child leaves the list by itself. Searches, disabling and
 * visibility notices recurse into children that are composites themselves.
 */
#include <kit/GUICompositeObject.h>

#include <algorithm>

CGUICompositeObject::~CGUICompositeObject()
{
    RemoveAllObjects();
}

bool CGUICompositeObject::IsAncestorOf(const CGUIObject* object) const
{
    for (const CGUIObject* p = object ? object->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p == this)
            return true;
    }
    return false;
}

bool CGUICompositeObject::AddObject(CGUIObject* object)
{
    if (!object || object == this)
        return false;
    // An ancestor must not become a child of its own descendant: the parent chain would turn into
    // a ring, and the loops that walk up it would never end.
    if (auto* composite = dynamic_cast<CGUICompositeObject*>(object);
        composite && composite->IsAncestorOf(this))
        return false;
    if (object->GetParent() == this)
        return BringObjectToTop(object);
    // Invalidated while the old parent is still set, because the absolute position comes from the
    // parent chain; the call after the insertion covers the new place.
    object->InvalidateArea();
    if (object->GetParent())
        object->GetParent()->DetachChild(object);
    m_Children.push_back(object);
    object->SetParentPointer(this);
    object->InvalidateArea();
    return true;
}

// The child is not deleted; from here on the caller is responsible for it.
bool CGUICompositeObject::RemoveObject(CGUIObject* object)
{
    if (!object || object->GetParent() != this)
        return false;
    object->InvalidateArea();
    DetachChild(object);
    return true;
}

void CGUICompositeObject::DetachChild(CGUIObject* object)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), object);
    if (it != m_Children.end())
        m_Children.erase(it);
    object->SetParentPointer(nullptr);
}

void CGUICompositeObject::RemoveAllObjects()
{
    // A child's destructor may delete siblings; take one at a time from the live list.
    while (!m_Children.empty()) {
        CGUIObject* child = m_Children.back();
        delete child; // detaches itself
    }
}

int CGUICompositeObject::GetChildIndex(const CGUIObject* object) const
{
    auto it = std::find(m_Children.begin(), m_Children.end(), object);
    return it == m_Children.end() ? -1 : static_cast<int>(it - m_Children.begin());
}

// Direct children are compared before going deeper, so a near match wins over a nested one. Among
// direct children with equal IDs the first in list order is returned.
CGUIObject* CGUICompositeObject::GetObjectByID(ObjectHandle_t id, bool recursive) const
{
    for (CGUIObject* child : m_Children) {
        if (child->GetID() == id)
            return child;
    }
    if (!recursive)
        return nullptr;
    for (CGUIObject* child : m_Children) {
        if (auto* composite = dynamic_cast<CGUICompositeObject*>(child)) {
            if (CGUIObject* found = composite->GetObjectByID(id, true))
                return found;
        }
    }
    return nullptr;
}

bool CGUICompositeObject::BringObjectToTop(CGUIObject* object)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), object);
    if (it == m_Children.end())
        return false;
    // Moves one child to the end and keeps the order of the rest: with B chosen, A B C D becomes A
    // C D B.
    std::rotate(it, it + 1, m_Children.end());
    object->InvalidateArea();
    return true;
}

bool CGUICompositeObject::SendObjectToBottom(CGUIObject* object)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), object);
    if (it == m_Children.end())
        return false;
    // The reverse move: with C chosen, A B C D becomes C A B D.
    std::rotate(m_Children.begin(), it, it + 1);
    object->InvalidateArea();
    return true;
}

void CGUICompositeObject::SetDisabledRecursive(bool disabled)
{
    SetDisabled(disabled);
    for (CGUIObject* child : m_Children) {
        if (auto* composite = dynamic_cast<CGUICompositeObject*>(child))
            composite->SetDisabledRecursive(disabled);
        else
            child->SetDisabled(disabled);
    }
}

void CGUICompositeObject::NotifyChildrenOfVisibility(bool invisible)
{
    // A handler may hide or remove siblings: walk a snapshot through handles.
    std::vector<CGUIObjectHandle> children(m_Children.begin(), m_Children.end());
    for (const auto& handle : children) {
        CGUIObject* child = handle.Get();
        if (!child)
            continue;
        child->OnParentVisibilityChanged(invisible);
        if (auto* composite = dynamic_cast<CGUICompositeObject*>(child))
            composite->NotifyChildrenOfVisibility(invisible);
    }
}

CGUIObject* CGUICompositeObject::HitTest(eC_Value absX, eC_Value absY)
{
    if (IsInvisible() || !IsInside(absX, absY))
        return nullptr;
    // From the topmost child down, so that the one drawn over its siblings gets the hit.
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        if (CGUIObject* hit = (*it)->HitTest(absX, absY))
            return hit;
    }
    // A pass-through composite gives up only its own area; its children were still asked above.
    return IsPassThrough() ? nullptr : this;
}
