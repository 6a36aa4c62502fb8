/*
 * Draws into a texture through a framebuffer object and later puts that texture on the screen as a
 * blended rectangle. Create must succeed before the target does anything; until then Bind, the
 * clears, FillBand and DrawAt return at once, and the caller draws directly. Drawing into the
 * target goes between Bind and Unbind, which save and restore the caller's framebuffer, viewport,
 * projection and scissor, while DrawAt works only after Unbind. The installed graphics wrapper
 * batches its drawing, so it is flushed before each switch of target and before each direct draw,
 * or its batch would land in the wrong place or order.
 */
#include <render/RenderTarget.h>

#include <render/OpenGLGraphicsWrapper.h>
#include <render/YFlipMatrix.h>

#include <services/LogSetup.h>

namespace Rnd {
namespace {

// The largest side drawn into: 32768 (the 16-bit sizes of the texture coordinates' origin).
constexpr uint32_t kMaxSide = 32768;

// Rounds up to a power of two: 300 gives 512, and 0 gives 1. The loop stops at 65536, so a huge
// size cannot shift the bit out and loop forever; Create then refuses that result as larger than
// kMaxSide.
uint32_t TextureSide(uint32_t size)
{
    uint32_t side = 1;
    while (side < size && side < (kMaxSide << 1))
        side <<= 1;
    return side;
}

// Drawing batched by the installed wrapper belongs to whatever was bound before.
void FlushInstalledWrapper()
{
    if (auto* wrapper = dynamic_cast<OpenGLGraphicsWrapper*>(CGfxWrap::GetInstance()))
        wrapper->Flush();
}

} // namespace

// The image fills only part of the rounded-up texture, so the texture coordinates end at MaxU and
// MaxV instead of 1. They depend on the size alone and are uploaded once here; the vertex buffer
// is filled by each DrawAt. The caller's array buffer binding is put back afterwards.
RenderTarget::RenderTarget(uint32_t width, uint32_t height, const GLContextEntry* entry)
    : m_Width(width), m_Height(height), m_TextureWidth(TextureSide(width)),
      m_TextureHeight(TextureSide(height))
{
    if (entry) {
        m_Buffers = entry->buffers;
        m_Framebuffers = entry->framebuffers;
    }
    if (!m_Buffers.available || !GL().complete)
        return;
    m_Buffers.glGenBuffersARB(1, &m_TexCoordBuffer);
    m_Buffers.glGenBuffersARB(1, &m_VertexBuffer);
    const float u = MaxU(), v = MaxV();
    const float coords[8] = {0, v, u, v, 0, 0, u, 0};
    GLint saved = 0;
    GL().GetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved);
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, m_TexCoordBuffer);
    m_Buffers.glBufferDataARB(GL_ARRAY_BUFFER, sizeof(coords), coords, GL_STATIC_DRAW);
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, static_cast<GLuint>(saved));
}

RenderTarget::~RenderTarget()
{
    const GLApi& gl = GL();
    if (!gl.complete)
        return;
    // Unbind comes first: it returns to the saved framebuffer and pops the projection matrix that
    // Bind pushed, which deleting the framebuffer alone would not do.
    if (m_Bound)
        Unbind();
    if (m_Texture)
        gl.DeleteTextures(1, &m_Texture);
    if (m_Framebuffer && m_Framebuffers.available)
        m_Framebuffers.glDeleteFramebuffersEXT(1, &m_Framebuffer);
    if (m_Buffers.available) {
        if (m_VertexBuffer)
            m_Buffers.glDeleteBuffersARB(1, &m_VertexBuffer);
        if (m_TexCoordBuffer)
            m_Buffers.glDeleteBuffersARB(1, &m_TexCoordBuffer);
    }
}

bool RenderTarget::Usable() const
{
    return m_Framebuffer != 0 && GL().complete;
}

