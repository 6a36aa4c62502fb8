/*
 * Draws 2D shapes, glyphs and images with OpenGL, gathering most of them into layers of vertices
 * that Flush draws together. LayerFor picks a shape's layer from a grid of screen cells, so that
 * overlapping shapes keep their order while others share a draw. Code that draws straight to GL,
 * changes the target or reads pixels must call Flush first. Screen output goes to a persistent
 * off-screen frame that RefreshImpl copies to the window, or into the window itself while m_Direct
 * is set. ApplyCliprect splits the batch into runs, one per clip, so that shapes hidden by a later
 * opaque rectangle can be dropped.
 */
#include <render/OpenGLGraphicsWrapper.h>

#include <render/GLBinding.h>
#include <render/PolylineMesh.h>
#include <render/RenderPrimitiveGL.h>
#include <render/RendererResources.h>
#include <render/YFlipMatrix.h>

#include <kit/FntWrap.h>
#include <kit/GUI.h>
#include <kit/GUIText.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/LogSetup.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace Rnd {
namespace {

// The base class is given a reference, which cannot be null, so a missing window or surface has to
// end the construction here with an exception.
Platform::GLSurfaceAbs& SurfaceOf(const std::shared_ptr<Platform::Gui::RuntimeWindowAbs>& window)
{
    if (!window || !window->Surface())
        throw std::invalid_argument("OpenGLGraphicsWrapper: the window has no OpenGL surface");
    return *window->Surface();
}

// The atlas: 2048 x 2048, a solid 4 x 4 block in its top-left corner that the untextured shapes
// sample (their colour is the vertex colour).
constexpr uint32_t kAtlasSize = 2048;
constexpr uint32_t kSolidSide = 4;
// Texel 1 spans 1 to 2, so 1.5 is its centre. Every corner of an untextured shape uses this one
// point, and sampling stays inside the white block whatever the shape's size.
constexpr float kSolidUV = 1.5f / static_cast<float>(kAtlasSize);
// Side in pixels of the cells used to find overlaps. Smaller cells report fewer false overlaps but
// make each shape touch more of them.
constexpr uint32_t kBlendCell = 32;

// Gives 1 for 0, 512 for 300 and 512 for 512. The bound at 2 to the power 30 keeps the shift from
// overflowing to 0, which would never end the loop.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < (1u << 30))
        p <<= 1;
    return p;
}

uint32_t WithAlpha(uint32_t argb, float factor)
{
    // The product is cut to a whole number: alpha 255 with factor 0.5 gives 127. The min keeps a
    // factor above 1 from spilling past the alpha byte.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * factor);
    return (std::min(alpha, 255u) << 24) | (argb & 0xFFFFFFu);
}

// Colours are kept as 0xAARRGGBB, while GL takes red, green, blue, alpha; the narrowing casts drop
// the higher bytes.
void Colour4ub(const GLApi& gl, uint32_t argb)
{
    gl.Color4ub(static_cast<GLubyte>(argb >> 16), static_cast<GLubyte>(argb >> 8),
                static_cast<GLubyte>(argb), static_cast<GLubyte>(argb >> 24));
}

// The core half-width and the fading width of an anti-aliased line of width w.
void LineBands(float w, float& t, float& r, float& alphaFactor)
{
    // The fraction interpolates between the widths of the table below. Width 1.5 has f = 0.5, so t
    // = 0.05 + 0.165 = 0.215 and r = 0.768 + 0.156 = 0.924.
    const float f = w - std::trunc(w);
    alphaFactor = 1;
    if (w < 1) {
        // Lines thinner than a pixel keep a thin core and are made fainter instead: width 0.25 is
        // drawn with a quarter of the colour's alpha.
        t = 0.05f;
        r = 0.48f + 0.32f * f;
        alphaFactor = f;
    } else if (w < 2) {
        t = 0.05f + 0.33f * f;
        r = 0.768f + 0.312f * f;
    } else if (w < 3) {
        t = 0.38f + 0.58f * f;
        r = 1.08f;
    } else if (w < 4) {
        t = 0.96f + 0.48f * f;
        r = 1.08f;
    } else if (w < 5) {
        t = 1.44f + 0.46f * f;
        r = 1.08f;
    } else if (w < 6) {
        t = 1.9f + 0.6f * f;
        r = 1.08f;
    } else {
        // From width 6 on the core grows by half a pixel to each side per pixel of width, so width
        // 8 has t = 3.5. The fading band keeps its width.
        t = 2.5f + 0.5f * (w - 6);
        r = 1.08f;
    }
}

} // namespace

// The base class is built before the members whatever the list says, so SurfaceOf still sees the
// window when the later std::move empties the parameter. The frame is created last, because it
// needs the screen size and the framebuffer entry points set up here.
OpenGLGraphicsWrapper::OpenGLGraphicsWrapper(
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window)
    : CGfxWrapOGL(SurfaceOf(window)), m_pWindow(std::move(window))
{
    // The wrapper's own copies of the extension entry points: it is made before the context is
    // registered.
    Platform::GLSurfaceAbs& surface = *m_pWindow->Surface();
    const GLProcLookup lookup = [&surface](const char* name) {
        return surface.GetProcAddress(name);
    };
    const std::string version = CurrentVersion(), extensions = CurrentExtensions();
    m_Buffers.Load(lookup, version, extensions);
    m_Framebuffers.Load(lookup, version, extensions);
    // Without buffer objects m_BatchBuffer is not generated here, and DrawLayers takes a zero name
    // as the sign to draw from client memory.
    if (m_Buffers.available)
        m_Buffers.glGenBuffersARB(1, &m_BatchBuffer);

    CGfxWrap::SetInstance(this);
    // A negative size would wrap to a huge unsigned one; as 0 it makes CreateFrame go without a
    // frame.
    const auto width = static_cast<uint32_t>(std::max(0, m_pWindow->GetWidth()));
    const auto height = static_cast<uint32_t>(std::max(0, m_pWindow->GetHeight()));
    SetScreenSize(width, height);
    YFlipMatrix::SetWindowSize(width, height);
    YFlipMatrix::SetHeight(static_cast<float>(height));
    CreateFrame();
}

// GL names can be deleted only while the context works, so the whole block is skipped when it does
// not. The wrapper leaves the shared instance first, so that nobody finds it half destroyed.
OpenGLGraphicsWrapper::~OpenGLGraphicsWrapper()
{
    CGfxWrap::ClearInstance(this);
    if (IsReady() && Rnd::GL().complete) {
        if (m_FrameBuffer) {
            m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
            m_Framebuffers.glDeleteFramebuffersEXT(1, &m_FrameBuffer);
        }
        if (m_FrameTexture)
            Rnd::GL().DeleteTextures(1, &m_FrameTexture);
        if (m_BatchBuffer)
            m_Buffers.glDeleteBuffersARB(1, &m_BatchBuffer);
        if (m_Atlas.texture)
            Rnd::GL().DeleteTextures(1, &m_Atlas.texture);
    }
}

// Makes the texture and framebuffer that hold the screen between presents. On any failure
// m_FrameBuffer stays 0, which the other methods read as "no frame": they then draw into and read
// from the window, and the kit is told to preserve the frame.
void OpenGLGraphicsWrapper::CreateFrame()
{
    const GLApi& gl = Rnd::GL();
    const uint32_t w = GetPhysicalScreenWidth(), h = GetPhysicalScreenHeight();
    GLint maxSize = 0;
    if (gl.complete)
        gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The order of the tests matters: the maximum size is known only when the GL functions are
    // complete, and stays 0 otherwise. A screen larger than a texture may be cannot have a frame.
    if (!IsReady() || !gl.complete || !m_Framebuffers.available || w == 0 || h == 0 ||
        w > static_cast<uint32_t>(maxSize) || h > static_cast<uint32_t>(maxSize)) {
        SetPreserveFrame(true); // the kit keeps the frame across swaps itself
        return;
    }
    // These sizes describe the framebuffer bound at the time, so they have to be asked for before
    // the new one is bound below.
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    gl.GetIntegerv(GL_RED_BITS, &red);
    gl.GetIntegerv(GL_GREEN_BITS, &green);
    gl.GetIntegerv(GL_BLUE_BITS, &blue);
    gl.GetIntegerv(GL_ALPHA_BITS, &alpha);
    // Blends read the destination's alpha: drawn into the window they must find what the frame
    // would hold.
    m_WindowHoldsAlpha = red == 8 && green == 8 && blue == 8 && alpha == 8;
    // Takes away an error left by earlier calls, which the check further down would otherwise
    // blame on this texture.
    gl.GetError();
    gl.GenTextures(1, &m_FrameTexture);
    gl.BindTexture(GL_TEXTURE_2D, m_FrameTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                  GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    m_Framebuffers.glGenFramebuffersEXT(1, &m_FrameBuffer);
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, m_FrameBuffer);
    m_Framebuffers.glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                             m_FrameTexture, 0);
    const bool complete =
        m_Framebuffers.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
        gl.GetError() == GL_NO_ERROR;
    // Both names go back to 0 after the deletion, so that BindScreenTarget, RefreshImpl and the
    // destructor treat the frame as absent.
    if (!complete) {
        m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
        m_Framebuffers.glDeleteFramebuffersEXT(1, &m_FrameBuffer);
        gl.DeleteTextures(1, &m_FrameTexture);
        m_FrameBuffer = m_FrameTexture = 0;
        SetPreserveFrame(true);
        HALYARD_LOG(kc::Logger::Log::Info, "RendererResources")
            << "No persistent frame: the framebuffer is incomplete\n";
        return;
    }
    m_FrameWidth = w;
    m_FrameHeight = h;
    // A clear obeys the scissor, so a clip still in force would leave undefined texels in the new
    // texture.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The frame now lives in the texture, so the kit need not keep a second copy of it across
    // swaps.
    SetPreserveFrame(false);
    ApplyScreenProjection();
}

void OpenGLGraphicsWrapper::Clear(uint32_t argb)
{
    // Shapes batched earlier belong under the clear. Drawn later, they would appear on top of it.
    Flush();
    CGfxWrapOGL::Clear(argb);
    m_ClipApplied = false; // the kit's clear turned the scissor off and on behind our back
    ApplyCliprect(GetClipState());
}

// Picks what stands for the screen: the window while m_Direct is set, else the persistent frame.
// Where no frame could be made m_FrameBuffer is 0, which names the window as well.
void OpenGLGraphicsWrapper::BindScreenTarget()
{
    if (m_Framebuffers.available)
        m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, m_Direct ? 0 : m_FrameBuffer);
}

void OpenGLGraphicsWrapper::SetFrameStyles(const FrameSettings& settings)
{
    m_FrameStyles = MakeFrameStyles(settings);
}

// --- Batch -------------------------------------------------------------------------------------

void OpenGLGraphicsWrapper::NeedScissor()
{
    // Shapes that are not cut on the CPU rely on the scissor at the draw: it is the current clip
    // only while the clip has not moved since the batch began.
    if (m_ClipMoved)
        Flush();
    // From here on ApplyCliprect has to flush at the next change of clip, because these vertices
    // are cut by the scissor and not by their own coordinates.
    m_BatchScissored = true;
    // Without a working scissor the shapes may reach beyond the clip, so a later rectangle that
    // covers the clip does not prove them hidden. CloseRun then leaves the run out of the list.
    if (!ClipConfines())
        m_RunConfined = false;
}

