/*
 * Draws the kit's primitives, images and bitmap planes with fixed-function OpenGL, in a projection
 * where one unit is one pixel and y grows downwards. GL state is shared by all of it, so a drawing
 * method sets the colour, blending and texturing it needs, and blits end by restoring the
 * foreground colour. Methods return early unless IsReady() holds, as the function table may be
 * incomplete. Bitmap planes are framebuffers with a texture attached: activating one redirects the
 * same primitives into it, and blitting draws its texture. Anything that turns the scissor test
 * off puts it back through ApplyCliprect.
 */
#include <kit/GfxWrapOGL.h>

#include <platform/GLSurface.h>

#include "GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draws count vertices from client memory, with two floats per vertex in xy and, for textured
// draws, in uv. The arrays need to live only until DrawArrays returns, so callers can pass locals.
// Both client states are switched off again; a texture coordinate array left on would make the
// next untextured draw read a stale pointer.
void Draw(const GLFunctions& gl, GLenum mode, const GLfloat* xy, GLsizei count,
          const GLfloat* uv = nullptr)
{
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, xy);
    if (uv) {
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_FLOAT, 0, uv);
    }
    gl.DrawArrays(mode, 0, count);
    if (uv)
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

void Quad(const GLFunctions& gl, GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    // Strip order is top left, top right, bottom left, bottom right, which yields two triangles
    // sharing the diagonal.
    const GLfloat xy[8] = {x1, y1, x2, y1, x1, y2, x2, y2};
    Draw(gl, GL_TRIANGLE_STRIP, xy, 4);
}

} // namespace

CGfxWrapOGL::CGfxWrapOGL(Platform::GLSurfaceAbs& surface) : CGfxWrapGL(surface)
{
    // The base constructor stores the screen size without reaching this class's SetScreenSize, so
    // the projection has to be set up here.
    ApplyScreenProjection();
    SetForegroundColorImpl(0, 0, 0, 255);
}

void CGfxWrapOGL::ApplyScreenProjection()
{
    if (!IsReady())
        return;
    const GLFunctions& gl = GL();
    const auto w = static_cast<GLsizei>(GetScreenWidth());
    const auto h = static_cast<GLsizei>(GetScreenHeight());
    gl.Viewport(0, 0, w, h);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Passing h as bottom and 0 as top flips GL's y axis: on an 800 by 600 screen (0, 0) is the
    // top left corner and (800, 600) the bottom right.
    gl.Ortho(0, w, h, 0, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    // The flipped y axis also reverses the winding of triangles, and quads are drawn without
    // regard to it, so culling has to stay off.
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_TEXTURE_2D);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CGfxWrapOGL::SetScreenSize(uint32_t width, uint32_t height)
{
    // The base class must store the new size first, because the two calls after it read it. The
    // clip is applied again since its scissor y is measured from the bottom and so depends on the
    // height.
    CGfxWrap::SetScreenSize(width, height);
    ApplyScreenProjection();
    ApplyCliprect(GetClipState());
}

void CGfxWrapOGL::SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    CGfxWrap::SetForegroundColorImpl(red, green, blue, alpha);
    if (!IsReady())
        return;
    GL().Color4ub(red, green, blue, alpha);
}

