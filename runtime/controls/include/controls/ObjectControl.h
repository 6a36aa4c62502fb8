// The screen items: a control on the kit's object or composite object, with the identity
// interface and marker beside the kit object and the control base after it.
#pragma once

#include <controls/ControlBase.h>
#include <controls/ScreenItem.h>

#include <kit/GUICompositeObject.h>

#include <memory>
#include <utility>

namespace Controls {

// The kit half of an object control.
class ObjectItemBase : public ScreenItem, public ItemMarker, public CGUIObject
{
public:
    ObjectItemBase(CGUICompositeObject* parent, const CGUIRect& rect, ObjectHandle_t id);
};

// The kit half of a composite control (and of run-time composites without a control base).
class CompositeItemBase : public ScreenItem, public ItemMarker, public CGUICompositeObject
{
public:
    CompositeItemBase(CGUICompositeObject* parent, const CGUIRect& rect, ObjectHandle_t id);
};

// The kit object's rectangle of an item head.
CGUIRect RectOfHead(const ItemHead& head);

// The kit half joined with the runtime half: the identity answers and the input handlers of both
// halves meet here.
template <class KitItem, class RuntimePart> class ItemControl : public KitItem, public RuntimePart
{
public:
    template <class... Args>
    ItemControl(CGUICompositeObject* parent, const CGUIRect& rect, Args&&... args)
        : KitItem(parent, rect, NO_HANDLE), RuntimePart(this, std::forward<Args>(args)...)
    {}

    bool GetItemFlag() const override { return ControlBase::GetItemFlag(); }
    uint16_t GetItemType() const override { return ControlBase::GetItemType(); }
    uint32_t GetItemNumber() const override { return ControlBase::GetItemNumber(); }
    bool DoDraw() override { return this->Draw(); }
    // Controls that take pointer input override these and forward to their kit handlers.
    bool DoDrag(float, float, float, float) override { return false; }
    bool DoClick(float, float) override { return false; }
    bool DoButtonDown(float, float) override { return false; }
    bool DoButtonUp(float, float) override { return false; }
};

class ObjectControl : public ItemControl<ObjectItemBase, ControlBase>
{
public:
    // A passive control with an empty rectangle.
    ObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host);
    ObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect,
                  bool interactive, bool inputMode2, bool inputMode3);

    bool DrawFixedElements() override { return DrawFixedElementsOf(); }
};

class ValueObjectControl : public ItemControl<ObjectItemBase, ValueControlBase>
{
public:
    // Placed by the head's rectangle; the head's input mode decides the input flags.
    ValueObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                       std::unique_ptr<Tag::ValueFormatter> binding);

    bool DrawFixedElements() override { return DrawFixedElementsOf(); }
};

class CompositeControl : public ItemControl<CompositeItemBase, ControlBase>
{
public:
    CompositeControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect);
    CompositeControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x, float y,
                     float width, float height);

    // The state's elements below the children, the overlays and fixed elements over them.
    bool DoPostDraw() override { return DrawFixedElementsOf(); }
};

} // namespace Controls