// A valid clip alone is not enough: the scissor test must also be on at this moment, or GL would
// not cut anything and neither may the code that mimics it.
bool OpenGLGraphicsWrapper::ClipConfines() const
{
    const GLApi& gl = Rnd::GL();
    return GetClipState().IsValid() && IsReady() && gl.complete && gl.IsEnabled(GL_SCISSOR_TEST);
}

// Changes the edges in place and returns whether anything is left. A span of 10 to 50 under a clip
// from 20 to 40 becomes 20 to 40, and one from 50 to 60 becomes 50 to 40, which is empty. Callers
// with texture coordinates must shift them by what was cut.
bool OpenGLGraphicsWrapper::CutToClip(float& l, float& t, float& r, float& b)
{
    if (ClipConfines()) {
        l = std::max(l, m_ClipPixels.l);
        t = std::max(t, m_ClipPixels.t);
        r = std::min(r, m_ClipPixels.r);
        b = std::min(b, m_ClipPixels.b);
    } else {
        m_RunConfined = false;
    }
    return r > l && b > t;
}

// Starts the stretch of vertices that belongs to the clip just set, by noting how long each open
// layer is. Must follow the scissor change, since ClipConfines asks GL whether the test is on.
void OpenGLGraphicsWrapper::OpenRun()
{
    // Layers above the open ones are empty: their stretches stay 0 .. 0.
    m_Run = ClipRun{};
    for (size_t i = 0; i < m_LayersOpen; ++i)
        m_Run.begin[i] = m_Layers[i].size();
    m_RunConfined = ClipConfines();
    if (m_RunConfined)
        m_Run.clip = m_ClipPixels;
}

// Notes where the stretch ends in each layer. Runs that added nothing, or whose shapes were not
// held within the clip, are not recorded. Recording them in order of time keeps the positions
// ascending within each layer, on which RemoveDroppedRuns depends.
void OpenGLGraphicsWrapper::CloseRun()
{
    bool any = false;
    for (size_t i = 0; i < m_LayersOpen; ++i) {
        m_Run.end[i] = m_Layers[i].size();
        any = any || m_Run.end[i] > m_Run.begin[i];
    }
    if (m_RunConfined && any)
        m_Runs.push_back(m_Run);
}

// Called when an opaque rectangle is about to cover the rectangle given, so that what lies wholly
// under it need not be drawn. The marks in the cell grid stay as they were: they can then only
// place later shapes higher than needed, not too low.
void OpenGLGraphicsWrapper::DropCoveredRuns(float l, float t, float r, float b)
{
    // The open run ends the layers: what it holds so far goes at once.
    for (size_t i = 0; i < m_LayersOpen; ++i) {
        // The count is taken before the resize, which would make the difference 0.
        m_HiddenDropped += m_Layers[i].size() - m_Run.begin[i];
        m_Layers[i].resize(m_Run.begin[i]);
    }
    // Runs under the same or a smaller clip go at the draw; only the latest are looked at, so
    // that a batch of many clips costs no more than a bounded search per covering rectangle.
    constexpr size_t kRunsLookedAt = 1024;
    // With 3000 runs the search goes from run 2999 down to run 1976, and older ones are drawn
    // although they may be hidden.
    const size_t first = m_Runs.size() > kRunsLookedAt ? m_Runs.size() - kRunsLookedAt : 0;
    // The index is tested before it is lowered, so the unsigned counter never passes below zero,
    // also with an empty list.
    for (size_t i = m_Runs.size(); i-- > first;) {
        ClipRun& run = m_Runs[i];
        if (!run.dropped && run.clip.l >= l && run.clip.t >= t && run.clip.r <= r &&
            run.clip.b <= b) {
            // The run is only marked. Removing its vertices now would shift the stored positions
            // of the runs after it, so one pass in RemoveDroppedRuns does it for all.
            run.dropped = true;
            m_RunsDropped = true;
            for (size_t k = 0; k < m_LayersOpen; ++k)
                m_HiddenDropped += run.end[k] - run.begin[k];
        }
    }
}

// Closes the gaps of the marked runs in each layer. It needs the layer count and the list of runs,
// so Flush has to call it before it resets either.
void OpenGLGraphicsWrapper::RemoveDroppedRuns()
{
    if (!m_RunsDropped)
        return;
    // The runs are in the layers' order: what lies between the dropped ones moves up.
    for (size_t list = 0; list < m_LayersOpen; ++list) {
        std::vector<Vertex>& vertices = m_Layers[list];
        // Next free place and start of the next kept stretch. With 30 vertices and a dropped run
        // from 6 to 18, the first 6 stay, those from 18 to 30 go to place 6, and the layer ends
        // with 18.
        size_t to = 0, from = 0;
        for (const ClipRun& run : m_Runs) {
            if (!run.dropped)
                continue;
            to = static_cast<size_t>(
                std::copy(vertices.begin() + static_cast<std::ptrdiff_t>(from),
                          vertices.begin() + static_cast<std::ptrdiff_t>(run.begin[list]),
                          vertices.begin() + static_cast<std::ptrdiff_t>(to)) -
                vertices.begin());
            from = run.end[list];
        }
        to = static_cast<size_t>(std::copy(vertices.begin() + static_cast<std::ptrdiff_t>(from),
                                           vertices.end(),
                                           vertices.begin() + static_cast<std::ptrdiff_t>(to)) -
                                 vertices.begin());
        vertices.resize(to);
    }
}

// Two triangles that share the diagonal from top right to bottom left, six vertices in all.
// Separate triangles, unlike strips or fans, let any number of shapes go down in one draw call.
void OpenGLGraphicsWrapper::PushQuad(std::vector<Vertex>& into, float l, float t, float r, float b,
                                     float u1, float v1, float u2, float v2, uint32_t argb)
{
    const auto cr = static_cast<uint8_t>(argb >> 16), cg = static_cast<uint8_t>(argb >> 8),
               cb = static_cast<uint8_t>(argb), ca = static_cast<uint8_t>(argb >> 24);
    into.push_back({l, t, u1, v1, cr, cg, cb, ca});
    into.push_back({r, t, u2, v1, cr, cg, cb, ca});
    into.push_back({l, b, u1, v2, cr, cg, cb, ca});
    into.push_back({r, t, u2, v1, cr, cg, cb, ca});
    into.push_back({r, b, u2, v2, cr, cg, cb, ca});
    into.push_back({l, b, u1, v2, cr, cg, cb, ca});
}

// For quads that sample the atlas. The corners must be cut to the clip already, with the texture
// coordinates moved to match.
void OpenGLGraphicsWrapper::PushRect(float l, float t, float r, float b, float u1, float v1,
                                     float u2, float v2, uint32_t argb)
{
    PushQuad(LayerFor(kTexturedLayer, SpanOf(l, t, r, b)), l, t, r, b, u1, v1, u2, v2, argb);
}

// Finds the layer for a shape and marks its cells with it. Layers are drawn in ascending order, so
// a shape must not go below anything it overlaps. A cell holds the index of its highest layer plus
// one, and 0 when nothing is there.
std::vector<OpenGLGraphicsWrapper::Vertex>& OpenGLGraphicsWrapper::LayerFor(LayerKind kind,
                                                                            const CellSpan& span)
{
    uint8_t top = 0;
    for (uint32_t y = span.y0; y <= span.y1; ++y) {
        const uint8_t* row = m_CellLayers.data() + size_t{y} * m_CellsX;
        top = std::max(top, *std::max_element(row + span.x0, row + span.x1 + 1));
    }
    // The layer under the shape's cells may take it when it is of its kind: it is drawn after
    // what that layer holds already.
    const size_t lowest = top == 0 ? 0 : top - 1u;
    // The first layer from the lowest allowed one up whose index modulo 3 equals the kind. For
    // lowest = 4 and a kind of value 0 this is 4 + (0 + 3 - 1) % 3 = 6.
    size_t layer = lowest + (kind + 3 - lowest % 3) % 3;
    // Each layer costs a draw, which only a large batch repays: a small one (a few damaged
    // areas) puts the shape into a layer above all it overlaps that takes its kind at a higher
    // cost (an opaque rectangle blended, an untextured shape textured) rather than open one.
    // Only a shape that would open a layer needs the batch's size.
    if (layer >= m_LayersOpen) {
        size_t vertices = 0;
        for (size_t i = 0; i < m_LayersOpen; ++i)
            vertices += m_Layers[i].size();
        // The number of layers this batch may have: one more for every kVerticesPerLayer vertices,
        // but no fewer than are open already.
        const size_t allowed = std::max(m_LayersOpen, vertices / kVerticesPerLayer + 1);
        for (size_t l = lowest; layer >= allowed && l < allowed; ++l) {
            // An opaque shape looks the same with blending on, and the textured kind takes all
            // shapes because untextured ones sample the white block. A textured shape fits no
            // other kind, since its texture would not be applied there.
            if (kind == kOpaqueLayer || l % 3 == kTexturedLayer ||
                (kind == kSolidLayer && l % 3 == kSolidLayer))
                layer = l; // the first that takes the kind ends the search
        }
    }
    // Past the last layer everything gathers in that one, where the order within the layer still
    // puts later shapes on top.
    if (layer >= kLayers)
        layer = kLayers - 1;
    m_LayersOpen = std::max(m_LayersOpen, layer + 1);
    // The whole span gets the new mark, also the cells that held a lower one, so the next shape
    // that touches any of them goes to this layer or above.
    const auto mark = static_cast<uint8_t>(layer + 1);
    for (uint32_t y = span.y0; y <= span.y1; ++y) {
        uint8_t* row = m_CellLayers.data() + size_t{y} * m_CellsX;
        std::fill(row + span.x0, row + span.x1 + 1, mark);
    }
    return m_Layers[layer];
}

// Looks at the vectors and not at m_LayersOpen, because Flush asks after it has set that count to
// 0, and because dropping runs can empty a layer that still counts as open.
bool OpenGLGraphicsWrapper::BatchEmpty() const
{
    return std::all_of(m_Layers.begin(), m_Layers.end(),
                       [](const std::vector<Vertex>& layer) { return layer.empty(); });
}

