/*
 * Finds the screen item behind a kit object and tells whether an item counts as covering its
 * rectangle.
 */
#include <controls/ScreenItem.h>

#include <kit/GUIObject.h>

namespace Controls {

ScreenItem* ScreenItem::Of(CGUIObject* object)
{
    return dynamic_cast<ScreenItem*>(object);
}

bool ScreenItem::CoversRectangle(const ScreenItem& item)
{
    const auto type = item.GetItemType();
    return !item.GetItemFlag() && type != 2 && type != 6;
}

} // namespace Controls
