// The OpenGL graphics wrapper of the fixed-function pipeline (compatibility profile): pixel
// exact one-pixel lines, filled rectangles, rectangle outlines, ellipses, textured blits with
// alpha, clipping by scissor, and the buffer swap.
#pragma once

#include <kitgfx/export.h>

#include <kit/GfxWrapGL.h>

#include <map>

class KIT_GFX_EXPORT CGfxWrapOGL : public CGfxWrapGL
{
public:
    explicit CGfxWrapOGL(Platform::GLSurfaceAbs& surface);
    ~CGfxWrapOGL() override;

    // One-pixel line from pixel (x1, y1) towards pixel (x2, y2): the start pixel is drawn, the
    // end pixel is not (as the base class says); wider lines are drawn as a quad of the line
    // width centred on the segment.
    void Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    // Covers the pixels whose centres lie inside [x1, x2) x [y1, y2).
    void FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled) override;
    using CGfxWrap::FilledRect;

    void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override;
    void SetScreenSize(uint32_t width, uint32_t height) override;
    // Swaps the buffers. While the frame is preserved (the default), the new back buffer starts
    // as a copy of the frame just shown, so that a refresh of a few invalidated rectangles
    // leaves the rest of the screen as it was (a swap leaves the back buffer undefined).
    bool RefreshImpl() override;
    void SetPreserveFrame(bool preserve) { m_PreserveFrame = preserve; }

    // Fills the whole screen (ignoring the clip) with the colour.
    void Clear(uint32_t argb);
    // Sets the viewport and the pixel projection again (after foreign GL code changed them).
    void ApplyScreenProjection();

protected:
    void BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                        uint32_t srcHeight, eC_Value destX, eC_Value destY, eC_Value destWidth,
                        eC_Value destHeight, uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                        eC_Value rotCenterY) override;
    void ApplyCliprect(const CGUIRect& clip) override;
    // Planes are textures drawn through framebuffer objects; without them no plane is made.
    bool CreateBitmapPlaneImpl(BitmapPlaneID_t id, uint32_t width, uint32_t height) override;
    void DeleteBitmapPlaneImpl(BitmapPlaneID_t id) override;
    void ActivateBitmapPlaneImpl(BitmapPlaneID_t id) override;
    void BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha) override;

private:
    struct PlaneTarget
    {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
    };
    void BindTarget(BitmapPlaneID_t id);

    std::map<BitmapPlaneID_t, PlaneTarget> m_PlaneTargets;
    bool m_PreserveFrame = true;
    uint32_t m_FrameTexture = 0;
    uint32_t m_FrameWidth = 0, m_FrameHeight = 0;
};

// The name the runtime's window wrapper derives from: on this platform the window part is the
// surface the wrapper is given.
using CGfxWrapOGLwin = CGfxWrapOGL;
