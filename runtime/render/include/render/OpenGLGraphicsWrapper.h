// The runtime's OpenGL graphics wrapper on the kit's OpenGL wrapper: its own line, rectangle,
// ellipse, refresh and colour rules, and the shapes the controls need (dashed lines, even-odd
// polygons, thick polylines, rounded rectangles, arcs, three-dimensional frames, rotated texts).
//
// Speed: rectangles, rings, frames, glyphs, unscaled unturned images and anti-aliased lines go into
// one vertex batch with a colour per vertex, drawn when anything else must draw (a scaled or turned
// image, a primitive, the swap). Glyphs and images share one persistent RGBA atlas, each uploaded
// when first drawn; images larger than kAtlasImageSide a side keep only their own texture. The
// batch goes out in layers, from a vertex buffer that keeps its store: a shape goes into the
// lowest layer above all it overlaps whose kind suits it (opaque one-colour rectangles, drawn
// without blending or texture; untextured shapes, blended without the texture; the rest, blended
// with the atlas); what an opaque rectangle filling the whole clip hides is left out.
// Rectangles and glyphs are cut to the clip as they are batched, so a clip change ends the batch
// only where it holds shapes that the scissor must cut. Where the context has framebuffer objects
// the screen is drawn into a persistent off-screen frame, so a refresh redraws only the invalidated
// rectangles, and the present copies into the window only what its back buffer lacks: the damage of
// this refresh, and that of the last ones where the back buffer is older (the window tells its age,
// else three are assumed).
//
// The kit's pixel rules hold: a one-pixel line covers its start and not its end, a filled
// rectangle covers x1 .. x2 - 1 by y1 .. y2 - 1. GUI thread only, with the window's context
// current; the OpenGL binding (OpenGLLibrary) must be made first.
#pragma once

#include <render/FrameStyles.h>
#include <render/GLContextRegistry.h>
#include <render/Geometry.h>

#include <kit/GfxEnvWin.h>
#include <kit/GfxWrapOGL.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class CGUIText;

namespace Platform::Gui {
class RuntimeWindowAbs;
}

namespace Rnd {

class RenderPrimitive;

class OpenGLGraphicsWrapper : public CGfxWrapOGL, public CGfxEnvWin
{
public:
    // The window must have an OpenGL surface (std::invalid_argument otherwise). Registers itself
    // as the kit's graphics wrapper and takes the window's client size.
    explicit OpenGLGraphicsWrapper(std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window);
    ~OpenGLGraphicsWrapper() override;

    void SetFrameStyles(const FrameSettings& settings);
    const std::array<FrameStyle, 3>& GetFrameStyles() const { return m_FrameStyles; }