// Makes the texture and framebuffer once; a call after success returns true without new work.
// False means the caller has to draw directly, and since the ids are zero again after a failed
// attempt, Usable stays false and Create can be called again.
bool RenderTarget::Create()
{
    const GLApi& gl = GL();
    if (m_Framebuffer)
        return true;
    if (!gl.complete || !m_Framebuffers.available || !m_Buffers.available) {
        HALYARD_LOG(kc::Logger::Log::Info, "RendererResources")
            << "RenderTarget: no framebuffer objects; drawing directly\n";
        return false;
    }
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The rounded-up sides are what must fit: a width of 1025 needs a 2048 texture, so it fails
    // where the limit is 1024.
    if (m_Width == 0 || m_Height == 0 || m_TextureWidth > kMaxSide || m_TextureHeight > kMaxSide ||
        m_TextureWidth > static_cast<uint32_t>(maxSize) ||
        m_TextureHeight > static_cast<uint32_t>(maxSize)) {
        HALYARD_LOG(kc::Logger::Log::Info, "RendererResources")
            << "RenderTarget: " << m_Width << " x " << m_Height
            << " does not fit a texture; drawing directly\n";
        return false;
    }
    GLint previous = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Reads off an earlier error so that it is not taken for a failure of the calls below.
    gl.GetError();
    m_Framebuffers.glGenFramebuffersEXT(1, &m_Framebuffer);
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, m_Framebuffer);
    gl.GenTextures(1, &m_Texture);
    gl.BindTexture(GL_TEXTURE_2D, m_Texture);
    // Without mipmaps, GL's default minifying filter would leave the texture incomplete, so a
    // plain filter has to be set.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_TextureWidth),
                  static_cast<GLsizei>(m_TextureHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    m_Framebuffers.glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                             m_Texture, 0);
    const bool complete =
        m_Framebuffers.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
        gl.GetError() == GL_NO_ERROR;
    if (complete) {
        // The new texture's contents are undefined until cleared, and an active scissor box would
        // limit the clear to part of it.
        const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (scissor)
            gl.Enable(GL_SCISSOR_TEST);
    }
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        m_Framebuffers.glDeleteFramebuffersEXT(1, &m_Framebuffer);
        gl.DeleteTextures(1, &m_Texture);
        m_Framebuffer = m_Texture = 0;
        HALYARD_LOG(kc::Logger::Log::Info, "RendererResources")
            << "RenderTarget: the framebuffer is incomplete; drawing directly\n";
    }
    return complete;
}

// Redirects drawing to the target. A second call while bound does nothing; otherwise it would save
// the target's own state over the caller's and push the projection matrix twice.
void RenderTarget::Bind()
{
    if (!Usable() || m_Bound)
        return;
    const GLApi& gl = GL();
    // Has to run before the framebuffer changes, so that waiting batches still reach the old one.
    FlushInstalledWrapper();
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_SavedFramebuffer);
    gl.GetIntegerv(GL_VIEWPORT, m_SavedViewport);
    // The box is saved even though the test is merely switched off, because drawing into the
    // target may set another one.
    gl.GetIntegerv(GL_SCISSOR_BOX, m_SavedScissor);
    m_SavedScissorOn = gl.IsEnabled(GL_SCISSOR_TEST);
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, m_Framebuffer);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Viewport(0, 0, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height));
    // Screen-style coordinates of the target's own size.
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    // Puts (0, 0) at the top left with y growing downwards, one unit per pixel.
    gl.Ortho(0, m_Width, m_Height, 0, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    YFlipMatrix::SetHeight(static_cast<float>(m_Height));
    m_Bound = true;
}

// Undoes Bind, and does nothing without it. The projection stack must be as deep as Bind left it,
// or PopMatrix brings back the wrong matrix.
void RenderTarget::Unbind()
{
    if (!m_Bound)
        return;
    const GLApi& gl = GL();
    // Batches made while bound belong to the target, so they are drawn before the old framebuffer
    // returns.
    FlushInstalledWrapper();
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(m_SavedFramebuffer));
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.Viewport(m_SavedViewport[0], m_SavedViewport[1], m_SavedViewport[2], m_SavedViewport[3]);
    gl.Scissor(m_SavedScissor[0], m_SavedScissor[1], m_SavedScissor[2], m_SavedScissor[3]);
    if (m_SavedScissorOn)
        gl.Enable(GL_SCISSOR_TEST);
    YFlipMatrix::SetHeight(static_cast<float>(YFlipMatrix::GetWindowHeight()));
    m_Bound = false;
}