// Every primitive sets its colour and blending itself: blits and texts change both.
static void UseColour(const GLFunctions& gl, uint32_t argb)
{
    // Colours are packed as alpha, red, green, blue from the top byte down: 0x80FF0000 gives alpha
    // 128 and red 255, so blending is on. Only alpha 255 turns blending off.
    const auto alpha = static_cast<GLubyte>(argb >> 24);
    gl.Disable(GL_TEXTURE_2D);
    if (alpha == 255)
        gl.Disable(GL_BLEND);
    else {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    gl.Color4ub(static_cast<GLubyte>(argb >> 16), static_cast<GLubyte>(argb >> 8),
                static_cast<GLubyte>(argb), alpha);
}

void CGfxWrapOGL::Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    const eC_Value width = GetLineWidth();
    if (!IsReady() || width <= 0)
        return;
    const GLFunctions& gl = GL();
    UseColour(gl, GetForegroundColor());
    // Coordinates name pixels; the segment runs between their centres.
    const GLfloat ax = x1 + 0.5f, ay = y1 + 0.5f, bx = x2 + 0.5f, by = y2 + 0.5f;
    // Thin lines use GL's own line width, which is expected to be 1; Ellipse resets it after
    // drawing an outline.
    if (width <= 1.0f) {
        const GLfloat xy[4] = {ax, ay, bx, by};
        Draw(gl, GL_LINES, xy, 2);
        return;
    }
    const GLfloat dx = bx - ax, dy = by - ay;
    const GLfloat length = std::sqrt(dx * dx + dy * dy);
    // A thick line of zero length draws nothing; going on would divide by zero.
    if (length <= 0)
        return;
    const GLfloat ux = dx / length, uy = dy / length;
    // (nx, ny) is the unit direction turned by 90 degrees and scaled to half the width, so adding
    // and subtracting it gives the two long edges.
    const GLfloat nx = -uy * width / 2, ny = ux * width / 2;
    // Shifted back by half a pixel: the same pixels as a thin line, start in, end out.
    const GLfloat sx = ax - ux * 0.5f, sy = ay - uy * 0.5f, ex = bx - ux * 0.5f,
                  ey = by - uy * 0.5f;
    // A line from (10, 5) to (20, 5) of width 3 becomes the box from (10, 4) to (20, 7): columns
    // 10 to 19 and rows 4 to 6.
    const GLfloat xy[8] = {sx + nx, sy + ny, sx - nx, sy - ny, ex + nx, ey + ny, ex - nx, ey - ny};
    Draw(gl, GL_TRIANGLE_STRIP, xy, 4);
}

void CGfxWrapOGL::Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    const eC_Value w = GetLineWidth();
    if (!IsReady() || w <= 0)
        return;
    const eC_Value left = std::min(x1, x2), right = std::max(x1, x2);
    const eC_Value top = std::min(y1, y2), bottom = std::max(y1, y2);
    // The border grows inwards, so once two borders meet there is no hole left. A 10 by 6
    // rectangle with width 3 is filled, as 2 * 3 >= 6.
    if (2 * w >= right - left || 2 * w >= bottom - top) {
        FilledRect(left, top, right, bottom);
        return;
    }
    const GLFunctions& gl = GL();
    UseColour(gl, GetForegroundColor());
    Quad(gl, left, top, right, top + w);
    Quad(gl, left, bottom - w, right, bottom);
    // The side bands leave out the corners, which the top and bottom bands already cover;
    // overlapping would blend a translucent colour twice there.
    Quad(gl, left, top + w, left + w, bottom - w);
    Quad(gl, right - w, top + w, right, bottom - w);
}

void CGfxWrapOGL::FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    if (!IsReady())
        return;
    const GLFunctions& gl = GL();
    UseColour(gl, GetForegroundColor());
    // Sorting the corners lets callers pass them in either order. The right and bottom edges are
    // exclusive: x from 10 to 20 fills columns 10 to 19.
    Quad(gl, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void CGfxWrapOGL::Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled)
{
    if (!IsReady() || (!filled && GetLineWidth() <= 0))
        return;
    const GLfloat cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const GLfloat rx = std::abs(x2 - x1) / 2, ry = std::abs(y2 - y1) / 2;
    // The number of segments follows the size: a 100 by 50 ellipse has radii 50 and 25 and gets
    // 150. The clamp keeps tiny ones round and bounds the work for huge ones.
    const int segments = std::clamp(static_cast<int>((rx + ry) * 2), 16, 720);
    std::vector<GLfloat> xy;
    xy.reserve(static_cast<size_t>(segments + 2) * 2);
    if (filled) {
        xy.push_back(cx);
        xy.push_back(cy);
    }
    // The loop includes i == segments, which repeats the first point and closes the outline or
    // fan. With the centre of a filled ellipse that makes at most segments + 2 points, the amount
    // reserved.
    for (int i = 0; i <= segments; ++i) {
        const double a = 2 * std::numbers::pi * i / segments;
        xy.push_back(cx + static_cast<GLfloat>(rx * std::cos(a)));
        xy.push_back(cy + static_cast<GLfloat>(ry * std::sin(a)));
    }
    const GLFunctions& gl = GL();
    UseColour(gl, GetForegroundColor());
    if (!filled)
        gl.LineWidth(GetLineWidth());
    Draw(gl, filled ? GL_TRIANGLE_FAN : GL_LINE_STRIP, xy.data(),
         static_cast<GLsizei>(xy.size() / 2));
    if (!filled)
        gl.LineWidth(1.0f);
}

