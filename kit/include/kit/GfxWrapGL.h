// The part of the OpenGL graphics wrappers that does not depend on the pipeline: the surface,
// the entry points (fetched by name through the surface, never linked), one texture per image.
#pragma once

#include <kitgfx/export.h>

#include <kit/GUIImageData.h>
#include <kit/GfxWrap.h>

#include <memory>

namespace Platform {
class GLSurfaceAbs;
}

struct GLFunctions;

class KIT_GFX_EXPORT CGfxWrapGL : public CGfxWrap
{
public:
    // The surface must outlive the wrapper; its context is made current here. The screen size
    // is the surface's drawable size.
    explicit CGfxWrapGL(Platform::GLSurfaceAbs& surface);
    ~CGfxWrapGL() override;

    // False when the context could not be made current or an entry point is missing; drawing
    // then does nothing.
    bool IsReady() const { return m_Ready; }
    Platform::GLSurfaceAbs& GetSurface() const { return m_Surface; }
    const GLFunctions& GL() const { return *m_pGL; }

    // The GL texture name of a loaded image (0 when not loaded).
    uint32_t GetTexture(ImageResource_t id) const;
    // The drawn back buffer (or part of it), rows top to bottom, as RGBA: for tests,
    // screenshots and the screen-to-bitmap functions.
    CGUIImageData ReadPixels(const CGUIRect& area) const;
    CGUIImageData ReadPixels() const { return ReadPixels(GetScreenRect()); }

protected:
    bool CreateImage(ImageResource_t id, const CGUIImageData& image) override;
    void UnloadImgImpl(ImageResource_t id) override;

private:
    Platform::GLSurfaceAbs& m_Surface;
    std::unique_ptr<GLFunctions> m_pGL;
    bool m_Ready = false;
    std::vector<uint32_t> m_Textures; // index = id - MIN_RESERVED_IMAGE
};