// Turns a rectangle into the inclusive range of cells it touches, and builds the grid anew when
// the screen size has changed. A screen of 1920 x 1080 gives 60 x 34 cells. An edge exactly on a
// cell border counts the next cell too, which costs at most a needless overlap.
OpenGLGraphicsWrapper::CellSpan OpenGLGraphicsWrapper::SpanOf(float l, float t, float r, float b)
{
    const uint32_t w = GetPhysicalScreenWidth(), h = GetPhysicalScreenHeight();
    if (w != m_CellsWidth || h != m_CellsHeight || m_CellLayers.empty()) {
        m_CellsWidth = w;
        m_CellsHeight = h;
        m_CellsX = std::max(1u, (w + kBlendCell - 1) / kBlendCell);
        m_CellsY = std::max(1u, (h + kBlendCell - 1) / kBlendCell);
        // What the batch holds already is not in the new grid: as if the last layer held
        // something everywhere.
        m_CellLayers.assign(size_t{m_CellsX} * m_CellsY,
                            BatchEmpty() ? uint8_t{0} : static_cast<uint8_t>(kLayers));
    }
    // Clamped to the grid: shapes off the screen (or in a larger target) share its edge cells,
    // which can only find more overlaps, never fewer.
    const auto cell = [](float v, uint32_t cells) {
        if (!(v > 0))
            return 0u; // also what is not a number
        // The limit of 1e9 comes before the cast, since a float beyond the integer's range cannot
        // be converted. Position 100 lies in cell 3.
        return std::min(cells - 1, static_cast<uint32_t>(std::min(v, 1e9f)) / kBlendCell);
    };
    // A shape with an edge that is infinite or not a number counts as touching the whole grid, so
    // it goes above everything batched so far.
    if (!(std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b)))
        return {0, m_CellsX - 1, 0, m_CellsY - 1};
    const uint32_t x0 = cell(l, m_CellsX), x1 = cell(r, m_CellsX);
    const uint32_t y0 = cell(t, m_CellsY), y1 = cell(b, m_CellsY);
    // Edges may come in either order, while LayerFor's loops need the smaller one first.
    return {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

// Rectangles are cut to the clip by their coordinates, so they do not need the scissor and a
// change of clip need not end the batch.
void OpenGLGraphicsWrapper::AddRect(float l, float t, float r, float b, uint32_t argb)
{
    // Has to come before the test below: it may clear m_RunConfined, and it leaves the rectangle
    // no larger than the clip.
    if (!CutToClip(l, t, r, b))
        return;
    // The rectangle is opaque and fills the clip completely, so nothing drawn under this clip can
    // show through. The drop comes before the push, or the rectangle would remove itself.
    if ((argb >> 24) == 0xFF && m_RunConfined && l <= m_Run.clip.l && t <= m_Run.clip.t &&
        r >= m_Run.clip.r && b >= m_Run.clip.b)
        DropCoveredRuns(l, t, r, b);
    PushQuad(LayerFor((argb >> 24) == 0xFF ? kOpaqueLayer : kSolidLayer, SpanOf(l, t, r, b)), l, t,
             r, b, kSolidUV, kSolidUV, kSolidUV, kSolidUV, argb);
}

void OpenGLGraphicsWrapper::AddTriangle(Point a, Point b, Point c, uint32_t argb)
{
    // May flush, which empties the layers and the grid, so it has to run before a layer is chosen.
    NeedScissor();
    std::vector<Vertex>& into =
        LayerFor(kSolidLayer, SpanOf(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                                     std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})));
    const auto r = static_cast<uint8_t>(argb >> 16), g = static_cast<uint8_t>(argb >> 8),
               bl = static_cast<uint8_t>(argb), al = static_cast<uint8_t>(argb >> 24);
    into.push_back({a.x, a.y, kSolidUV, kSolidUV, r, g, bl, al});
    into.push_back({b.x, b.y, kSolidUV, kSolidUV, r, g, bl, al});
    into.push_back({c.x, c.y, kSolidUV, kSolidUV, r, g, bl, al});
}

// Takes the points in the order of a GL triangle strip and writes them out as separate triangles:
// 8 points become 6 triangles, or 18 vertices. Each point brings its own colour, which GL
// interpolates; that is how the soft edges of lines are made.
void OpenGLGraphicsWrapper::AddStrip(const Point* p, const uint32_t* colours, size_t count)
{
    NeedScissor();
    const auto vertex = [&](size_t i) {
        const uint32_t c = colours[i];
        return Vertex{p[i].x,
                      p[i].y,
                      kSolidUV,
                      kSolidUV,
                      static_cast<uint8_t>(c >> 16),
                      static_cast<uint8_t>(c >> 8),
                      static_cast<uint8_t>(c),
                      static_cast<uint8_t>(c >> 24)};
    };
    if (count < 3)
        return;
    float l = p[0].x, t = p[0].y, r = p[0].x, b = p[0].y;
    for (size_t i = 1; i < count; ++i) {
        l = std::min(l, p[i].x);
        t = std::min(t, p[i].y);
        r = std::max(r, p[i].x);
        b = std::max(b, p[i].y);
    }
    // The bounds of the whole strip choose one layer for all its triangles, so they stay together
    // in their order.
    std::vector<Vertex>& into = LayerFor(kSolidLayer, SpanOf(l, t, r, b));
    for (size_t i = 2; i < count; ++i) {
        into.push_back(vertex(i - 2));
        into.push_back(vertex(i - 1));
        into.push_back(vertex(i));
    }
}

// A frame drawn inwards from the edges. The four bands do not overlap, so a translucent colour is
// not blended twice at the corners.
void OpenGLGraphicsWrapper::AddRing(float x1, float y1, float x2, float y2, float inset,
                                    uint32_t argb)
{
    const float l = std::min(x1, x2), r = std::max(x1, x2);
    const float t = std::min(y1, y2), b = std::max(y1, y2);
    // The inset stops at the middle: 30 on a frame of 100 x 50 becomes 25. Top and bottom bands
    // then meet, and the side bands are empty and left out by AddRect.
    const float w = std::min({inset, (r - l) / 2, (b - t) / 2});
    if (!(w > 0))
        return;
    // Top, bottom, left, right bands: the same pixels as the 10-vertex ring strip.
    AddRect(l, t, r, t + w, argb);
    AddRect(l, b - w, r, b, argb);
    // The side bands run between the other two. On a 10 x 10 frame with inset 2 they cover rows 2
    // to 8.
    AddRect(l, t + w, l + w, b - w, argb);
    AddRect(r - w, t + w, r, b - w, argb);
}

// Draws and empties the batch. The bookkeeping is reset before the early returns, so it matches
// the empty layers whichever way the method ends.
void OpenGLGraphicsWrapper::Flush()
{
    // Kept in a local because the flag is cleared at once, while the choice about the scissor
    // further down still needs it.
    const bool moved = m_ClipMoved;
    m_ClipMoved = m_BatchScissored = false;
    RemoveDroppedRuns();
    m_Runs.clear();
    m_RunsDropped = false;
    // The layers start again at length 0, so the old start positions would lie beyond their ends.
    m_Run.begin = {}; // the open run goes on under its clip
    std::fill(m_CellLayers.begin(), m_CellLayers.end(), 0);
    m_LayersOpen = 0;
    if (BatchEmpty())
        return;
    const GLApi& gl = Rnd::GL();
    // Without a working context the shapes are given up; kept, they would pile up from frame to
    // frame.
    if (!IsReady() || !gl.complete) {
        for (std::vector<Vertex>& layer : m_Layers)
            layer.clear();
        return;
    }
    ++m_Flushes;
    // A batch that outlived clip changes holds only shapes already cut to their clips: the
    // scissor of the latest clip must not cut them again.
    const bool scissorOn = moved && gl.IsEnabled(GL_SCISSOR_TEST);
    if (scissorOn)
        gl.Disable(GL_SCISSOR_TEST);
    DrawLayers();
    if (scissorOn)
        gl.Enable(GL_SCISSOR_TEST);
    for (std::vector<Vertex>& layer : m_Layers)
        layer.clear();
    // After a draw with a colour array GL's current colour is undefined, and the blending was
    // switched too. Code that draws directly expects the foreground state.
    UseForeground();
}

// Puts all layers into one array and draws each with its own call, in ascending order. It changes
// blending, texture and array state and relies on Flush to set the foreground state again.
void OpenGLGraphicsWrapper::DrawLayers()
{
    const GLApi& gl = Rnd::GL();
    // The layers' sizes, kept to draw each: without buffers they are joined into one array.
    std::array<size_t, kLayers> sizes{};
    size_t total = 0;
    for (size_t i = 0; i < kLayers; ++i) {
        sizes[i] = m_Layers[i].size();
        total += sizes[i];
    }
    const bool vbo = m_BatchBuffer != 0;
    if (vbo) {
        // The buffer keeps its store from draw to draw: a fresh store costs a software driver
        // its allocation, clearing and page faults at every draw. The store is always larger than
        // what is written into it (a driver may replace a store written whole); it grows when a
        // batch outgrows it and shrinks when batches stay far smaller, so that one huge frame does
        // not hold its memory for good.
        m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, m_BatchBuffer);
        const size_t size = total * sizeof(Vertex);
        constexpr size_t kSmallestStore = size_t{64} << 10;
        // With 100 KiB to write the store becomes 200 KiB. It stays until a batch needs 200 KiB or
        // more, or less than 12.5 KiB, when it shrinks to the smallest store of 64 KiB.
        if (size >= m_BatchBufferSize ||
            (m_BatchBufferSize > kSmallestStore && size < m_BatchBufferSize / 16)) {
            m_BatchBufferSize = std::max(2 * size, kSmallestStore);
            m_Buffers.glBufferDataARB(GL_ARRAY_BUFFER,
                                      static_cast<GLsizeiptrARB>(m_BatchBufferSize), nullptr,
                                      GL_DYNAMIC_DRAW);
        }
        size_t offset = 0;
        for (const std::vector<Vertex>& layer : m_Layers) {
            if (layer.empty())
                continue;
            const size_t bytes = layer.size() * sizeof(Vertex);
            m_Buffers.glBufferSubDataARB(GL_ARRAY_BUFFER, static_cast<GLintptrARB>(offset),
                                         static_cast<GLsizeiptrARB>(bytes), layer.data());
            offset += bytes;
        }
    }
    const bool atlas = m_Atlas.texture != 0;
    if (!vbo) {
        // The other layers are appended to the first one, which is why the sizes were noted
        // beforehand. Flush clears all of them afterwards, so the mixed content does no harm to
        // the next batch.
        m_Layers[0].reserve(total);
        for (size_t i = 1; i < kLayers; ++i)
            m_Layers[0].insert(m_Layers[0].end(), m_Layers[i].begin(), m_Layers[i].end());
    }
    // One vertex layout for all layers, each drawn from where it starts: from layer to layer
    // only the blending and the texture change.
    const char* base = vbo ? nullptr : reinterpret_cast<const char*>(m_Layers[0].data());
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, sizeof(Vertex), base);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), base + offsetof(Vertex, r));
    gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, u));
    gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.BindTexture(GL_TEXTURE_2D, m_Atlas.texture);
    // Puts GL into the state that the two flags below describe, so that the loop has to switch
    // only where a layer differs from the one before.
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool blending = false, texturing = false;
    size_t first = 0;
    for (size_t i = 0; i < kLayers; ++i) {
        if (sizes[i] == 0)
            continue;
        // Opaque layers go without blending. The texture is turned on only for the textured kind,
        // and only when there is an atlas: without one nothing but plain shapes can be in such a
        // layer.
        const bool blended = i % 3 != kOpaqueLayer;
        const bool textured = i % 3 == kTexturedLayer && atlas;
        if (blended != blending) {
            blended ? gl.Enable(GL_BLEND) : gl.Disable(GL_BLEND);
            blending = blended;
        }
        if (textured != texturing) {
            textured ? gl.Enable(GL_TEXTURE_2D) : gl.Disable(GL_TEXTURE_2D);
            texturing = textured;
        }
        // Each layer starts where the one before ended: sizes of 12, 0 and 6 are drawn from vertex
        // 0 and from vertex 12.
        gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(sizes[i]));
        first += sizes[i];
    }
    gl.Disable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    // The buffer must not stay bound: the polygon and copy code passes addresses in client memory,
    // which GL would then read as offsets into it.
    if (vbo)
        m_Buffers.glBindBufferARB(GL_ARRAY_BUFFER, 0);
}

