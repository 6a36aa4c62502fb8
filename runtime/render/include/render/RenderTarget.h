// An off-screen drawing surface: a texture on a framebuffer object, drawn back onto the screen
// with two small buffer objects. While bound, drawing in screen-style coordinates (origin top
// left) goes into the texture. Where the context has no framebuffer objects, or the size is
// beyond the largest texture, Create fails and the target draws directly: Bind and Unbind change
// nothing and DrawAt draws nothing. GUI thread only, with the target's context current.
#pragma once

#include <render/GLContextRegistry.h>

#include <cstdint>

namespace Rnd {

class RenderTarget
{
public:
    // `entry` is the context's entry points (GLContextRegistry::FindForCurrentThread); null
    // means none.
    RenderTarget(uint32_t width, uint32_t height, const GLContextEntry* entry);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Makes the texture and the framebuffer; false when the target cannot be used (no
    // framebuffer objects, too large a texture, an incomplete framebuffer).
    bool Create();
    bool IsCreated() const { return m_Framebuffer != 0; }

    void Bind();
    void Unbind();
    void ClearAlpha();
    void ClearAll();
    void BeginAlphaBlend();
    void EndAlphaBlend();
    void SetAlphaOnly(bool alphaOnly);
    // While bound: a filled rectangle in target coordinates under the blending and colour mask
    // in force (the graphics wrapper would set its own).
    void FillBand(float x1, float y1, float x2, float y2, uint32_t argb);
    // Draws the texture with its top-left corner at (x, y) in the target's size.
    void DrawAt(float x, float y);

    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    uint32_t TextureWidth() const { return m_TextureWidth; }
    uint32_t TextureHeight() const { return m_TextureHeight; }
    // The used part of the texture: width / texture width, height / texture height.
    float MaxU() const { return static_cast<float>(m_Width) / static_cast<float>(m_TextureWidth); }
    float MaxV() const
    {
        return static_cast<float>(m_Height) / static_cast<float>(m_TextureHeight);
    }

private:
    bool Usable() const;

    uint32_t m_Width, m_Height;
    uint32_t m_TextureWidth, m_TextureHeight;
    GLuint m_Texture = 0, m_Framebuffer = 0;
    GLint m_SavedFramebuffer = 0;
    GLint m_SavedBlendSource = GL_ONE, m_SavedBlendDestination = GL_ZERO;
    GLint m_SavedViewport[4] = {0, 0, 0, 0};
    GLint m_SavedScissor[4] = {0, 0, 0, 0};
    GLboolean m_SavedScissorOn = GL_FALSE;
    bool m_Bound = false;
    BufferEntryPoints m_Buffers;
    FramebufferEntryPoints m_Framebuffers;
    GLuint m_TexCoordBuffer = 0, m_VertexBuffer = 0;
};

} // namespace Rnd
