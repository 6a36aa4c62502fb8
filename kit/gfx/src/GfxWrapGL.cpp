/*
 * Resolves the OpenGL entry points through the platform surface and keeps one texture per image id
 * for the drawing classes built on top. Construction makes the context current and fills the
 * function table; m_Ready records the outcome, and code that calls GL tests it first because table
 * entries may be null. Image textures live in m_Textures, where the value 0 marks an empty slot,
 * from creation until they are unloaded or the object is destroyed. ReadPixels goes the other way
 * and returns part of the back buffer with its top row first.
 */
#include <kit/GfxWrapGL.h>

#include <platform/GLSurface.h>

#include "GLFunctions.h"

#include <cstring>

namespace {

template <typename T> bool Bind(Platform::GLSurfaceAbs& surface, T& pointer, const char* name)
{
    // The pointer is overwritten even when the lookup fails, so a missing function ends up as null
    // in the table.
    pointer = reinterpret_cast<T>(surface.GetProcAddress(name));
    return pointer != nullptr;
}

} // namespace

CGfxWrapGL::CGfxWrapGL(Platform::GLSurfaceAbs& surface)
    : m_Surface(surface), m_pGL(std::make_unique<GLFunctions>()),
      m_Textures(static_cast<size_t>(-MIN_RESERVED_IMAGE), 0)
{
    bool ok = m_Surface.MakeCurrent();
// Bind stands before "&& ok" so that one failed lookup does not short-circuit the rest: every
// entry is still assigned.
#define KIT_GL_BIND(ret, name, args) ok = Bind(m_Surface, m_pGL->name, "gl" #name) && ok;
    KIT_GL_FUNCTIONS(KIT_GL_BIND)
#undef KIT_GL_BIND
    bool framebuffers = ok;
// Missing framebuffer functions only clear hasFramebuffers; m_Ready keeps the result of the
// required set.
#define KIT_GL_BIND_OPTIONAL(ret, name, args)                                                      \
    framebuffers = Bind(m_Surface, m_pGL->name, "gl" #name) && framebuffers;
    KIT_GL_FRAMEBUFFER_FUNCTIONS(KIT_GL_BIND_OPTIONAL)
#undef KIT_GL_BIND_OPTIONAL
    m_pGL->hasFramebuffers = framebuffers;
    m_Ready = ok;
    if (!m_Ready)
        ReportError("CGfxWrapGL: the OpenGL context or an entry point is missing.\n");
    CGfxWrap::SetScreenSize(m_Surface.Width(), m_Surface.Height());
}

CGfxWrapGL::~CGfxWrapGL()
{
    if (!m_Ready)
        return;
    for (uint32_t& texture : m_Textures)
        if (texture)
            m_pGL->DeleteTextures(1, &texture);
}

uint32_t CGfxWrapGL::GetTexture(ImageResource_t id) const
{
    if (!IsValidImageId(id))
        return 0;
    // Ids start at MIN_RESERVED_IMAGE, which maps to slot 0. If that minimum were -4, id -4 would
    // use slot 0 and id 0 slot 4, the first one past the table's initial size.
    const size_t index = static_cast<size_t>(id - MIN_RESERVED_IMAGE);
    return index < m_Textures.size() ? m_Textures[index] : 0;
}

bool CGfxWrapGL::CreateImage(ImageResource_t id, const CGUIImageData& image)
{
    if (!m_Ready)
        return false;
    const size_t index = static_cast<size_t>(id - MIN_RESERVED_IMAGE);
    // The table grows on demand, and the new slots in between are filled with 0, meaning no
    // texture.
    if (index >= m_Textures.size())
        m_Textures.resize(index + 1, 0);
    GLuint texture = 0;
    const GLFunctions& gl = *m_pGL;
    gl.GetError(); // start from a clean error state
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at an image's border from mixing in texels of the opposite
    // edge.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width),
                  static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  image.pixels.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    if (gl.GetError() != GL_NO_ERROR) // too large for the driver or out of memory
    {
        gl.DeleteTextures(1, &texture);
        return false;
    }
    m_Textures[index] = texture;
    return true;
}

void CGfxWrapGL::UnloadImgImpl(ImageResource_t id)
{
    const size_t index = static_cast<size_t>(id - MIN_RESERVED_IMAGE);
    if (index < m_Textures.size() && m_Textures[index]) {
        if (m_Ready)
            m_pGL->DeleteTextures(1, &m_Textures[index]);
        // Zeroing the slot makes a second unload do nothing and keeps the destructor from deleting
        // the name again.
        m_Textures[index] = 0;
    }
}

CGUIImageData CGfxWrapGL::ReadPixels(const CGUIRect& area) const
{
    CGUIImageData image;
    // Clipping to the screen comes first, so the result can be smaller than the requested area.
    const CGUIRect cut = area.Intersection(GetScreenRect());
    if (!m_Ready || cut.IsEmpty())
        return image;
    const auto x = static_cast<int32_t>(cut.GetX1());
    const auto y = static_cast<int32_t>(cut.GetY1());
    image.width = static_cast<uint32_t>(cut.GetX2()) - static_cast<uint32_t>(x);
    image.height = static_cast<uint32_t>(cut.GetY2()) - static_cast<uint32_t>(y);
    image.pixels.resize(size_t{image.width} * image.height * 4);
    std::vector<uint8_t> flipped(image.pixels.size());
    const GLFunctions& gl = *m_pGL;
    gl.Finish();
    gl.ReadBuffer(GL_BACK);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run bottom to top.
    const auto glY = static_cast<GLint>(GetScreenHeight()) - y - static_cast<GLint>(image.height);
    // On a 480-high screen, y = 10 and height = 20 give glY = 450: GL rows 450 to 469, where 469
    // is screen row 10.
    gl.ReadPixels(x, glY, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height),
                  GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    const size_t rowBytes = size_t{image.width} * 4;
    for (uint32_t row = 0; row < image.height; ++row)
        std::memcpy(&image.pixels[row * rowBytes], &flipped[(image.height - 1 - row) * rowBytes],
                    rowBytes);
    return image;
}