// Creates the atlas at the first glyph or image that wants it. A failure is remembered in
// m_Atlas.failed, so it is not tried again for every glyph; a context that is not ready does not
// count as one and may be tried later.
bool OpenGLGraphicsWrapper::EnsureAtlas()
{
    if (m_Atlas.texture)
        return true;
    const GLApi& gl = Rnd::GL();
    if (m_Atlas.failed || !IsReady() || !gl.complete)
        return false;
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (static_cast<uint32_t>(maxSize) < kAtlasSize) {
        m_Atlas.failed = true;
        return false;
    }
    Flush(); // the shapes batched so far were meant without a texture
    // Drops an earlier error, so that the check after the allocation speaks of this texture.
    gl.GetError();
    gl.GenTextures(1, &m_Atlas.texture);
    gl.BindTexture(GL_TEXTURE_2D, m_Atlas.texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only what is placed is ever sampled, so the rest is left as the driver gives it.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(kAtlasSize),
                  static_cast<GLsizei>(kAtlasSize), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &m_Atlas.texture);
        m_Atlas.texture = 0;
        m_Atlas.failed = true;
        return false;
    }
    m_Atlas.size = kAtlasSize;
    const std::vector<uint8_t> white(size_t{kSolidSide} * kSolidSide * 4, 255);
    // The white block has to be there before any layer is drawn with the texture on, because the
    // untextured shapes in it sample these 4 x 4 texels.
    UploadToAtlas({0, 0}, kSolidSide, kSolidSide, kSolidSide, white.data());
    ResetAtlasShelves();
    return true;
}

// Forgets every place but not the texels. The white block is never given away: the first shelf
// begins at x = 5, one texel beyond it.
void OpenGLGraphicsWrapper::ResetAtlasShelves()
{
    m_Atlas.places.clear();
    m_Atlas.imagePlaces.clear();
    m_Atlas.shelfX = kSolidSide + 1; // beside the solid block
    m_Atlas.shelfY = 0;
    m_Atlas.shelfHeight = kSolidSide;
}

// Fills the atlas in shelves from left to right, with one free texel between neighbours. Width and
// height must not exceed the atlas. When it is full everything placed is forgotten, so a caller
// must look up or insert its entry after this call and not keep an iterator from before.
OpenGLGraphicsWrapper::Atlas::Place OpenGLGraphicsWrapper::AllocateAtlasPlace(uint32_t width,
                                                                              uint32_t height)
{
    const auto nextShelf = [this] {
        m_Atlas.shelfY += m_Atlas.shelfHeight + 1;
        m_Atlas.shelfX = 0;
        m_Atlas.shelfHeight = 0;
    };
    // In an atlas of 2048, a glyph 12 wide at x = 2040 would end at 2052, so it opens the next
    // shelf.
    if (m_Atlas.shelfX + width > m_Atlas.size)
        nextShelf();
    if (m_Atlas.shelfY + height > m_Atlas.size) {
        // Full: draw what is batched (its texels are about to be overwritten), start over.
        Flush();
        ResetAtlasShelves();
        // The first shelf after a restart is shortened by the white block, so something nearly as
        // wide as the atlas needs the shelf below it.
        if (m_Atlas.shelfX + width > m_Atlas.size)
            nextShelf();
    }
    const Atlas::Place place{m_Atlas.shelfX, m_Atlas.shelfY};
    m_Atlas.shelfX += width + 1;
    // The tallest entry sets where the next shelf starts. A glyph 12 high beside the 4 high block
    // puts that shelf at y = 13.
    m_Atlas.shelfHeight = std::max(m_Atlas.shelfHeight, height);
    return place;
}

void OpenGLGraphicsWrapper::UploadToAtlas(Atlas::Place place, uint32_t width, uint32_t height,
                                          uint32_t rowLength, const uint8_t* rgba)
{
    const GLApi& gl = Rnd::GL();
    gl.BindTexture(GL_TEXTURE_2D, m_Atlas.texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The length of a source row counts pixels, not bytes. It is set back to 0 afterwards, which
    // means "as wide as the upload", since the setting would apply to every later upload.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowLength));
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(place.x), static_cast<GLint>(place.y),
                     static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// Puts one glyph into the batch, uploading its bitmap the first time its key is seen. Later calls
// with that key do not read coverage, so a key must stand for the same bitmap each time. False
// means that the glyph was not taken and nothing was added.
bool OpenGLGraphicsWrapper::AddGlyph(uint64_t key, const uint8_t* coverage, uint32_t width,
                                     uint32_t height, int32_t pitch, float x, float y,
                                     uint32_t argb)
{
    if (width == 0 || height == 0)
        return true; // nothing to show (a blank)
    // A negative pitch is refused by the same comparison. The atlas size is tested after
    // EnsureAtlas because that is what sets it.
    if (!coverage || pitch < static_cast<int32_t>(width) || !EnsureAtlas() ||
        width > m_Atlas.size || height > m_Atlas.size)
        return false;
    auto it = m_Atlas.places.find(key);
    if (it == m_Atlas.places.end()) {
        const Atlas::Place place = AllocateAtlasPlace(width, height);
        // All bytes start at 255 and only each fourth one takes the coverage. Multiplied by the
        // vertex colour, the white texels give the text its colour and the coverage its shape, so
        // one entry serves every colour.
        m_GlyphRGBA.assign(size_t{width} * height * 4, 255);
        for (uint32_t row = 0; row < height; ++row)
            for (uint32_t col = 0; col < width; ++col)
                m_GlyphRGBA[(size_t{row} * width + col) * 4 + 3] =
                    coverage[static_cast<size_t>(row) * static_cast<size_t>(pitch) + col];
        // The place was taken before this upload, and taking it flushes if the atlas starts over.
        // Quads batched earlier are thus drawn while their texels are still there.
        UploadToAtlas(place, width, height, width, m_GlyphRGBA.data());
        it = m_Atlas.places.emplace(key, place).first;
    }
    // Cut to the clip here, so that a clip change need not end the batch; the texture
    // coordinates move with the cut edges (a glyph texel per pixel).
    float x1 = x, y1 = y, x2 = x + static_cast<float>(width), y2 = y + static_cast<float>(height);
    if (!CutToClip(x1, y1, x2, y2))
        return true;
    const auto s = static_cast<float>(m_Atlas.size);
    // The cut moves into the texture: a glyph placed at texel 100 that loses 3 pixels on its left
    // starts at 103 / 2048.
    const float u1 = (static_cast<float>(it->second.x) + (x1 - x)) / s,
                v1 = (static_cast<float>(it->second.y) + (y1 - y)) / s;
    const float u2 = (static_cast<float>(it->second.x) + (x2 - x)) / s;
    const float v2 = (static_cast<float>(it->second.y) + (y2 - y)) / s;
    PushRect(x1, y1, x2, y2, u1, v1, u2, v2, argb);
    return true;
}

// Puts an unscaled, unrotated image into the batch from the atlas. True means that nothing is left
// to do, also when the image lies outside the clip. False sends the caller to the kit's own blit.
bool OpenGLGraphicsWrapper::AddImage(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                     uint32_t srcWidth, uint32_t srcHeight, float destX,
                                     float destY, float destWidth, float destHeight, uint8_t alpha,
                                     float angle)
{
    const auto image = m_AtlasImages.find(id);
    if (angle != 0 || image == m_AtlasImages.end())
        return false;
    const CGUIImageData& pixels = image->second;
    if (srcX >= pixels.width || srcY >= pixels.height)
        return true; // the kit draws nothing either
    // The source is cut to the image before it is compared with the destination. From x = 10 of an
    // image 16 wide only 6 texels remain, so a destination of 16 counts as scaled.
    srcWidth = std::min(srcWidth, pixels.width - srcX);
    srcHeight = std::min(srcHeight, pixels.height - srcY);
    // Scaled blits are filtered: the atlas would bleed its neighbours into their edges.
    if (destWidth != static_cast<float>(srcWidth) || destHeight != static_cast<float>(srcHeight) ||
        !EnsureAtlas())
        return false;
    auto it = m_Atlas.imagePlaces.find(id);
    if (it == m_Atlas.imagePlaces.end()) {
        // The whole image is uploaded even if only a part is asked for, so later blits of other
        // parts find it under the same id.
        const Atlas::Place place = AllocateAtlasPlace(pixels.width, pixels.height);
        UploadToAtlas(place, pixels.width, pixels.height, pixels.width, pixels.pixels.data());
        it = m_Atlas.imagePlaces.emplace(id, place).first;
    }
    float x1 = destX, y1 = destY, x2 = destX + destWidth, y2 = destY + destHeight;
    if (!CutToClip(x1, y1, x2, y2))
        return true;
    const auto s = static_cast<float>(m_Atlas.size);
    // The constant distance from a screen pixel to its texel: with place 100, srcX 2 and destX 50
    // it is 52, so pixel 50 reads texel 102. Cut edges need no correction of their own.
    const float left = static_cast<float>(it->second.x + srcX) - destX,
                top = static_cast<float>(it->second.y + srcY) - destY;
    // White leaves the image's colours as they are, and only the alpha given is multiplied in.
    PushRect(x1, y1, x2, y2, (left + x1) / s, (top + y1) / s, (left + x2) / s, (top + y2) / s,
             (uint32_t{alpha} << 24) | 0xFFFFFFu);
    return true;
}

// Brings GL's blending and current colour in line with the foreground colour. Code that draws
// directly relies on this state, so it is called after whatever may have changed it.
void OpenGLGraphicsWrapper::UseForeground()
{
    const GLApi& gl = Rnd::GL();
    if (!IsReady() || !gl.complete)
        return;
    const uint32_t argb = GetForegroundColor();
    if ((argb >> 24) == 255) {
        gl.Disable(GL_BLEND);
    } else {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    Colour4ub(gl, argb);
}

// --- Kit operations ----------------------------------------------------------------------------

void OpenGLGraphicsWrapper::SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue,
                                                   uint8_t alpha)
{
    CGfxWrapOGL::SetForegroundColorImpl(red, green, blue, alpha);
    // No flush is needed at a change of colour, because batched vertices carry their own.
    UseForeground();
}

// The kit draws at once, so what is batched has to go first to stay underneath.
void OpenGLGraphicsWrapper::KitLine(float x1, float y1, float x2, float y2)
{
    Flush();
    CGfxWrapOGL::Line(x1, y1, x2, y2);
}

void OpenGLGraphicsWrapper::Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    const float w = GetLineWidth();
    // Written as a negation so that a width that is not a number draws nothing either.
    if (!(w > 0))
        return;
    if (antialiasing || w > 1) {
        AntialiasedLine(x1, y1, x2, y2);
        return;
    }
    // A vertical line is told from a horizontal one below by its differing y values, and the small
    // step here makes them differ even when both ends are the same point.
    if (x1 == x2)
        y2 += 0.1f;
    else if (y1 == y2)
        x2 += 1.0f; // the end pixel belongs to the line
    else {
        KitLine(x1, y1, x2, y2);
        return;
    }
    // Axis-parallel: the pixels from the start up to, not including, the end, as a quad (drivers
    // differ on the start pixel of a GL line drawn upwards or leftwards).
    const uint32_t colour = GetForegroundColor();
    if (y1 == y2) {
        const float from = x2 >= x1 ? x1 : std::floor(x2) + 1, to = x2 >= x1 ? x2 : x1 + 1;
        if (to > from)
            AddRect(from, y1, to, y1 + 1, colour);
    } else {
        // Downwards from 10 to 20 the quad ends at 20.1, which covers rows 10 to 19. Upwards from
        // 20 to 10 it runs from floor(10.1) + 1 = 11 to 21, so rows 11 to 20: the start is in and
        // the end is out both ways.
        const float from = y2 >= y1 ? y1 : std::floor(y2) + 1, to = y2 >= y1 ? y2 : y1 + 1;
        if (to > from)
            AddRect(x1, from, x1 + 1, to, colour);
    }
}

// Builds the line from strips that lie side by side: a solid core and on both sides a band that
// fades to nothing. core is the offset from the centre line to the core's edge, fade the one from
// there to the outer edge.
void OpenGLGraphicsWrapper::AntialiasedLine(float x1, float y1, float x2, float y2)
{
    const float w = GetLineWidth();
    float t = 0, r = 0, alphaFactor = 1;
    LineBands(w, t, r, alphaFactor);
    const uint32_t colour = WithAlpha(GetForegroundColor(), alphaFactor);
    // The same colour with alpha 0. Fading towards it changes only the opacity, where a fade to
    // black would darken the edges.
    const uint32_t clear = colour & 0xFFFFFFu;
    // Pixel coordinates name pixels: the line runs through their centres.
    Point a{x1 + 0.5f, y1 + 0.5f}, b{x2 + 0.5f, y2 + 0.5f};
    const float dx = b.x - a.x, dy = b.y - a.y;
    Point core, fade;
    bool caps = false;
    if (std::fabs(dx) < 0.01f) {
        core = {t, 0};
        fade = {r, 0};
        // A line of up to one pixel along an axis fills its pixel row or column exactly: at x = 10
        // the centre is 10.5 and the core reaches from 10 to 11. A fading band would only blur it.
        if (w > 0 && w <= 1) {
            core = {0.5f, 0};
            fade = {};
        }
    } else if (std::fabs(dy) < 0.01f) {
        core = {0, t};
        fade = {0, r};
        if (w > 0 && w <= 1) {
            core = {0, 0.5f};
            fade = {};
        }
    } else if (w < 3) {
        const float m = dy / dx;
        // 0.4142 and 2.4142 are the tangents of 22.5 and 67.5 degrees. Thin slanted lines are
        // sorted into four directions by them, each with a fixed offset in place of the exact
        // perpendicular.
        if (m > -0.4142f && m <= 0.4142f) {
            core = {0.1f * t, t};
            fade = {0.6f * r, r};
        } else if (m > 0.4142f && m <= 2.4142f) {
            core = {-0.7071f * t, 0.7071f * t};
            fade = {-0.7071f * r, 0.7071f * r};
        } else if (m > 2.4142f || m <= -2.4142f) {
            core = {t, 0.1f * t};
            fade = {r, 0.6f * r};
        } else {
            core = {0.7071f * t, 0.7071f * t};
            fade = {0.7071f * r, 0.7071f * r};
        }
    } else {
        // Both dx and dy are at least 0.01 in size in this branch, so the vector has a length to
        // divide by. n is u turned by a quarter, the exact perpendicular that wide lines need.
        const Point u = Normalise({dx, dy});
        const Point n{-u.y, u.x};
        core = n * t;
        fade = n * r;
        // Wide lines reach half a pixel beyond both centres, so that they cover their end pixels.
        a = a - u * 0.5f;
        b = b + u * 0.5f;
        caps = true;
    }
    // Pairs of start and end points, ordered across the line from one outer edge to the other, as
    // a strip needs them. The colours run transparent, solid, solid, transparent to match.
    const Point strip[8] = {a - core - fade, b - core - fade, a - core,        b - core,
                            a + core,        b + core,        a + core + fade, b + core + fade};
    const uint32_t colours[8] = {clear, clear, colour, colour, colour, colour, clear, clear};
    const bool faded = fade.x != 0 || fade.y != 0;
    if (faded)
        AddStrip(strip, colours, 8);
    else
        AddStrip(strip + 2, colours + 2, 4);
    if (caps) {
        // The ends of a wide line fade out along its direction over the same distance r as its
        // sides.
        const Point u = Normalise({dx, dy}) * r;
        const Point capA[6] = {a - core - fade, a - core - fade - u, a - core, a - core - u,
                               a + core,        a + core - u};
        const uint32_t capColours[6] = {clear, clear, colour, clear, colour, clear};
        AddStrip(capA, capColours, 6);
        const Point capB[6] = {b - core - fade, b - core - fade + u, b - core, b - core + u,
                               b + core,        b + core + u};
        AddStrip(capB, capColours, 6);
    }
}

// Dashes of 5 units with gaps of 5, measured along the longer axis, so a slanted dash is longer
// than 5. Each dash goes through Line and so follows the line width and the anti-aliasing.
void OpenGLGraphicsWrapper::DashedLine(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    const float adx = std::fabs(x2 - x1), ady = std::fabs(y2 - y1);
    if (!std::isfinite(adx) || !std::isfinite(ady))
        return;
    const bool alongX = adx >= ady;
    // The walk starts at the smaller end of the measured axis.
    const bool forward = alongX ? x2 >= x1 : y2 >= y1;
    // Starting from the smaller end makes the pattern independent of the direction in which the
    // line was given.
    const float sx = forward ? x1 : x2, sy = forward ? y1 : y2;
    const float ex = forward ? x2 : x1, ey = forward ? y2 : y1;
    const float length = alongX ? ex - sx : ey - sy;
    const float slope = length > 0 ? (alongX ? (ey - sy) : (ex - sx)) / length : 0;
    // Whole pieces of 5, dashes and gaps counted alike. A length of 23 has 4 pieces, so dashes at
    // 0 to 5 and 10 to 15; the rest is left blank. Lines shorter than 5 draw nothing.
    const auto steps = static_cast<int64_t>(length / 5);
    if (steps == 0 || steps > 10000)
        return;
    for (int64_t i = 0; i < steps; i += 2) {
        const float from = 5.0f * static_cast<float>(i), to = 5.0f * static_cast<float>(i + 1);
        if (alongX)
            Line(sx + from, sy + from * slope, sx + to, sy + to * slope);
        else
            Line(sx + from * slope, sy + from, sx + to * slope, sy + to);
    }
}

void OpenGLGraphicsWrapper::Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    const float w = GetLineWidth();
    if (!(w > 0) || !IsReady())
        return;
    // The border grows inwards from the rectangle, so a wide one does not reach beyond the given
    // corners.
    AddRing(x1, y1, x2, y2, w, GetForegroundColor());
}