    // --- Kit operations ------------------------------------------------------------------------
    void Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    void FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2) override;
    using CGfxWrap::FilledRect;
    void Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled) override;
    void SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) override;
    // Nothing while refresh is suppressed; more than 50 rectangles become one full redraw.
    bool Refresh() override;
    bool RefreshImpl() override;

    // --- The runtime's shapes ------------------------------------------------------------------
    // Dashes and gaps of 5 pixels, measured along x while |dx| >= |dy|, else along y.
    virtual void DashedLine(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2);
    void Polygon(const CGUIRect& bounds, const Point* points, uint32_t count, float lineWidth,
                 uint32_t fill, uint32_t border);
    void Polyline(const CGUIRect& bounds, const Point* points, uint32_t count);
    void LineSegments(const Point* points, uint32_t count);
    void RoundRect(const CGUIRect& rect, float radiusX, float radiusY);
    void FilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY, uint32_t fill,
                         uint32_t border);
    void Arc(float x1, float y1, float x2, float y2, bool filled, float startAngle, float endAngle);
    void FilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill, uint32_t border);
    void DrawTextObjectRotated(CGUIText& text, int32_t angle);
    void DrawTextObject(CGUIText& text);
    std::unique_ptr<RenderPrimitive> CreatePrimitive();
    void DrawPrimitive(RenderPrimitive& primitive);
    void BevelFrame(const CGUIRect& rect, int32_t state);
    float GetFrameThickness(int32_t state) const;
    void CopyEnvironmentToWindow();

    bool antialiasing = false;
    bool suppressRefresh = false;

    // Puts a glyph (alpha coverage rows, `pitch` bytes apart) with its top left at (x, y) in the
    // colour into the batch; the glyphs live in the wrapper's atlas. False when it cannot (no
    // atlas, a glyph larger than the atlas): the caller draws it itself.
    bool AddGlyph(uint64_t key, const uint8_t* coverage, uint32_t width, uint32_t height,
                  int32_t pitch, float x, float y, uint32_t argb);

    // Fills the whole screen (ignoring the clip) with the colour.
    void Clear(uint32_t argb);
    // Draws the batched vertices now (texts drawn around the wrapper call this first).
    void Flush();
    // The drawn screen (the persistent frame where there is one, the window's buffer while the
    // frame is drawn straight into it), rows top to bottom, RGBA.
    CGUIImageData ReadFrame(const CGUIRect& area);
    CGUIImageData ReadFrame() { return ReadFrame(GetPhysicalScreenRect()); }
    // The area of the persistent frame as the driver keeps it: rows bottom to top, bytes B, G,
    // R, A, without a conversion (a software driver turns every pixel on the GUI thread for
    // ReadFrame's order, about twenty times as long as this copy). False, with nothing read,
    // without a persistent frame or where the area is not wholly inside it.
    bool ReadFrameAsKept(const CGUIRect& area, std::vector<uint8_t>& rows, uint32_t& width,
                         uint32_t& height);
    // The active bitmap plane as the driver keeps it, whole: rows bottom to top, bytes B, G, R,
    // A. False, with nothing read, while the screen is the active plane.
    bool ReadActivePlaneAsKept(std::vector<uint8_t>& rows, uint32_t& width, uint32_t& height);
    bool HasPersistentFrame() const { return m_FrameBuffer != 0; }
    // The frame is drawn straight into the window's buffer, which keeps it across the swap.
    bool DrawsIntoWindow() const { return m_Direct; }
    const BufferEntryPoints& Buffers() const { return m_Buffers; }
    const FramebufferEntryPoints& Framebuffers() const { return m_Framebuffers; }
    // Times the batch went out so far, each with a draw call per layer that holds something (for
    // tests and the benchmark).
    uint64_t BatchFlushes() const { return m_Flushes; }
    // Batched vertices left out of the draw so far because an opaque rectangle hid them.
    uint64_t HiddenVerticesDropped() const { return m_HiddenDropped; }
    // Images up to this size a side are drawn from the atlas.
    static constexpr uint32_t kAtlasImageSide = 256;

protected:
    void ApplyCliprect(const CGUIRect& clip) override;
    void BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                        uint32_t srcHeight, eC_Value destX, eC_Value destY, eC_Value destWidth,
                        eC_Value destHeight, uint8_t alpha, eC_Value angle, eC_Value rotCenterX,
                        eC_Value rotCenterY) override;
    bool CreateBitmapPlaneImpl(BitmapPlaneID_t id, uint32_t width, uint32_t height) override;
    void DeleteBitmapPlaneImpl(BitmapPlaneID_t id) override;
    void ActivateBitmapPlaneImpl(BitmapPlaneID_t id) override;
    void BlitBitmapPlaneImpl(BitmapPlaneID_t id, eC_Value x, eC_Value y, uint8_t alpha) override;
    // Keep a copy of small images' pixels for the atlas (the kit's own texture is made as well,
    // for scaled and turned blits).
    bool CreateImage(ImageResource_t id, const CGUIImageData& image) override;
    void UnloadImgImpl(ImageResource_t id) override;

