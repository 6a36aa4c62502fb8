// The kit's object: a rectangle in its parent composite that draws itself and takes input.
#pragma once

#include <kit/GUIEvent.h>
#include <kit/GUIRect.h>
#include <kitcore/export.h>

#include <cstdint>
#include <memory>

class CGUIObject;
class CGUICompositeObject;

using ObjectHandle_t = int32_t;
inline constexpr ObjectHandle_t NO_HANDLE = 0;

// A weak handle: Get() is null once the object is destroyed. Queued work, animations and the
// root (its pressed and focused objects, its input roots) hold objects through it.
class HALYARD_KIT_EXPORT CGUIObjectHandle
{
public:
    CGUIObjectHandle() = default;
    CGUIObjectHandle(CGUIObject* object);
    CGUIObject* Get() const { return m_Life ? *m_Life : nullptr; }
    template <class T> T* GetAs() const { return dynamic_cast<T*>(Get()); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const CGUIObject* object) const { return Get() == object; }

private:
    std::shared_ptr<CGUIObject*> m_Life;
};

// Ownership: an object built with a parent belongs to it; the parent deletes it when the parent
// goes or RemoveAllObjects runs. Deleting an object removes it from its parent first, so
// `delete this` in a handler is allowed: the dispatcher touches nothing of it afterwards.
//
// Coordinates: the relative position is the offset inside the parent; absolute positions are in
// window pixels. Every pointer handler gets absolute positions.
class HALYARD_KIT_EXPORT CGUIObject
{
public:
    CGUIObject(CGUICompositeObject* parent, eC_Value x, eC_Value y, eC_Value width, eC_Value height,
               ObjectHandle_t id = NO_HANDLE);
    CGUIObject(CGUICompositeObject* parent, const CGUIRect& rect, ObjectHandle_t id = NO_HANDLE);
    virtual ~CGUIObject();
    CGUIObject(const CGUIObject&) = delete;
    CGUIObject& operator=(const CGUIObject&) = delete;

    ObjectHandle_t GetID() const { return m_ID; }
    void SetID(ObjectHandle_t id) { m_ID = id; }
    CGUICompositeObject* GetParent() const { return m_Parent; }
    CGUIObjectHandle GetHandle() { return CGUIObjectHandle(this); }
    virtual bool IsCompositeObject() const { return false; }

    // Geometry. Every change invalidates the old and the new area.
    eC_Value GetRelXPos() const { return m_X; }
    eC_Value GetRelYPos() const { return m_Y; }
    eC_Value GetWidth() const { return m_Width; }
    eC_Value GetHeight() const { return m_Height; }
    virtual void SetRelXPos(eC_Value x);
    virtual void SetRelYPos(eC_Value y);
    // Negative sizes are stored as 0.
    virtual void SetWidth(eC_Value width);
    virtual void SetHeight(eC_Value height);
    void SetRelPos(eC_Value x, eC_Value y);
    void SetRelRect(const CGUIRect& rect);
    CGUIRect GetRelRect() const;
    eC_Value GetAbsXPos() const;
    eC_Value GetAbsYPos() const;
    CGUIRect GetAbsRect() const;
    // Absolute point inside the absolute rectangle.
    bool IsInside(eC_Value absX, eC_Value absY) const { return GetAbsRect().Contains(absX, absY); }

    // Flags. SetInvisible invalidates before and after the change. A hidden or disabled pressed
    // object stays the pressed one: it decides itself whether to end its press
    // (CGUI::ReleasePressedObject).
    bool IsInvisible() const { return m_Invisible; }
    // Visible itself and every ancestor visible.
    bool IsVisible() const;
    virtual void SetInvisible(bool invisible);
    bool IsDisabled() const { return m_Disabled; }
    // Disabled itself or below a disabled ancestor: takes no input.
    bool IsInputDisabled() const;
    virtual void SetDisabled(bool disabled);
    // A pass-through object is skipped by the hit test (its children are not).
    bool IsPassThrough() const { return m_PassThrough; }
    void SetPassThrough(bool passThrough) { m_PassThrough = passThrough; }
    bool IsFocusable() const { return m_Focusable; }
    void SetFocusable(bool focusable) { m_Focusable = focusable; }
    bool IsDraggable() const { return m_Draggable; }
    void SetDraggable(bool draggable) { m_Draggable = draggable; }
    bool IsFocused() const;
    bool IsPressed() const;

    // Marks the absolute rectangle for the next redraw (nothing while invisible).
    void InvalidateArea() const;
    void InvalidateArea(const CGUIRect& absRect) const;

    // The object at an absolute point, depth first from the top of the z-order: null when the
    // point is outside or the object invisible; a pass-through object answers only with a child.
    virtual CGUIObject* HitTest(eC_Value absX, eC_Value absY);

    // Told by a composite when the visibility of an ancestor changed.
    virtual void OnParentVisibilityChanged(bool /*parentInvisible*/) {}

    // Drawing: DoDraw draws the object (the clip is set to the area being redrawn), DoPostDraw
    // runs after the children of a composite drew. Return whether something was drawn.
    virtual bool DoDraw() { return false; }
    virtual bool DoPostDraw() { return false; }

    // Input handlers: true when handled; an unhandled event goes on to the parent.
    // DoEvent sees every event first and consumes it by returning true.
    virtual bool DoEvent(const CGUIEvent& /*event*/) { return false; }
    virtual bool DoKeyDown(const CGUIKeyboardEvent& /*event*/) { return false; }
    virtual bool DoKeyUp(const CGUIKeyboardEvent& /*event*/) { return false; }
    virtual bool DoChar(const CGUIKeyboardEvent& /*event*/) { return false; }
    virtual bool DoButtonDown(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    // The press ends over the pressed object: a click; elsewhere: a button-up.
    virtual bool DoClick(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    virtual bool DoButtonUp(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    virtual bool DoLongClick(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    virtual bool DoDoubleClick(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    // dx, dy: movement since the last pointer position of this press.
    virtual bool DoDrag(eC_Value /*dx*/, eC_Value /*dy*/, eC_Value /*absX*/, eC_Value /*absY*/)
    {
        return false;
    }
    virtual bool DoMouseMove(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    virtual bool DoRightButtonDown(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    virtual bool DoRightButtonUp(eC_Value /*absX*/, eC_Value /*absY*/) { return false; }
    virtual bool DoMouseWheel(int32_t /*delta*/, eC_Value /*absX*/, eC_Value /*absY*/)
    {
        return false;
    }
    virtual bool DoUserEvent(const CGUIUserEvent& /*event*/) { return false; }
    // Focus changes, after the root recorded them.
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}

protected:
    // For composites: an object detached from its parent without being deleted.
    friend class CGUICompositeObject;
    void SetParentPointer(CGUICompositeObject* parent) { m_Parent = parent; }

private:
    void ChangeGeometry(eC_Value x, eC_Value y, eC_Value width, eC_Value height);

    std::shared_ptr<CGUIObject*> m_Life;
    CGUICompositeObject* m_Parent = nullptr;
    ObjectHandle_t m_ID = NO_HANDLE;
    eC_Value m_X = 0;
    eC_Value m_Y = 0;
    eC_Value m_Width = 0;
    eC_Value m_Height = 0;
    bool m_Invisible = false;
    bool m_Disabled = false;
    bool m_PassThrough = false;
    bool m_Focusable = true;
    bool m_Draggable = false;

    friend class CGUIObjectHandle;
};