void OpenGLGraphicsWrapper::FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    if (!IsReady())
        return;
    // The kit's rule already covers x1 .. x2 - 1 by y1 .. y2 - 1: no nudge is needed.
    const float l = std::min(x1, x2), r = std::max(x1, x2);
    // The corners may come in any order, and a rectangle without width or height draws nothing.
    const float t = std::min(y1, y2), b = std::max(y1, y2);
    if (!(r > l) || !(b > t))
        return;
    AddRect(l, t, r, b, GetForegroundColor());
}

void OpenGLGraphicsWrapper::Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled)
{
    Arc(x1, y1, x2, y2, filled, 0, 360);
}

// The shape lives in a temporary primitive, which DrawPrimitive draws at once and does not batch.
// A line width of 0 stops only the outline, because a filled arc does not need one.
void OpenGLGraphicsWrapper::Arc(float x1, float y1, float x2, float y2, bool filled,
                                float startAngle, float endAngle)
{
    if (!filled && !(GetLineWidth() > 0))
        return;
    RenderPrimitiveGL primitive;
    if (!primitive.SetArc(CGUIRect(x1, y1, x2, y2), kAutomaticSegments, filled, GetLineWidth(),
                          startAngle, endAngle, 0))
        return;
    primitive.SetAntialiasing(antialiasing);
    DrawPrimitive(primitive);
}

void OpenGLGraphicsWrapper::FilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill,
                                          uint32_t border)
{
    // The line width and the foreground are not put back: after the call they are lineWidth and
    // border. The outline comes second so that it lies on top of the fill.
    SetLineWidth(lineWidth);
    SetForegroundColor(fill);
    Ellipse(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), true);
    SetForegroundColor(border);
    Ellipse(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2(), false);
}

void OpenGLGraphicsWrapper::RoundRect(const CGUIRect& rect, float radiusX, float radiusY)
{
    if (!(GetLineWidth() > 0))
        return;
    RenderPrimitiveGL primitive;
    if (!BuildRoundedRectangle(rect, GetLineWidth(), radiusX, radiusY, primitive))
        return;
    // The first two vertices of the rounded rectangle serve only its fill. Left in, they would be
    // drawn as part of the outline, as the border pass of FilledRoundRect shows.
    primitive.SetSkipFirstTwo(true);
    primitive.SetAntialiasing(antialiasing);
    DrawPrimitive(primitive);
}

// One set of vertices is drawn twice, first with the fill colour and then, with another type and
// without its first two points, with the border colour. The foreground is left at whichever colour
// was used last.
void OpenGLGraphicsWrapper::FilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY,
                                            uint32_t fill, uint32_t border)
{
    RenderPrimitiveGL primitive;
    if (!BuildRoundedRectangle(rect, GetLineWidth(), radiusX, radiusY, primitive))
        return;
    primitive.SetAntialiasing(antialiasing);
    primitive.SetType(6);
    SetForegroundColor(fill);
    DrawPrimitive(primitive);
    // A border of 0 means none, so the fill stays without an outline, as it does with a line width
    // of 0.
    if (border == 0 || !(GetLineWidth() > 0))
        return;
    primitive.SetType(2);
    primitive.SetSkipFirstTwo(true);
    SetForegroundColor(border);
    DrawPrimitive(primitive);
}

void OpenGLGraphicsWrapper::LineSegments(const Point* points, uint32_t count)
{
    if (!(GetLineWidth() > 0) || !points || count < 2)
        return;
    RenderPrimitiveGL primitive;
    // Points go in pairs, so an odd last one is dropped: 7 points give 3 segments. The limit of
    // 65534 is the largest even number that fits in 16 bits.
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFE) & ~1u);
    if (!primitive.SetVertices(points, n, 1))
        return;
    primitive.SetNativeLines(true);
    primitive.SetAntialiasing(antialiasing);
    primitive.SetLineWidth(GetLineWidth());
    DrawPrimitive(primitive);
}

void OpenGLGraphicsWrapper::Polyline(const CGUIRect&, const Point* points, uint32_t count)
{
    if (!(GetLineWidth() > 0) || !points || count == 0 || !IsReady() || !Rnd::GL().complete)
        return;
    // The mesh is drawn directly and needs the batch below it. Flush comes before UseForeground
    // because it switches blending itself.
    Flush();
    PolylinePrimitive mesh;
    mesh.Build(points, count, GetLineWidth());
    UseForeground();
    mesh.Draw(&m_Buffers);
    // Other code counts on a GL line width of 1, which FillPolygonThroughImage also restores.
    Rnd::GL().LineWidth(1.0f);
}