void RenderTarget::ClearAlpha()
{
    if (!Usable())
        return;
    const GLApi& gl = GL();
    // With the colour channels masked, the clear sets alpha to 0 and leaves the colours alone. It
    // acts on the framebuffer that is current, so call it while bound.
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void RenderTarget::ClearAll()
{
    if (!Usable())
        return;
    const GLApi& gl = GL();
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

// Sets up blending in which the alpha already in the framebuffer decides how much new colour
// shows. With a stored alpha of 0 the source adds nothing; with a stored alpha of 1 and a source
// alpha of 0.25, the result is the source plus 0.75 of the old colour. There is one saved pair of
// blend factors, so calls must not nest before EndAlphaBlend.
void RenderTarget::BeginAlphaBlend()
{
    const GLApi& gl = GL();
    if (!gl.complete)
        return;
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.Enable(GL_BLEND);
    gl.GetIntegerv(GL_BLEND_SRC, &m_SavedBlendSource);
    gl.GetIntegerv(GL_BLEND_DST, &m_SavedBlendDestination);
    gl.BlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void RenderTarget::EndAlphaBlend()
{
    const GLApi& gl = GL();
    if (!gl.complete)
        return;
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.BlendFunc(static_cast<GLenum>(m_SavedBlendSource),
                 static_cast<GLenum>(m_SavedBlendDestination));
    gl.Disable(GL_BLEND);
}

// Switches between writing the alpha mask and drawing colours through it. For the mask, blending
// is off so that the source alpha is stored exactly as given, and the masked colour channels keep
// their values.
void RenderTarget::SetAlphaOnly(bool alphaOnly)
{
    const GLApi& gl = GL();
    if (!gl.complete)
        return;
    if (alphaOnly) {
        gl.Disable(GL_BLEND);
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    } else {
        gl.Enable(GL_BLEND);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

void RenderTarget::FillBand(float x1, float y1, float x2, float y2, uint32_t argb)
{
    if (!Usable() || !m_Bound)
        return;
    const GLApi& gl = GL();
    FlushInstalledWrapper();
    // Corner order for a triangle strip: top left, top right, bottom left, bottom right.
    const float vertices[8] = {x1, y1, x2, y1, x1, y2, x2, y2};
    GLint savedBuffer = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
    // While a buffer is bound, VertexPointer takes its pointer as an offset into that buffer.
    // Binding 0 makes GL read the local array.
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, 0);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, vertices);
    // The casts keep the low eight bits: 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
    gl.Color4ub(static_cast<GLubyte>(argb >> 16), static_cast<GLubyte>(argb >> 8),
                static_cast<GLubyte>(argb), static_cast<GLubyte>(argb >> 24));
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
    // Color4ub changed GL's current colour behind the wrapper, so the wrapper's own colour is set
    // again.
    if (auto* wrapper = dynamic_cast<CGfxWrapOGL*>(CGfxWrap::GetInstance()))
        wrapper->SetForegroundColor(wrapper->GetForegroundColor());
}

// Draws the target with its top left corner at (x, y), at its own size. It refuses while bound,
// because sampling a texture that is also being drawn into gives undefined results.
void RenderTarget::DrawAt(float x, float y)
{
    if (!Usable() || m_Bound)
        return;
    const GLApi& gl = GL();
    FlushInstalledWrapper();
    const auto w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    // Texel row 0 is the target's bottom: the screen's top edge takes v = MaxV.
    const float vertices[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    GLint savedBuffer = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, m_VertexBuffer);
    m_Buffers.glBufferDataARB(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    m_Buffers.glClientActiveTexture(GL_TEXTURE0);
    // Each pointer call remembers the buffer bound at that moment, so the matching buffer must be
    // bound just before it. The null pointers mean offset 0.
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, m_TexCoordBuffer);
    gl.TexCoordPointer(2, GL_FLOAT, 0, nullptr);
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, m_VertexBuffer);
    gl.VertexPointer(2, GL_FLOAT, 0, nullptr);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, m_Texture);
    gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Held in locals, not in the members, so that a pair saved by BeginAlphaBlend survives a
    // DrawAt made before EndAlphaBlend.
    GLint source = GL_ONE, destination = GL_ZERO;
    gl.GetIntegerv(GL_BLEND_SRC, &source);
    gl.GetIntegerv(GL_BLEND_DST, &destination);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The texture is multiplied by the current colour, so white leaves its texels unchanged.
    gl.Color4f(1, 1, 1, 1);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
    gl.BlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
    gl.Disable(GL_BLEND);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
    if (auto* wrapper = dynamic_cast<CGfxWrapOGL*>(CGfxWrap::GetInstance()))
        wrapper->SetForegroundColor(wrapper->GetForegroundColor());
}

} // namespace Rnd
