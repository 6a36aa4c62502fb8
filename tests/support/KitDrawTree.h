// Draws a kit object tree as the root does: each visible object, its children cut to it, then
// its post-draw pass (overlays and frames over the children).
#pragma once

#include <render/GraphicsFacade.h>

#include <kit/GUICompositeObject.h>

#include <algorithm>

namespace Halyard::Test {

inline void DrawKitTree(CGUIObject& object, const CGUIRect& clip)
{
    if (object.IsInvisible())
        return;
    auto& facade = Rnd::GraphicsFacade::Gfx();
    facade.SetCliprect(clip);
    object.DoDraw();
    if (object.IsCompositeObject()) {
        auto& composite = static_cast<CGUICompositeObject&>(object);
        const CGUIRect own = object.GetAbsRect();
        const CGUIRect inner(
            std::max(clip.GetX1(), own.GetX1()), std::max(clip.GetY1(), own.GetY1()),
            std::min(clip.GetX2(), own.GetX2()), std::min(clip.GetY2(), own.GetY2()));
        for (size_t i = 0; i < composite.GetNumberOfChildren(); ++i)
            DrawKitTree(*composite.GetChild(i), inner);
        facade.SetCliprect(clip);
    }
    object.DoPostDraw();
}

} // namespace Halyard::Test