void OpenGLGraphicsWrapper::DrawPrimitive(RenderPrimitive& primitive)
{
    if (!IsReady())
        return;
    Flush();
    // The primitive is drawn in the current line width.
    if (auto* gl = dynamic_cast<RenderPrimitiveGL*>(&primitive)) {
        const StoragePrimitive* storage = gl->Storage();
        // The mesh depends on the width, so it is built again only when the stored width differs
        // from the current one.
        if (storage && storage->lineWidth != GetLineWidth()) {
            gl->SetLineWidth(GetLineWidth());
            gl->Commit();
        }
    }
    UseForeground();
    primitive.Draw();
    // A primitive may leave another colour or blending behind, and the drawing that follows
    // expects the foreground state.
    UseForeground();
}

std::unique_ptr<RenderPrimitive> OpenGLGraphicsWrapper::CreatePrimitive()
{
    return std::make_unique<RenderPrimitiveGL>();
}

// Draws an outer ring and, inside it, a bevel of two L-shaped strips in two colours. Corners may
// come in any order, and a frame too small for its bevel shows the ring alone.
void OpenGLGraphicsWrapper::BevelFrame(const CGUIRect& rect, int32_t state)
{
    if (!IsReady())
        return;
    const FrameStyle& style = FrameStyleOf(m_FrameStyles, state);
    const float x1 = std::min(rect.GetX1(), rect.GetX2()),
                x2 = std::max(rect.GetX1(), rect.GetX2());
    const float y1 = std::min(rect.GetY1(), rect.GetY2()),
                y2 = std::max(rect.GetY1(), rect.GetY2());
    const float o = style.outerWidth, b = style.bevelWidth;
    if (o > 0)
        AddRing(x1, y1, x2, y2, o, style.outerColor);
    if (!(b > 0))
        return;
    // The bevel starts where the outer ring ends. For a rectangle from 0 to 100 with an outer
    // width of 1, it lies between 1 and 99.
    const float l = x1 + std::max(o, 0.0f), t = y1 + std::max(o, 0.0f);
    const float r = x2 - std::max(o, 0.0f), bt = y2 - std::max(o, 0.0f);
    if (!(r - l > 0) || !(bt - t > 0))
        return;
    // Stopping at half of each side keeps the inner corners from crossing over.
    const float bw = std::min({b, (r - l) / 2, (bt - t) / 2});
    // Lower and right edges, from the lower-left inner corner to the upper right.
    const Point lower[6] = {{l, bt}, {l + bw, bt - bw}, {r, bt}, {r - bw, bt - bw},
                            {r, t},  {r - bw, t + bw}};
    // Shares its first two and last two points with the lower strip. The two colours therefore
    // meet along the diagonals at the lower left and upper right, without a gap or an overlap.
    const Point upper[6] = {{l, bt}, {l + bw, bt - bw}, {l, t}, {l + bw, t + bw},
                            {r, t},  {r - bw, t + bw}};
    uint32_t colours[6];
    std::fill(colours, colours + 6, style.bottomRightColor);
    AddStrip(lower, colours, 6);
    std::fill(colours, colours + 6, style.topLeftColor);
    AddStrip(upper, colours, 6);
}

// How far BevelFrame reaches inwards for a state, so that content can be placed inside it: an
// outer width of 1 and a bevel of 2 give 3. States other than 0 to 2 have no entry and count as 0.
float OpenGLGraphicsWrapper::GetFrameThickness(int32_t state) const
{
    if (state < 0 || state > 2)
        return 0;
    const FrameStyle& style = m_FrameStyles[static_cast<size_t>(state)];
    return style.outerWidth + style.bevelWidth;
}

void OpenGLGraphicsWrapper::DrawTextObject(CGUIText& text)
{
    // Another font wrapper draws straight to GL: what is batched must be down first.
    if (!PutsTextsIntoBatch(CFntWrap::GetInstance()))
        Flush();
    text.DoDraw();
}

void OpenGLGraphicsWrapper::DrawTextObjectRotated(CGUIText& text, int32_t angle)
{
    // Unlike upright text, this path flushes whichever font wrapper is in use, so the batch is
    // down before the text is drawn.
    Flush();
    if (angle % 360 == 0)
        text.DoDraw();
    else
        text.DoDrawRotated(angle);
}

void OpenGLGraphicsWrapper::CopyEnvironmentToWindow()
{
    // Without a GUI the whole physical screen is copied. Negative origins are raised to 0, since
    // the window has no pixels there.
    CGUIRect area = CGUI::Instance() ? CGUI::Instance()->GetAbsRect() : GetPhysicalScreenRect();
    area = CGUIRect(std::max(0.0f, area.GetX1()), std::max(0.0f, area.GetY1()), area.GetX2(),
                    area.GetY2());
    CopyToWindow(area);
}

// --- Polygons ----------------------------------------------------------------------------------

namespace {

// Every turn goes the same way and the outline goes round once: a fan of triangles from the
// first point covers the inside exactly once.
bool IsConvexInside(const CGUIRect& bounds, const Point* points, uint32_t count)
{
    // Sum of the turning angles. A square makes four turns of a quarter, 2 pi in all, while a
    // five-pointed star adds up to 4 pi.
    float turns = 0;
    int sign = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Point p = points[i];
        // Points outside the bounds would be filled by the batched triangles, though the other
        // ways of filling stop at the bounds. Coordinates that are not numbers fail the test too.
        if (!(p.x >= bounds.GetX1() && p.x <= bounds.GetX2() && p.y >= bounds.GetY1() &&
              p.y <= bounds.GetY2()))
            return false;
        const Point a = points[(i + 1) % count] - p;
        const Point b = points[(i + 2) % count] - points[(i + 1) % count];
        const float cross = a.x * b.y - a.y * b.x;
        const float dot = a.x * b.x + a.y * b.y;
        // Straight on is no turn; straight back is a spike.
        if (cross == 0) {
            if (dot < 0)
                return false;
            continue;
        }
        const int turn = cross > 0 ? 1 : -1;
        if (sign != 0 && turn != sign)
            return false;
        sign = turn;
        turns += std::atan2(std::abs(cross), dot);
    }
    // A star turns the same way at every point too, but twice round.
    return sign != 0 && turns < 2 * std::numbers::pi_v<float> + 0.01f;
}

} // namespace

// Fills, then outlines; a colour of 0 means that part is left out. A convex shape goes into the
// batch, any other through an off-screen image or, failing that, the stencil buffer. Both of those
// fill by the even-odd rule, so areas covered twice stay empty.
void OpenGLGraphicsWrapper::Polygon(const CGUIRect& bounds, const Point* points, uint32_t count,
                                    float lineWidth, uint32_t fill, uint32_t border)
{
    if (!IsReady() || !Rnd::GL().complete || !points || count == 0)
        return;
    // A convex polygon without an outline of another colour (a badge's triangle) joins the batch
    // as triangles: no render target of its own, whose switches would hold the frame up. An
    // outline of another colour keeps the exact pixels of the outline drawn with the fill.
    if (fill != 0 && count >= 3 && bounds.IsValid() && (border == 0 || border == fill) &&
        IsConvexInside(bounds, points, count)) {
        // A fan around the first point: 5 points give the triangles 0-1-2, 0-2-3 and 0-3-4.
        for (uint32_t i = 1; i + 1 < count; ++i)
            AddTriangle(points[0], points[i], points[i + 1], fill);
        if (border != 0 && lineWidth > 0) {
            SetLineWidth(lineWidth);
            SetForegroundColor(border);
            std::vector<Point> closed(points, points + count);
            closed.push_back(points[0]);
            // Polyline flushes before it draws, so the triangles just batched are under the
            // outline.
            Polyline(bounds, closed.data(), static_cast<uint32_t>(closed.size()));
        }
        return;
    }
    Flush();
    bool bordered = false;
    if (fill != 0 && count >= 3 && bounds.IsValid()) {
        if (FillPolygonThroughImage(bounds, points, count, lineWidth, fill, border)) {
            bordered = lineWidth < 3; // the thin border went into the image with the fill
        } else if (!FillPolygonWithStencil(bounds, points, count, fill)) {
            HALYARD_LOG(kc::Logger::Log::Info, "RendererResources")
                << "Polygon: this OpenGL can fill no polygon; the outline only\n";
        }
    }
    // A wide border was not drawn into the image, and the stencil way draws none at all, so both
    // cases get theirs here.
    if (!bordered && border != 0 && lineWidth > 0) {
        SetLineWidth(lineWidth);
        SetForegroundColor(border);
        // The outline is closed: the polyline returns to its first point.
        std::vector<Point> closed(points, points + count);
        closed.push_back(points[0]);
        Polyline(bounds, closed.data(), static_cast<uint32_t>(closed.size()));
    }
}

// Draws the polygon into a temporary texture and puts that on the target as one quad. Alpha serves
// as the inside test, so no stencil buffer is needed. False means that nothing was drawn and
// another way must be tried.
bool OpenGLGraphicsWrapper::FillPolygonThroughImage(const CGUIRect& bounds, const Point* points,
                                                    uint32_t count, float lineWidth, uint32_t fill,
                                                    uint32_t border)
{
    const GLApi& gl = Rnd::GL();
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const float bw = bounds.GetX2() - bounds.GetX1(), bh = bounds.GetY2() - bounds.GetY1();
    if (!m_Framebuffers.available || !(bw > 0) || !(bh > 0) || bw > static_cast<float>(maxSize) ||
        bh > static_cast<float>(maxSize))
        return false;
    // A side of 300.5 is raised to 301 and then to 512. The second test against the maximum is
    // needed because this rounding can pass it.
    const uint32_t tw = NextPowerOfTwo(static_cast<uint32_t>(std::ceil(bw)));
    const uint32_t th = NextPowerOfTwo(static_cast<uint32_t>(std::ceil(bh)));
    if (tw > static_cast<uint32_t>(maxSize) || th > static_cast<uint32_t>(maxSize))
        return false;
    GLint saved = 0;
    // The target may be the window, the frame or a bitmap plane, so the binding is asked for and
    // put back instead of assumed.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    // The scissor is in screen coordinates and would cut the image at the wrong place.
    gl.Disable(GL_SCISSOR_TEST);
    GLuint texture = 0, framebuffer = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(tw), static_cast<GLsizei>(th), 0,
                  GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    m_Framebuffers.glGenFramebuffersEXT(1, &framebuffer);
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, framebuffer);
    m_Framebuffers.glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                             texture, 0);
    const bool complete =
        m_Framebuffers.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // The image's own pixel projection, y down like the screen.
        gl.Viewport(0, 0, static_cast<GLsizei>(tw), static_cast<GLsizei>(th));
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        gl.LoadIdentity();
        gl.Ortho(0, tw, th, 0, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        gl.LoadIdentity();
        // Moves the corner of the bounds to the image's origin, so that the points can be used
        // with their screen coordinates.
        gl.Translatef(-bounds.GetX1(), -bounds.GetY1(), 0);
        gl.ClearColor(0, 0, 0, 0);
        gl.ClearStencil(0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(2, GL_FLOAT, 0, points);
        // Every covering toggles the alpha: odd coverings end at 255, even ones at 0.
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        gl.Color4ub(0, 0, 0, 255);
        gl.Enable(GL_BLEND);
        // The new alpha is the source's 255 times one minus what is there: 0 becomes 255, 255
        // becomes 0, and a third covering makes it 255 again. The fan may therefore run over
        // hollows and cross itself.
        gl.BlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ZERO);
        gl.DrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));
        // Only the inside takes the fill colour.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Colour4ub(gl, fill);
        // The fill is multiplied by the alpha found there, so it is stored unchanged inside and
        // becomes 0 outside, and nothing is added from the old content.
        gl.BlendFunc(GL_DST_ALPHA, GL_ZERO);
        const float x1 = bounds.GetX1(), y1 = bounds.GetY1(), x2 = bounds.GetX2(),
                    y2 = bounds.GetY2();
        const GLfloat quad[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
        gl.VertexPointer(2, GL_FLOAT, 0, quad);
        gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        gl.Disable(GL_BLEND);
        // Wider borders are left to Polyline. This one overwrites the fill, blending being off by
        // now, so a translucent border does not mix with it.
        if (lineWidth < 3 && border != 0 && lineWidth > 0) {
            Colour4ub(gl, border);
            gl.LineWidth(lineWidth);
            gl.VertexPointer(2, GL_FLOAT, 0, points);
            gl.DrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(count));
            gl.LineWidth(1.0f);
        }
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.MatrixMode(GL_PROJECTION);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
        gl.PopMatrix();
    }
    // The earlier target is bound again before the temporary framebuffer is deleted; the texture
    // is still needed and stays until its quad is drawn.
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
    m_Framebuffers.glDeleteFramebuffersEXT(1, &framebuffer);
    gl.Viewport(0, 0, static_cast<GLsizei>(GetScreenWidth()),
                static_cast<GLsizei>(GetScreenHeight()));
    ApplyCliprect(GetClipState());
    if (complete) {
        const float x1 = bounds.GetX1(), y1 = bounds.GetY1(), x2 = bounds.GetX2(),
                    y2 = bounds.GetY2();
        // The part of the texture that is used: 100 rows in a texture of 128 give v = 0.78125, so
        // the quad samples from 1 down to 0.21875.
        const float u = bw / static_cast<float>(tw), v = bh / static_cast<float>(th);
        // Row 0 of the image is its top (drawn with y down): v = 1 at the top.
        const GLfloat xy[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
        const GLfloat uv[8] = {0, 1, u, 1, u, 1 - v, 0, 1 - v};
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl.Color4f(1, 1, 1, 1);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.VertexPointer(2, GL_FLOAT, 0, xy);
        gl.TexCoordPointer(2, GL_FLOAT, 0, uv);
        gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_BLEND);
    }
    // Comes after the quad that samples it, and also when the framebuffer was incomplete, so the
    // texture is freed on both paths.
    gl.DeleteTextures(1, &texture);
    UseForeground();
    return complete;
}

