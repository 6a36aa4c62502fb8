/*
 * Decides whether an object is fully hidden by something drawn after it. The overlap setting
 * selects the test once, in the constructor, and IsCovered runs it: the simple test looks only at
 * opaque popups, the deep test walks the root's child tree in drawing order. In both, one single
 * rectangle has to contain the area; several partial covers are not added up. When a test cannot
 * decide, the answer is false, so the object counts as visible.
 */
#include <visualization/PopupHidePolicy.h>

#include <controls/ScreenItem.h>
#include <render/GraphicsFacade.h>

#include <kit/GUICompositeObject.h>
#include <kit/GUIObject.h>

namespace {

// The search starts at the object itself, so an object is inside itself. A null object or a null
// ancestor gives false.
bool IsInside(const CGUIObject* object, const CGUIObject* ancestor)
{
    for (const CGUIObject* up = object; up != nullptr; up = up->GetParent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// Walks the tree depth first in child order. The seen flag turns on when the object is met and
// stays on through the recursion, so only what comes later in the order can count as a cover.
struct CompositeWalk
{
    const CGUIObject* object;
    CGUIRect visible;
    bool seen = false;

    bool Covers(CGUIObject* candidate) const
    {
        const Controls::ScreenItem* item = Controls::ScreenItem::Of(candidate);
        return item != nullptr && RectContains(candidate->GetAbsRect(), visible) &&
               !item->GetItemFlag();
    }

    bool Run(CGUICompositeObject& composite)
    {
        // An ancestor of the object is entered while seen is still false, so it is not taken for a
        // cover although its rectangle may contain the object.
        if (seen && !composite.IsInvisible() && Covers(&composite)) {
            return true;
        }
        for (size_t i = 0; i < composite.GetNumberOfChildren(); ++i) {
            CGUIObject* child = composite.GetChild(i);
            // The object's own children are not walked, since they must not count as hiding it.
            if (child == object) {
                seen = true;
                continue;
            }
            if (child == nullptr || child->IsInvisible()) {
                continue;
            }
            if (seen) {
                const Controls::ScreenItem* item = Controls::ScreenItem::Of(child);
                // Past the object, a child that does not contain the visible area is skipped with
                // its whole subtree. Before it, every visible composite is searched, because the
                // object may be inside.
                if (item == nullptr || !RectContains(child->GetAbsRect(), visible)) {
                    continue;
                }
                // Lines and polygons do not fill their rectangle.
                if (Controls::ScreenItem::CoversRectangle(*item)) {
                    return true;
                }
            }
            if (child->IsCompositeObject() && Run(static_cast<CGUICompositeObject&>(*child))) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Two opposite corners are enough for upright rectangles. An invalid outer rectangle contains
// nothing.
bool RectContains(const CGUIRect& outer, const CGUIRect& inner)
{
    return outer.IsValid() && outer.Contains(inner.GetX1(), inner.GetY1()) &&
           outer.Contains(inner.GetX2(), inner.GetY2());
}

// 0 switches the check off and 2 selects the deep test; 1 and any other number fall back to the
// simple one.
PopupHidePolicy::Test PopupHidePolicy::TestFor(uint32_t overlapCheck)
{
    switch (overlapCheck) {
    case 0:
        return Test::Never;
    case 2:
        return Test::Deep;
    default:
        return Test::Simple;
    }
}

PopupHidePolicy::PopupHidePolicy(PopupHideHostAbs& root, uint32_t overlapCheck,
                                 std::function<CGUIRect()> clip)
    : m_Root(root), m_Test(TestFor(overlapCheck)), m_Clip(std::move(clip))
{}

bool PopupHidePolicy::IsCovered(CGUIObject* object) const
{
    switch (m_Test) {
    case Test::Simple:
        return SimpleTest(object);
    case Test::Deep:
        return DeepTest(object);
    case Test::Never:
        break;
    }
    return false;
}

// Without a clip function the clip rectangle currently set in the graphics facade applies.
CGUIRect PopupHidePolicy::CurrentClip() const
{
    if (m_Clip) {
        return m_Clip();
    }
    CGUIRect clip;
    Rnd::GraphicsFacade::Gfx().GetCliprect(clip);
    return clip;
}

// Tests the object's full rectangle, not its clipped part. With no popup, or with a keyboard open,
// nothing counts as covered.
bool PopupHidePolicy::SimpleTest(CGUIObject* object) const
{
    const size_t popups = m_Root.GetPopupCount();
    if (object == nullptr || popups == 0 || m_Root.IsKeyboardOpen()) {
        return false;
    }
    CGUIObject* top = m_Root.GetPopupObject(popups - 1);
    if (IsInside(object, top)) {
        return false;
    }
    // Anything drawn after the top popup (the object or a layer holding it) lies above it.
    CGUICompositeObject& root = m_Root.GetRootObject();
    const int topIndex = root.GetChildIndex(top);
    // A negative index means the top popup is not a direct child of the root; the drawing order is
    // then not consulted.
    if (topIndex >= 0) {
        for (size_t i = static_cast<size_t>(topIndex) + 1; i < root.GetNumberOfChildren(); ++i) {
            if (IsInside(object, root.GetChild(i))) {
                return false;
            }
        }
    }
    // Popups below the one holding the object cannot hide it. With three popups and the object in
    // number 1, the loop starts at 1, passes over it as the holder and tests number 2. An object
    // in no popup is tested against all of them.
    size_t first = 0;
    for (size_t i = 0; i < popups; ++i) {
        if (IsInside(object, m_Root.GetPopupObject(i))) {
            first = i;
            break;
        }
    }
    const CGUIRect rect = object->GetAbsRect();
    for (size_t j = first; j < popups; ++j) {
        CGUIObject* popup = m_Root.GetPopupObject(j);
        if (popup != nullptr && RectContains(popup->GetAbsRect(), rect) &&
            m_Root.IsPopupOpaque(j) && !IsInside(object, popup)) {
            return true;
        }
    }
    return false;
}

bool PopupHidePolicy::DeepTest(CGUIObject* object) const
{
    if (object == nullptr) {
        return false;
    }
    // Only the part inside the clip has to be covered. If nothing of the object is left there, the
    // result is false, not covered.
    CompositeWalk walk{object, CurrentClip().Intersection(object->GetAbsRect())};
    if (!walk.visible.IsValid()) {
        return false;
    }
    CGUICompositeObject& root = m_Root.GetRootObject();
    const int index = root.GetChildIndex(object);
    if (index >= 0) {
        // For a direct child of the root the position is known, so the walk starts with seen
        // already set and looks only at the later siblings.
        walk.seen = true;
        for (size_t i = static_cast<size_t>(index) + 1; i < root.GetNumberOfChildren(); ++i) {
            CGUIObject* child = root.GetChild(i);
            if (child == nullptr || child->IsInvisible() ||
                Controls::ScreenItem::Of(child) == nullptr) {
                continue;
            }
            if (walk.Covers(child)) {
                return true;
            }
            if (child->IsCompositeObject() && walk.Run(static_cast<CGUICompositeObject&>(*child))) {
                return true;
            }
        }
        return false;
    }
    // The object is nested deeper, so the walk has to find it first. The same walk object serves
    // all root children, which carries seen from the branch holding the object to those drawn
    // after it.
    for (size_t i = 0; i < root.GetNumberOfChildren(); ++i) {
        CGUIObject* child = root.GetChild(i);
        if (child != nullptr && !child->IsInvisible() && child->IsCompositeObject() &&
            walk.Run(static_cast<CGUICompositeObject&>(*child))) {
            return true;
        }
    }
    return false;
}