void CGfxWrapOGL::BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                 uint32_t srcWidth, uint32_t srcHeight, eC_Value destX,
                                 eC_Value destY, eC_Value destWidth, eC_Value destHeight,
                                 uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                                 eC_Value rotCenterY)
{
    const GLuint texture = GetTexture(id);
    const uint32_t imageWidth = GetImgWidth(id), imageHeight = GetImgHeight(id);
    if (!IsReady() || !texture || imageWidth == 0 || imageHeight == 0)
        return;
    // This test must precede the subtractions below, which are unsigned and would wrap around.
    // With a 64-wide image, srcX = 60 and srcWidth = 10 are then cut to a width of 4.
    if (srcX >= imageWidth || srcY >= imageHeight)
        return;
    srcWidth = std::min(srcWidth, imageWidth - srcX);
    srcHeight = std::min(srcHeight, imageHeight - srcY);

    const GLFunctions& gl = GL();
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Unscaled and unturned blits copy pixels exactly; others are filtered.
    const bool exact = angle == 0 && destWidth == static_cast<eC_Value>(srcWidth) &&
                       destHeight == static_cast<eC_Value>(srcHeight);
    const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
    // Filters are stored in the texture object, so they are set on each blit; otherwise the choice
    // made by the previous blit of this image would remain.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // RefreshImpl can leave the environment at GL_REPLACE, which would ignore the colour set
    // below. Modulating by white with the given alpha keeps the image's colours and scales only
    // its opacity.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4ub(255, 255, 255, alpha);

    // Source pixels become fractions of the image: in a 64-wide image, srcX = 16 and srcWidth = 32
    // give u from 0.25 to 0.75. Images are uploaded top row first, so v = 0 is the top here,
    // unlike for planes.
    const GLfloat u1 = static_cast<GLfloat>(srcX) / static_cast<GLfloat>(imageWidth);
    const GLfloat v1 = static_cast<GLfloat>(srcY) / static_cast<GLfloat>(imageHeight);
    const GLfloat u2 = static_cast<GLfloat>(srcX + srcWidth) / static_cast<GLfloat>(imageWidth);
    const GLfloat v2 = static_cast<GLfloat>(srcY + srcHeight) / static_cast<GLfloat>(imageHeight);
    const GLfloat x1 = destX, y1 = destY, x2 = destX + destWidth, y2 = destY + destHeight;
    const GLfloat xy[8] = {x1, y1, x2, y1, x1, y2, x2, y2};
    const GLfloat uv[8] = {u1, v1, u2, v1, u1, v2, u2, v2};
    const bool turned = angle != 0;
    if (turned) {
        // The rotation centre is a fraction of the destination size: destX = 20, destWidth = 100
        // and rotCenterX = 0.5 put the pivot at x = 70.
        const GLfloat cx = destX + rotCenterX * destWidth, cy = destY + rotCenterY * destHeight;
        gl.PushMatrix();
        // GL applies these to the vertices in reverse: the pivot moves to the origin, the quad
        // turns, then it moves back. Because y points down, a positive angle turns clockwise on
        // screen.
        gl.Translatef(cx, cy, 0);
        gl.Rotatef(angle, 0, 0, 1);
        gl.Translatef(-cx, -cy, 0);
    }
    Draw(gl, GL_TRIANGLE_STRIP, xy, 4, uv);
    if (turned)
        gl.PopMatrix();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
    UseColour(gl, GetForegroundColor());
}