bool OpenGLGraphicsWrapper::FillPolygonWithStencil(const CGUIRect& bounds, const Point* points,
                                                   uint32_t count, uint32_t fill)
{
    const GLApi& gl = Rnd::GL();
    GLint stencilBits = 0;
    gl.GetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // A target without stencil bits cannot mark the inside, so the caller has to do without a
    // fill.
    if (stencilBits <= 0)
        return false;
    gl.ClearStencil(0);
    gl.Clear(GL_STENCIL_BUFFER_BIT); // within the clip
    gl.Enable(GL_STENCIL_TEST);
    gl.StencilMask(1);
    gl.StencilFunc(GL_ALWAYS, 0, 1);
    // Each triangle of the fan flips the lowest bit, whatever was there. Pixels covered an odd
    // number of times end at 1 and count as inside.
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    // The first pass is only for marking; its triangles also cover places outside the polygon and
    // must not be seen.
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, points);
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.StencilFunc(GL_EQUAL, 1, 1);
    // The quad over the bounds colours the marked pixels and sets the stencil back to 0 wherever
    // it passes, so no marks are left for a later polygon.
    gl.StencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    const float x1 = bounds.GetX1(), y1 = bounds.GetY1(), x2 = bounds.GetX2(), y2 = bounds.GetY2();
    const GLfloat quad[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const uint32_t saved = GetForegroundColor();
    SetForegroundColor(fill);
    gl.VertexPointer(2, GL_FLOAT, 0, quad);
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.Disable(GL_STENCIL_TEST);
    CGfxWrapOGL::SetForegroundColorImpl(
        static_cast<uint8_t>(saved >> 16), static_cast<uint8_t>(saved >> 8),
        static_cast<uint8_t>(saved), static_cast<uint8_t>(saved >> 24));
    UseForeground();
    return true;
}

// --- Clip, images, planes, refresh -------------------------------------------------------------

void OpenGLGraphicsWrapper::ApplyCliprect(const CGUIRect& clip)
{
    const bool same =
        m_ClipApplied && clip.IsValid() == m_AppliedClip.IsValid() &&
        (!clip.IsValid() ||
         (clip.GetX1() == m_AppliedClip.GetX1() && clip.GetY1() == m_AppliedClip.GetY1() &&
          clip.GetX2() == m_AppliedClip.GetX2() && clip.GetY2() == m_AppliedClip.GetY2()));
    if (same)
        return; // the batch may go on across objects that share the clip
    // Rectangles and glyphs are cut to the clip as they are batched, so only shapes that need the
    // scissor end the batch here.
    if (m_BatchScissored) {
        Flush();
    } else if (!BatchEmpty()) {
        // The batch now spans more than one clip. Flush will switch the scissor off for it, and
        // NeedScissor will flush before it adds a shape that depends on the scissor.
        m_ClipMoved = true;
        CloseRun();
    }
    // Remembered so that the next call with the same clip can return early. Code that changes the
    // scissor or the target otherwise has to clear m_ClipApplied.
    m_AppliedClip = clip;
    m_ClipApplied = true;
    if (clip.IsValid()) {
        // The same whole pixels as the scissor the kit sets for this clip.
        m_ClipPixels = {static_cast<float>(std::lround(clip.GetX1())),
                        static_cast<float>(std::lround(clip.GetY1())),
                        static_cast<float>(std::lround(clip.GetX2())),
                        static_cast<float>(std::lround(clip.GetY2()))};
    }
    // The batch was dealt with above, before the scissor moves: a flush after this line would cut
    // the older shapes by the new clip. The new run opens last, when the scissor is in its final
    // state.
    CGfxWrapOGL::ApplyCliprect(clip);
    OpenRun();
}

void OpenGLGraphicsWrapper::BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                           uint32_t srcWidth, uint32_t srcHeight, eC_Value destX,
                                           eC_Value destY, eC_Value destWidth, eC_Value destHeight,
                                           uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                                           eC_Value rotCenterY)
{
    // Small, unscaled images join the batch. What AddImage refuses is drawn by the kit at once, so
    // the batch has to go down first.
    if (AddImage(id, srcX, srcY, srcWidth, srcHeight, destX, destY, destWidth, destHeight, alpha,
                 angle))
        return;
    Flush();
    CGfxWrapOGL::BlitImgExtImpl(id, srcX, srcY, srcWidth, srcHeight, destX, destY, destWidth,
                                destHeight, alpha, angle, rotCenterX, rotCenterY);
    UseForeground();
}

bool OpenGLGraphicsWrapper::CreateImage(ImageResource_t id, const CGUIImageData& image)
{
    // Both entries go before the kit is asked, so a failed creation leaves no old pixels behind.
    // Quads already batched keep their texels, because a place is overwritten only after
    // AllocateAtlasPlace has flushed.
    m_AtlasImages.erase(id); // new pixels get a new place
    m_Atlas.imagePlaces.erase(id);
    if (!CGfxWrapOGL::CreateImage(id, image))
        return false;
    // Keeps a copy of the pixels for a later upload to the atlas. The upload reads width x height
    // x 4 bytes, so an image with fewer is not kept.
    if (image.width <= kAtlasImageSide && image.height <= kAtlasImageSide &&
        image.pixels.size() >= size_t{image.width} * image.height * 4)
        m_AtlasImages.emplace(id, image);
    return true;
}

void OpenGLGraphicsWrapper::UnloadImgImpl(ImageResource_t id)
{
    // Its atlas texels stay until the atlas starts over; nothing refers to them any more.
    m_AtlasImages.erase(id);
    m_Atlas.imagePlaces.erase(id);
    // Batched quads of this image sample the atlas and not the kit's texture, so they need no
    // flush before it goes.
    CGfxWrapOGL::UnloadImgImpl(id);
}

bool OpenGLGraphicsWrapper::CreateBitmapPlaneImpl(BitmapPlaneID_t id, uint32_t width,
                                                  uint32_t height)
{
    // Creating a plane changes the bound framebuffer, and the batch belongs to the one bound until
    // now.
    Flush();
    const bool made = CGfxWrapOGL::CreateBitmapPlaneImpl(id, width, height);
    if (GetActiveBitmapPlane() == SCREEN_PLANE)
        BindScreenTarget(); // the kit rebinds the window
    m_ClipApplied = false;
    return made;
}

void OpenGLGraphicsWrapper::DeleteBitmapPlaneImpl(BitmapPlaneID_t id)
{
    // Batched shapes may be meant for this plane, so they are drawn while it still exists.
    Flush();
    CGfxWrapOGL::DeleteBitmapPlaneImpl(id);
}

void OpenGLGraphicsWrapper::ActivateBitmapPlaneImpl(BitmapPlaneID_t id)
{
    // The batch is drawn into the old target before the switch; afterwards its shapes would land
    // in the wrong one.
    Flush();
    CGfxWrapOGL::ActivateBitmapPlaneImpl(id);
    // For the kit the screen is the window, while here it may be the persistent frame, so the
    // binding is corrected after the kit's own.
    if (id == SCREEN_PLANE)
        BindScreenTarget();
    m_ClipApplied = false;
}

void OpenGLGraphicsWrapper::BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y,
                                                uint8_t alpha)
{
    // The plane's picture is drawn at once and belongs above everything batched so far.
    Flush();
    CGfxWrapOGL::BlitBitmapPlaneImpl(id, x, y, alpha);
}

bool OpenGLGraphicsWrapper::Refresh()
{
    if (suppressRefresh)
        return false;
    // Beyond 50 damaged rectangles, handling each one is given up and the whole screen takes their
    // place.
    if (GetInvalidatedRects().size() > 50) {
        ClearInvalidatedRects();
        InvalidateRect(GetPhysicalScreenRect());
    }
    // Has to come before the damage is copied below, because leaving the direct mode marks the
    // whole screen as damaged.
    if (m_Direct && m_pWindow->Surface()->BackBufferAge() != 1)
        StopDrawingIntoWindow(); // this back buffer need not hold the frame
    // RefreshImpl reads this copy to know which parts of the frame to bring to the window. Once
    // Refresh is over m_PendingKnown is down, and a present made without it copies the whole
    // frame.
    m_PendingDamage = GetInvalidatedRects();
    m_PendingKnown = true;

    const bool drawn = CGfxWrap::Refresh();
    m_PendingKnown = false;
    m_PendingDamage.clear();
    return drawn;
}

