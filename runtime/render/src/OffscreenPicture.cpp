/*
 * Draws a picture through a caller's function into a temporary bitmap plane, reads its pixels back
 * into rows, then returns to the earlier plane and clip.
 */
#include <render/OffscreenPicture.h>

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>

namespace Rnd {

bool DrawOffscreen(uint32_t width, uint32_t height,
                   const std::function<void(const CGUIRect&)>& draw, std::vector<uint8_t>& rows)
{
    auto* gfx = dynamic_cast<OpenGLGraphicsWrapper*>(CGfxWrap::GetInstance());
    if (gfx == nullptr || !GraphicsFacade::IsInstalled())
        return false;
    const CGfxWrap::BitmapPlaneID_t plane = gfx->CreateBitmapPlane(width, height);
    // The screen's id in place of a new one means that no plane was made.
    if (plane == CGfxWrap::SCREEN_PLANE)
        return false;
    auto& facade = GraphicsFacade::Gfx();
    CGUIRect saved;
    facade.GetCliprect(saved);
    const CGfxWrap::BitmapPlaneID_t previous = gfx->GetActiveBitmapPlane();
    gfx->SetActiveBitmapPlane(plane);
    const CGUIRect area(0, 0, static_cast<float>(width), static_cast<float>(height));
    facade.SetCliprect(area);
    facade.DrawFilledRect(0, 0, area.GetX2(), area.GetY2(), 0xFFFFFFFFu, 1);
    draw(area);
    uint32_t readWidth = 0, readHeight = 0;
    // The read works on the active plane, so it has to come before the switch back and the
    // deletion.
    const bool read = gfx->ReadActivePlaneAsKept(rows, readWidth, readHeight);
    gfx->SetActiveBitmapPlane(previous);
    gfx->DeleteBitmapPlane(plane);
    facade.SetCliprect(saved);
    return read && readWidth == width && readHeight == height;
}

} // namespace Rnd