void CGfxWrapOGL::ApplyCliprect(const CGUIRect& clip)
{
    if (!IsReady())
        return;
    const GLFunctions& gl = GL();
    // An invalid rectangle stands for no clipping. A valid one that rounds to no width or height
    // leaves an empty scissor box, which hides all drawing.
    if (!clip.IsValid()) {
        gl.Disable(GL_SCISSOR_TEST);
        return;
    }
    const auto x1 = static_cast<GLint>(std::lround(clip.GetX1()));
    const auto y1 = static_cast<GLint>(std::lround(clip.GetY1()));
    const auto x2 = static_cast<GLint>(std::lround(clip.GetX2()));
    const auto y2 = static_cast<GLint>(std::lround(clip.GetY2()));
    gl.Enable(GL_SCISSOR_TEST);
    // Scissor boxes are placed by their lower left corner, counted from the bottom. At height 480,
    // a clip from y = 10 to y = 30 becomes y = 450 with height 20.
    gl.Scissor(x1, static_cast<GLint>(GetScreenHeight()) - y2, std::max(0, x2 - x1),
               std::max(0, y2 - y1));
}

void CGfxWrapOGL::Clear(uint32_t argb)
{
    if (!IsReady())
        return;
    const GLFunctions& gl = GL();
    // The scissor test also limits glClear, so it is off while the whole target is cleared and the
    // clip is restored afterwards.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(static_cast<GLfloat>((argb >> 16) & 0xFF) / 255.0f,
                  static_cast<GLfloat>((argb >> 8) & 0xFF) / 255.0f,
                  static_cast<GLfloat>(argb & 0xFF) / 255.0f,
                  static_cast<GLfloat>(argb >> 24) / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    ApplyCliprect(GetClipState());
}

CGfxWrapOGL::~CGfxWrapOGL()
{
    if (!IsReady())
        return;
    if (m_FrameTexture)
        GL().DeleteTextures(1, &m_FrameTexture);
    // These GL objects must go here, while the function table owned by the base class still
    // exists.
    for (auto& [id, target] : m_PlaneTargets) {
        GL().DeleteFramebuffers(1, &target.framebuffer);
        GL().DeleteTextures(1, &target.texture);
    }
}

// --- Bitmap planes ---------------------------------------------------------------------------

void CGfxWrapOGL::BindTarget(BitmapPlaneID_t id)
{
    // An id without an entry selects framebuffer 0, the window's own.
    const auto it = m_PlaneTargets.find(id);
    GL().BindFramebuffer(GL_FRAMEBUFFER, it == m_PlaneTargets.end() ? 0 : it->second.framebuffer);
}