std::vector<CGUIRect> OpenGLGraphicsWrapper::CopyAreas(const std::vector<CGUIRect>& areas) const
{
    // Whole pixels on the screen, each copied once: an area inside another is left out (the
    // damage of the last presents mostly repeats the current one).
    std::vector<CGUIRect> cut;
    cut.reserve(areas.size());
    for (const CGUIRect& area : areas) {
        const CGUIRect r = area.Intersection(GetPhysicalScreenRect());
        // Rounded outwards, so that partly damaged pixels are included: 10.2 to 20.5 becomes 10 to
        // 21.
        if (!r.IsEmpty())
            cut.emplace_back(std::floor(r.GetX1()), std::floor(r.GetY1()), std::ceil(r.GetX2()),
                             std::ceil(r.GetY2()));
    }
    const auto inside = [](const CGUIRect& a, const CGUIRect& b) {
        return a.GetX1() >= b.GetX1() && a.GetY1() >= b.GetY1() && a.GetX2() <= b.GetX2() &&
               a.GetY2() <= b.GetY2();
    };
    std::vector<CGUIRect> kept;
    kept.reserve(cut.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        bool covered = false;
        for (size_t j = 0; j < cut.size() && !covered; ++j)
            // Of two equal areas the first stays.
            covered = j != i && inside(cut[i], cut[j]) && (j < i || !inside(cut[j], cut[i]));
        if (!covered)
            kept.push_back(cut[i]);
    }
    return kept;
}

// Draws the given parts of the frame's texture over the same places of the window. The caller must
// have bound the window, and must apply the clip again, since the scissor is left off.
void OpenGLGraphicsWrapper::CopyFrameToWindow(const std::vector<CGUIRect>& areas)
{
    const GLApi& gl = Rnd::GL();
    const std::vector<CGUIRect> copies = CopyAreas(areas);
    if (copies.empty())
        return;
    gl.Disable(GL_SCISSOR_TEST);
    const auto fw = static_cast<GLfloat>(m_FrameWidth), fh = static_cast<GLfloat>(m_FrameHeight);
    std::vector<GLfloat> xy, uv;
    // Two triangles per area make six points of two numbers each, and all areas go down in one
    // draw call.
    xy.reserve(copies.size() * 12);
    uv.reserve(copies.size() * 12);
    for (const CGUIRect& r : copies) {
        const GLfloat x1 = r.GetX1(), y1 = r.GetY1(), x2 = r.GetX2(), y2 = r.GetY2();
        // The frame holds GL rows bottom to top: the top of the screen is v = 1.
        const GLfloat u1 = x1 / fw, u2 = x2 / fw, v1 = 1 - y1 / fh, v2 = 1 - y2 / fh;
        xy.insert(xy.end(), {x1, y1, x2, y1, x2, y2, x1, y1, x2, y2, x1, y2});
        uv.insert(uv.end(), {u1, v1, u2, v1, u2, v2, u1, v1, u2, v2, u1, v2});
    }
    gl.Disable(GL_BLEND);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, m_FrameTexture);
    // The texels are taken as they are: the current colour has no influence, and with blending off
    // they replace the old pixels, alpha included.
    gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, xy.data());
    gl.TexCoordPointer(2, GL_FLOAT, 0, uv.data());
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(xy.size() / 2));
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
}

void OpenGLGraphicsWrapper::StopDrawingIntoWindow()
{
    // The off-screen frame was left behind while the window held the frame: it is drawn whole
    // again, and every back buffer may lack all of it.
    m_Direct = false;
    // BindScreenTarget reads m_Direct, so the flag has to be cleared before. An active bitmap
    // plane keeps its own target.
    if (GetActiveBitmapPlane() == SCREEN_PLANE)
        BindScreenTarget();
    m_ClipApplied = false;
    ApplyCliprect(GetClipState());
    // Filled with the whole screen, the history makes the next copies complete for back buffers
    // that missed earlier presents.
    m_History[0] = m_History[1] = {GetPhysicalScreenRect()};
    InvalidateRect(GetPhysicalScreenRect());
}

// Flushes and shows the frame. Without a persistent frame the kit does it alone; in direct mode
// only the swap is needed; otherwise the damaged parts are copied to the back buffer first.
// Afterwards the screen target, the clip and the foreground state are set again, because the copy
// changes all three.
bool OpenGLGraphicsWrapper::RefreshImpl()
{
    Flush();
    const GLApi& gl = Rnd::GL();
    if (!m_FrameBuffer || !IsReady() || !gl.complete)
        return CGfxWrapOGL::RefreshImpl();
    if (m_Direct) {
        if (m_pWindow->Surface()->BackBufferAge() == 1)
            return CGfxWrapOGL::RefreshImpl(); // the swap leaves the window's buffer as it is
        // Drawn into a back buffer that need not hold the rest of the frame: shown as it is, and
        // the next refresh draws the whole frame off-screen again.
        const bool shown = CGfxWrapOGL::RefreshImpl();
        StopDrawingIntoWindow();
        return shown;
    }
    // Bring the back buffer up to the persistent frame: where the damage of this and of the
    // presents the back buffer missed is known, only those rectangles; otherwise the whole frame.
    // A back buffer of unknown age may be one of three that take turns.
    const uint32_t age = m_pWindow->Surface()->BackBufferAge();
    // The age tells how many presents ago this back buffer was shown. It is of use only as far
    // back as the history reaches.
    const bool ageKnown = age >= 1 && age <= 1 + std::size(m_History);
    // A buffer of age 1 has missed nothing, and one of age 2 lacks the damage in m_History[0].
    // With an unknown age the entire history is taken.
    const size_t missed = ageKnown ? age - 1 : std::size(m_History);
    if (ageKnown)
        m_FullCopiesLeft = std::min(m_FullCopiesLeft, static_cast<int>(age));
    std::vector<CGUIRect> areas;
    // While m_FullCopiesLeft is above 0 the whole screen is copied, because some back buffers may
    // not hold a complete frame yet. Each such present lowers the count, and a known age lowers it
    // further.
    const bool known = m_PendingKnown && m_FullCopiesLeft == 0;
    if (known) {
        areas = m_PendingDamage;
        for (size_t i = 0; i < missed; ++i)
            areas.insert(areas.end(), m_History[i].begin(), m_History[i].end());
    } else {
        areas.push_back(GetPhysicalScreenRect());
        if (m_FullCopiesLeft > 0)
            --m_FullCopiesLeft;
    }
    // The history moves on only after the areas were gathered, since they are meant to contain the
    // damage of earlier presents and not this one twice.
    m_History[1] = std::move(m_History[0]);
    m_History[0] =
        m_PendingKnown ? m_PendingDamage : std::vector<CGUIRect>{GetPhysicalScreenRect()};
    // The copy draws into whatever is bound, and its source texture belongs to the frame, so the
    // window must be the target here.
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
    CopyFrameToWindow(areas);
    const bool shown = CGfxWrapOGL::RefreshImpl(); // the swap (the frame is kept here, not there)
    // The next back buffer is the one just shown: it holds the frame where the frame was drawn.
    m_Direct = shown && m_WindowHoldsAlpha && age == 1;
    if (GetActiveBitmapPlane() == SCREEN_PLANE)
        BindScreenTarget();
    m_ClipApplied = false;
    ApplyCliprect(GetClipState());
    UseForeground();
    return shown;
}

// Returns part of the screen as RGBA with the top row first. The area is cut to the screen, and
// one that lies outside gives an image without pixels.
CGUIImageData OpenGLGraphicsWrapper::ReadFrame(const CGUIRect& area)
{
    Flush();
    CGUIImageData image;
    const GLApi& gl = Rnd::GL();
    if (!m_FrameBuffer || !gl.complete)
        return ReadPixels(area);
    if (m_Direct) {
        // In direct mode the window is newer than the off-screen frame. The binding in use is
        // noted and restored, as a bitmap plane may be active.
        GLint current = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
        m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
        image = ReadPixels(area);
        m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(current));
        return image;
    }
    const CGUIRect cut = area.Intersection(GetPhysicalScreenRect());
    if (cut.IsEmpty())
        return image;
    const auto x = static_cast<GLint>(cut.GetX1()), y = static_cast<GLint>(cut.GetY1());
    image.width = static_cast<uint32_t>(cut.GetX2()) - static_cast<uint32_t>(x);
    image.height = static_cast<uint32_t>(cut.GetY2()) - static_cast<uint32_t>(y);
    std::vector<uint8_t> rows(size_t{image.width} * image.height * 4);
    GLint current = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, m_FrameBuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: in a frame 600 high, 50 rows from y = 100 start at GL row
    // 450.
    gl.ReadPixels(x, static_cast<GLint>(m_FrameHeight) - y - static_cast<GLint>(image.height),
                  static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), GL_RGBA,
                  GL_UNSIGNED_BYTE, rows.data());
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(current));
    image.pixels.resize(rows.size());
    const size_t rowBytes = size_t{image.width} * 4;
    // Turns the rows over: the first row of the image is the last one read.
    for (uint32_t row = 0; row < image.height; ++row)
        std::memcpy(&image.pixels[row * rowBytes], &rows[(image.height - 1 - row) * rowBytes],
                    rowBytes);
    return image;
}

// Gives the active plane's pixels in BGRA and in GL's own row order, without turning them over as
// ReadFrame does. The screen is refused, and then the outputs keep their old values.
bool OpenGLGraphicsWrapper::ReadActivePlaneAsKept(std::vector<uint8_t>& rows, uint32_t& width,
                                                  uint32_t& height)
{
    const GLApi& gl = Rnd::GL();
    const BitmapPlaneID_t plane = GetActiveBitmapPlane();
    if (plane == SCREEN_PLANE || !gl.complete)
        return false;
    // The batch belongs to the plane; its framebuffer is the bound one while it is active.
    Flush();
    width = GetBitmapPlaneWidth(plane);
    height = GetBitmapPlaneHeight(plane);
    rows.resize(size_t{width} * height * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                  GL_UNSIGNED_BYTE, rows.data());
    return true;
}

// Like ReadActivePlaneAsKept, for a part of the screen: BGRA, with the bottom row of the area
// first. An area that reaches beyond the frame is refused and not cut, so width and height match
// what was asked for.
bool OpenGLGraphicsWrapper::ReadFrameAsKept(const CGUIRect& area, std::vector<uint8_t>& rows,
                                            uint32_t& width, uint32_t& height)
{
    const GLApi& gl = Rnd::GL();
    if (!m_FrameBuffer || !gl.complete || area.IsEmpty() || area.GetX1() < 0 || area.GetY1() < 0 ||
        area.GetX2() > static_cast<float>(m_FrameWidth) ||
        area.GetY2() > static_cast<float>(m_FrameHeight))
        return false;
    // Shapes still in the batch belong to the picture. They go to the current target, so this
    // comes before the framebuffer is switched for reading.
    Flush();
    const auto x = static_cast<GLint>(area.GetX1()), y = static_cast<GLint>(area.GetY1());
    width = static_cast<uint32_t>(area.GetX2()) - static_cast<uint32_t>(x);
    height = static_cast<uint32_t>(area.GetY2()) - static_cast<uint32_t>(y);
    rows.resize(size_t{width} * height * 4);
    GLint current = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    // Drawn straight into the window, the window's buffer holds the frame.
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, m_Direct ? 0 : m_FrameBuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(x, static_cast<GLint>(m_FrameHeight) - y - static_cast<GLint>(height),
                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                  GL_UNSIGNED_BYTE, rows.data());
    m_Framebuffers.glBindFramebufferEXT(GL_FRAMEBUFFER, static_cast<GLuint>(current));
    return true;
}

} // namespace Rnd