private:
    struct Vertex
    {
        float x, y;
        float u, v;
        uint8_t r, g, b, a;
    };
    // One RGBA texture: a white block for the untextured shapes, glyphs (white, their coverage as
    // alpha) and images packed in shelves.
    struct Atlas
    {
        GLuint texture = 0;
        uint32_t size = 0;
        uint32_t shelfX = 0, shelfY = 0, shelfHeight = 0;
        struct Place
        {
            uint32_t x, y;
        };
        std::unordered_map<uint64_t, Place> places;
        std::unordered_map<ImageResource_t, Place> imagePlaces;
        bool failed = false;
    };
    bool EnsureAtlas();
    void ResetAtlasShelves();
    // Room for width x height; when the atlas is full, the batch is drawn and the atlas starts
    // over (every place is forgotten).
    Atlas::Place AllocateAtlasPlace(uint32_t width, uint32_t height);
    // RGBA rows, `rowLength` pixels apart, into the atlas at the place.
    void UploadToAtlas(Atlas::Place place, uint32_t width, uint32_t height, uint32_t rowLength,
                       const uint8_t* rgba);
    // An unscaled, unturned image from the atlas into the batch; false when it must be drawn
    // from its own texture.
    bool AddImage(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                  uint32_t srcHeight, float destX, float destY, float destWidth, float destHeight,
                  uint8_t alpha, float angle);
    // Cuts the rectangle to the clip's whole pixels; false when nothing is left.
    bool CutToClip(float& l, float& t, float& r, float& b);
    // Whether the scissor holds what is drawn to the clip's whole pixels (it is off in a render
    // target whatever the clip says).
    bool ClipConfines() const;
    // Two triangles of one colour covering l .. r by t .. b, as they stand.
    void PushRect(float l, float t, float r, float b, float u1, float v1, float u2, float v2,
                  uint32_t argb);
    static void PushQuad(std::vector<Vertex>& into, float l, float t, float r, float b, float u1,
                         float v1, float u2, float v2, uint32_t argb);
    // The cells (of kBlendCell pixels) that l .. r by t .. b touches, inclusive.
    struct CellSpan
    {
        uint32_t x0, x1, y0, y1;
    };
    CellSpan SpanOf(float l, float t, float r, float b);
    // The kinds of layer, in the order they take turns.
    enum LayerKind : size_t
    {
        kOpaqueLayer,
        kSolidLayer,
        kTexturedLayer,
    };
    // The layer a shape of the kind goes into: the lowest of that kind that lies above every
    // layer holding something in the shape's cells; while the batch is too small to pay for
    // that layer's draw, a lower one above them that takes the kind at a higher cost; the last
    // layer, which takes any shape, when there is none. The cells are marked as holding it.
    std::vector<Vertex>& LayerFor(LayerKind kind, const CellSpan& span);
    // Draws the layers, from one vertex buffer where there are buffers.
    void DrawLayers();
    // An axis-parallel rectangle, cut to the clip on the CPU (it never needs the scissor).
    void AddRect(float l, float t, float r, float b, uint32_t argb);
    // Marks the batch as relying on the scissor (drawing what was cut under older clips first).
    void NeedScissor();
    // The run of the batch under the current clip: begun at a clip change and at the draw.
    void OpenRun();
    void CloseRun();
    // An opaque rectangle l .. r by t .. b covers the whole clip: what the batch holds of the runs
    // under that clip, or under clips inside it, can never be seen.
    void DropCoveredRuns(float l, float t, float r, float b);
    void RemoveDroppedRuns();
    void AddTriangle(Point a, Point b, Point c, uint32_t argb);
    // A triangle strip with a colour per vertex.
    void AddStrip(const Point* points, const uint32_t* colours, size_t count);
    void AddRing(float x1, float y1, float x2, float y2, float inset, uint32_t argb);
    void AntialiasedLine(float x1, float y1, float x2, float y2);
    void KitLine(float x1, float y1, float x2, float y2);
    // Restores the GL colour and blending of the foreground colour.
    void UseForeground();
    bool FillPolygonThroughImage(const CGUIRect& bounds, const Point* points, uint32_t count,
                                 float lineWidth, uint32_t fill, uint32_t border);
    bool FillPolygonWithStencil(const CGUIRect& bounds, const Point* points, uint32_t count,
                                uint32_t fill);
    void CreateFrame();
    void BindScreenTarget();

    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> m_pWindow;
    std::array<FrameStyle, 3> m_FrameStyles{};
    BufferEntryPoints m_Buffers;
    FramebufferEntryPoints m_Framebuffers;
    Atlas m_Atlas;
    std::unordered_map<ImageResource_t, CGUIImageData> m_AtlasImages;
    std::vector<uint8_t> m_GlyphRGBA; // a glyph's coverage widened for the upload
    // The batch's layers, drawn in order; their kinds take turns (LayerKind). Opaque rectangles
    // are filled by a software driver many times faster than blended or textured shapes, and the
    // atlas's white block costs it more to sample than blending does: each shape is drawn in
    // the cheapest state that keeps the painter's order. Layers are cheap, but each is one more
    // draw: past the last, shapes share it (it is textured, so it takes any kind).
    static constexpr size_t kLayers = 24;
    static_assert(kLayers % 3 == 0, "the last layer must be a textured one");
    std::array<std::vector<Vertex>, kLayers> m_Layers;
    // The layers up to the highest that took a shape since the last draw, and how many vertices
    // the batch must hold for each further one (a draw costs a software driver about what it
    // saves on a few hundred rectangles).
    size_t m_LayersOpen = 0;
    static constexpr size_t kVerticesPerLayer = 1536;
    bool BatchEmpty() const;
    // Per cell of kBlendCell pixels, row by row: one more than the highest layer that holds a
    // shape touching it (0: none).
    std::vector<uint8_t> m_CellLayers;
    uint32_t m_CellsX = 0, m_CellsY = 0, m_CellsWidth = 0, m_CellsHeight = 0;
    // Whole pixels of a clip.
    struct PixelRect
    {
        float l = 0, t = 0, r = 0, b = 0;
    };
    // Stretches of the vertex lists drawn under one clip whose pixels hold every shape in them.
    // A damaged area's objects are drawn one after another under its clip, so an opaque
    // background that fills the area (a value text's) hides all the batch holds for it before;
    // those stretches are left out of the draw, which saves the driver filling their pixels.
    struct ClipRun
    {
        std::array<size_t, kLayers> begin{}, end{};
        PixelRect clip;
        bool dropped = false;
    };
    std::vector<ClipRun> m_Runs; // the closed ones, in the batch's order
    ClipRun m_Run;               // the open one (its ends are the lists' sizes)
    bool m_RunConfined = false;
    bool m_RunsDropped = false;
    uint64_t m_HiddenDropped = 0;
    GLuint m_BatchBuffer = 0;
    size_t m_BatchBufferSize = 0; // its store's size
    uint64_t m_Flushes = 0;
    CGUIRect m_AppliedClip;
    // The applied clip's whole pixels (while it is valid), to which shapes are cut.
    PixelRect m_ClipPixels;
    bool m_ClipApplied = false;
    // The batch holds shapes that rely on the scissor / the clip changed since it began.
    bool m_BatchScissored = false;
    bool m_ClipMoved = false;
    // What the back buffers may not hold yet: the rectangles of the last presents (a swapped-in
    // back buffer holds the frame of up to three presents ago), and those of this refresh.
    void CopyFrameToWindow(const std::vector<CGUIRect>& areas);
    void StopDrawingIntoWindow();
    std::vector<CGUIRect> CopyAreas(const std::vector<CGUIRect>& areas) const;
    std::vector<CGUIRect> m_PendingDamage;
    bool m_PendingKnown = false;
    std::vector<CGUIRect> m_History[2];
    int m_FullCopiesLeft = 3;
    // Where the window keeps its buffer across the swap (age 1) and has the frame's colour and
    // alpha bits, the frame is drawn straight into the window once the window has caught up with
    // it: one pass a frame instead of drawing off-screen and copying. The off-screen frame is
    // left behind meanwhile; when the age changes it is drawn whole again.
    bool m_WindowHoldsAlpha = false;
    bool m_Direct = false;
    GLuint m_FrameBuffer = 0;
    GLuint m_FrameTexture = 0;
    uint32_t m_FrameWidth = 0, m_FrameHeight = 0;
};

} // namespace Rnd