bool CGfxWrapOGL::CreateBitmapPlaneImpl(BitmapPlaneID_t id, uint32_t width, uint32_t height)
{
    if (!IsReady() || !GL().hasFramebuffers)
        return false;
    const GLFunctions& gl = GL();
    gl.GetError(); // start from a clean error state
    PlaneTarget target;
    gl.GenTextures(1, &target.texture);
    gl.BindTexture(GL_TEXTURE_2D, target.texture);
    // GL's default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete, so the filter has to be set.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.GenFramebuffers(1, &target.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                          gl.GetError() == GL_NO_ERROR;
    if (complete) {
        // Storage allocated from a null pointer has undefined contents; the plane starts fully
        // transparent instead. An active scissor box would leave part of it uncleared.
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // Creating a plane must not redirect later drawing, so the previously active target and its
    // clip return on success and failure alike, before a failed framebuffer is deleted.
    BindTarget(GetActiveBitmapPlane());
    ApplyCliprect(GetClipState());
    if (!complete) {
        gl.DeleteFramebuffers(1, &target.framebuffer);
        gl.DeleteTextures(1, &target.texture);
        return false;
    }
    m_PlaneTargets[id] = target;
    return true;
}

void CGfxWrapOGL::DeleteBitmapPlaneImpl(BitmapPlaneID_t id)
{
    // Entries exist only after a successful creation, so finding one implies that the context and
    // the framebuffer functions are available.
    const auto it = m_PlaneTargets.find(id);
    if (it == m_PlaneTargets.end())
        return;
    GL().DeleteFramebuffers(1, &it->second.framebuffer);
    GL().DeleteTextures(1, &it->second.texture);
    m_PlaneTargets.erase(it);
}

void CGfxWrapOGL::ActivateBitmapPlaneImpl(BitmapPlaneID_t id)
{
    if (!IsReady())
        return;
    BindTarget(id);
    ApplyScreenProjection(); // the plane's size
    // Leaves GL with the current foreground colour and texturing off for the newly selected
    // target.
    UseColour(GL(), GetForegroundColor());
}

void CGfxWrapOGL::BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha)
{
    const auto it = m_PlaneTargets.find(id);
    if (!IsReady() || it == m_PlaneTargets.end())
        return;
    const GLFunctions& gl = GL();
    const auto x2 = x + static_cast<GLfloat>(GetBitmapPlaneWidth(id));
    const auto y2 = y + static_cast<GLfloat>(GetBitmapPlaneHeight(id));
    // The plane was drawn with the screen's projection: its top row is v = 1.
    const GLfloat xy[8] = {x, y, x2, y, x, y2, x2, y2};
    const GLfloat uv[8] = {0, 1, 1, 1, 0, 0, 1, 0};
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, it->second.texture);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4ub(255, 255, 255, alpha);
    Draw(gl, GL_TRIANGLE_STRIP, xy, 4, uv);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
    UseColour(gl, GetForegroundColor());
}

bool CGfxWrapOGL::RefreshImpl()
{
    if (!IsReady())
        return false;
    const GLFunctions& gl = GL();
    const uint32_t w = GetScreenWidth(), h = GetScreenHeight();
    const bool preserve = m_PreserveFrame && w > 0 && h > 0;
    if (preserve) {
        // Storage is allocated on first use and again when the screen size changes; otherwise the
        // same texture serves every frame.
        if (!m_FrameTexture || m_FrameWidth != w || m_FrameHeight != h) {
            if (!m_FrameTexture)
                gl.GenTextures(1, &m_FrameTexture);
            gl.BindTexture(GL_TEXTURE_2D, m_FrameTexture);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(w),
                          static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            m_FrameWidth = w;
            m_FrameHeight = h;
        }
        gl.BindTexture(GL_TEXTURE_2D, m_FrameTexture);
        // The copy has to be taken before the swap, since the back buffer's contents are undefined
        // after it.
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(w),
                             static_cast<GLsizei>(h));
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    GetSurface().SwapBuffers();
    if (preserve) {
        // The copy holds GL rows bottom to top: the top of the screen is v = 1.
        const auto fw = static_cast<GLfloat>(w), fh = static_cast<GLfloat>(h);
        const GLfloat xy[8] = {0, 0, fw, 0, 0, fh, fw, fh};
        const GLfloat uv[8] = {0, 1, 1, 1, 0, 0, 1, 0};
        // The old frame must return unchanged over the whole screen: no clip, no blending, and
        // GL_REPLACE so that the current colour does not tint it.
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, m_FrameTexture);
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        Draw(gl, GL_TRIANGLE_STRIP, xy, 4, uv);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.Disable(GL_TEXTURE_2D);
        // Clip and colour are put back, so the next frame can draw on top of the restored picture
        // with the state it expects.
        ApplyCliprect(GetClipState());
        UseColour(gl, GetForegroundColor());
    }
    return true;
}
