/*
 * Passes construction arguments on to the kit objects and to ItemControl, fixing the input flags
 * for controls that take no input.
 */
#include <controls/ObjectControl.h>
#include <tags/ValueFormatter.h>

namespace Controls {

ObjectItemBase::ObjectItemBase(CGUICompositeObject* parent, const CGUIRect& rect, ObjectHandle_t id)
    : CGUIObject(parent, rect, id)
{}

CompositeItemBase::CompositeItemBase(CGUICompositeObject* parent, const CGUIRect& rect,
                                     ObjectHandle_t id)
    : CGUICompositeObject(parent, rect, id)
{}

// The head stores four edges, not a size, so they go into the rectangle unchanged.
CGUIRect RectOfHead(const ItemHead& head)
{
    return CGUIRect(head.left, head.top, head.right, head.bottom);
}

// Starts with an empty rectangle and all three input flags off.
ObjectControl::ObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host)
    : ItemControl(parent, CGUIRect(0, 0, 0, 0), host, false, false, false)
{}

ObjectControl::ObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                             const CGUIRect& rect, bool interactive, bool inputMode2,
                             bool inputMode3)
    : ItemControl(parent, rect, host, interactive, inputMode2, inputMode3)
{}

// The input mode is spread over three flags: 0 sets none, 1 only the first, 2 the first and
// second, 3 the first and third. The formatter moves into the base.
ValueObjectControl::ValueObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                       const ItemHead& head,
                                       std::unique_ptr<Tag::ValueFormatter> binding)
    : ItemControl(parent, RectOfHead(head), host, std::move(binding), head.InputMode() != 0,
                  head.InputMode() == 2, head.InputMode() == 3)
{}

CompositeControl::CompositeControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                   const CGUIRect& rect)
    : ItemControl(parent, rect, host, false, false, false)
{}

// Takes a size instead of edges; FromSize converts it for the other constructor.
CompositeControl::CompositeControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x,
                                   float y, float width, float height)
    : CompositeControl(parent, host, CGUIRect::FromSize(x, y, width, height))
{}

} // namespace Controls
