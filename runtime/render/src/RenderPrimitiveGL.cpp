/*
 * Keeps shapes as source points and turns them into the vertices that OpenGL draws. The setters
 * and the arc and rectangle builders fill a StoragePrimitive with points, type and line width, and
 * Commit() marks what was prepared before as stale by setting its count to 0. The next Draw() then
 * has Prepare() copy the points or widen lines into triangles, and upload them if buffer objects
 * are available; later draws normally reuse that result. Code that writes through
 * GetVertexBuffer() needs Reserve() before and Commit() after.
 */
#include <render/RenderPrimitiveGL.h>

#include <render/ThickLines.h>
#include <services/LogSetup.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace Rnd {
namespace {

constexpr float kDegree = 0.017453292f;
// The most vertices a primitive holds (16-bit counts).
constexpr int32_t kMaxVertices = std::numeric_limits<uint16_t>::max();

// Types are OpenGL primitive modes and are passed on as such: 1 to 3 are separate lines, loop and
// strip, 4 to 6 triangles, triangle strip and triangle fan.
bool IsLineType(uint32_t type)
{
    return type >= 1 && type <= 3;
}

} // namespace

// --- Storage -----------------------------------------------------------------------------------

StoragePrimitive::StoragePrimitive()
{
    // The buffer name is generated in the context of the calling thread. Without an entry or
    // buffer support none is made, and drawing reads from memory.
    const GLContextEntry* entry = GLContextRegistry::Instance().FindForCurrentThread();
    if (entry && entry->buffers.available) {
        // Copied, so that the destructor and later draws need no lookup.
        buffers = entry->buffers;
        buffers.glGenBuffersARB(1, &buffer);
    }
}

StoragePrimitive::~StoragePrimitive()
{
    if (buffer && buffers.available)
        buffers.glDeleteBuffersARB(1, &buffer);
}

// Sets the capacity to exactly newCount and drops the old points and type. If the size is
// unchanged, points, type and prepared vertices all stay, so a caller that rewrites the points
// still needs Commit(). On failure the old storage is kept.
bool StoragePrimitive::Resize(int32_t newCount)
{
    if (newCount < 0 || newCount > kMaxVertices)
        return false;
    if (capacity == newCount && (newCount == 0 || m_Vertices))
        return true;
    std::unique_ptr<Point[]> fresh(new (std::nothrow) Point[static_cast<size_t>(newCount)]);
    if (!fresh && newCount > 0)
        return false;
    m_Vertices = std::move(fresh);
    capacity = newCount;
    count = 0;
    sourceType = 0;
    return true;
}

// Rebuilds the vertices to draw, leaving out the given number of leading source points. count
// stays 0 until the end is reached, so Draw() passes over a shape that could not be prepared.
void StoragePrimitive::Prepare(bool nativeLines, bool radial, Point centre, int32_t first)
{
    count = 0;
    prepared.clear();
    // Both lines allow for fewer points than are to be skipped: capacity 1 and first 2 give n = 0
    // and a pointer to the end of the array.
    const int32_t n = std::max(0, capacity - first);
    const Point* source = m_Vertices ? m_Vertices.get() + std::min(first, capacity) : nullptr;
    // Lines under 1.5 wide, and all lines in native mode, go to OpenGL in their own mode; only the
    // others become triangles.
    if (IsLineType(sourceType) && !nativeLines && lineWidth >= 1.5f) {
        try {
            prepared.resize(WidenedCapacity(static_cast<int>(sourceType), static_cast<size_t>(n)));
        } catch (const std::bad_alloc&) {
            prepared.clear();
            return;
        }
        size_t written = 0;
        // This start value sends a missing source array into the failure branch below.
        int result = WidenTooFewPoints;
        if (source && sourceType == 1) {
            result =
                WidenLines(source, static_cast<size_t>(n), lineWidth, prepared.data(), written);
            drawMode = GL_TRIANGLES;
        } else if (source) {
            result = radial
                         ? WidenRadial(source, centre, static_cast<size_t>(n), lineWidth,
                                       prepared.data(), written)
                         : WidenStrip(source, static_cast<size_t>(n), static_cast<int>(sourceType),
                                      lineWidth, prepared.data(), written);
            drawMode = GL_TRIANGLE_STRIP;
        }
        if (result != WidenDone) {
            prepared.clear();
            return; // no geometry: nothing is drawn, and the next draw tries again
        }
        prepared.resize(written);
    } else if (sourceType <= 6) {
        // sourceType is unsigned, so a negative type from SetType() has become a large number and
        // ends in the error branch.
        drawMode = sourceType;
        if (source)
            prepared.assign(source, source + n);
    } else {
        HALYARD_LOG(kc::Logger::Log::Error, "StoragePrimitive") << "Unknown source OGL type\n";
        return;
    }
    count = static_cast<int32_t>(prepared.size());
    if (buffer && buffers.available && count > 0) {
        buffers.glBindBufferARB(GL_ARRAY_BUFFER, buffer);
        // A Point takes 8 bytes, two floats, which matches the tightly packed vertex pointer in
        // Draw().
        buffers.glBufferDataARB(GL_ARRAY_BUFFER, static_cast<GLsizeiptrARB>(prepared.size() * 8),
                                prepared.data(), GL_STATIC_DRAW);
        buffers.glBindBufferARB(GL_ARRAY_BUFFER, 0);
    }
}

// --- Geometry helpers --------------------------------------------------------------------------

void BuildStripOutline(size_t count, std::vector<uint32_t>& indices)
{
    indices.clear();
    indices.reserve(count);
    for (size_t i = 0; i < count; i += 2)
        indices.push_back(static_cast<uint32_t>(i));
    if (count < 2)
        return;
    // Starts at the highest odd index. Leaving at 1, before the subtraction, keeps the unsigned i
    // from wrapping round.
    for (size_t i = (count - 1) % 2 == 1 ? count - 1 : count - 2;; i -= 2) {
        indices.push_back(static_cast<uint32_t>(i));
        if (i < 2)
            break;
    }
}

// An empty vertex list means failure: input that is not finite, no segments or a sweep of 0.
// Because y is subtracted, angles grow from the right towards smaller y, so 90 degrees without
// rotation gives (centre.x, centre.y - ry).
ArcTessellation TessellateArc(const CGUIRect& rect, int16_t segments, bool pie, float w,
                              float startAngle, float endAngle, float rotation)
{
    ArcTessellation arc;
    float rx = std::fabs(rect.GetX2() - rect.GetX1()) / 2;
    float ry = std::fabs(rect.GetY2() - rect.GetY1()) / 2;
    if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle) || !std::isfinite(rotation))
        return arc;
    const float h = w / 2;
    if (w < rx && w < ry) {
        // Moves the middle of the stroke inwards so that its outer edge touches the rectangle: 100
        // x 60 with w 4 turns the radii 50 and 30 into 48 and 28.
        rx -= h;
        ry -= h;
        arc.centre = {(rect.GetX1() + rect.GetX2()) / 2, (rect.GetY1() + rect.GetY2()) / 2};
    } else {
        pie = true; // the line fills the shape: a sector with the full radii
        arc.centre = {rect.GetX1() + rx, rect.GetY1() + ry};
    }
    // The order of the two angles does not matter: 350 and 10 give the 340 degrees that start at
    // 10, not the short way across 0.
    float lo = std::min(startAngle, endAngle);
    float sweep = std::max(startAngle, endAngle) - lo;
    arc.partial = sweep < 360;
    if (!arc.partial) {
        lo = 0;
        sweep = 360;
    }
    double n = 0;
    if (segments == kAutomaticSegments) {
        // A full turn gets two segments per unit of rx + ry, but at least 8, and a partial arc its
        // share of them. Radii 48 and 28 give 152, and a quarter of that turn 38.
        n = std::max(8.0, std::ceil(2.0 * (double{rx} + ry)));
        if (arc.partial)
            n = std::ceil(n / 360.0 * sweep);
    } else {
        n = segments;
    }
    // The vertex count must fit the 16-bit storage: the segment count is capped, not the
    // reservation cut.
    n = std::min(n, double{kMaxVertices - 2});
    if (!(n >= 1))
        return arc;
    const auto segs = static_cast<int32_t>(n);
    const double step = sweep / n * kDegree;
    const double angle = lo * kDegree;
    // A sector needs the centre and both ends of its rim, an open arc both ends, and a full
    // outline leaves the closing edge to the line loop: 8 segments give 10, 9 and 8 vertices.
    const int32_t total = pie ? segs + 2 : arc.partial ? segs + 1 : segs;
    arc.pie = pie;
    arc.type = pie ? 6 : arc.partial ? 3 : 2;
    arc.vertices.resize(static_cast<size_t>(total));
    int32_t i = 0;
    if (pie)
        arc.vertices[static_cast<size_t>(i++)] = arc.centre;
    const Point c = arc.centre;
    if (rotation == 0) {
        // A full sector ends on a copy of its first rim point instead of a computed one, so
        // rounding cannot leave a slit.
        const int32_t computed = pie && !arc.partial ? total - 1 : total;
        for (int32_t k = 0; i < computed; ++i, ++k) {
            const double a = angle + step * k;
            arc.vertices[static_cast<size_t>(i)] = {static_cast<float>(c.x + rx * std::cos(a)),
                                                    static_cast<float>(c.y - ry * std::sin(a))};
        }
        if (pie && !arc.partial)
            arc.vertices[static_cast<size_t>(total - 1)] = arc.vertices[1];
    } else {
        const double rho = double{rotation} * kDegree;
        const double cr = std::cos(rho), sr = std::sin(rho);
        for (int32_t k = 0; i < total; ++i, ++k) {
            const double a = angle + step * k;
            const double ca = std::cos(a), sa = std::sin(a);
            arc.vertices[static_cast<size_t>(i)] = {
                static_cast<float>(c.x + rx * ca * cr + ry * sa * sr),
                static_cast<float>(c.y - (ry * sa * cr + rx * ca * sr))};
        }
    }
    return arc;
}

bool BuildRoundedRectangle(const CGUIRect& rect, float w, float radiusX, float radiusY,
                           RenderPrimitive& target)
{
    const float h = w / 2;
    const float x1 = rect.GetX1() + h, y1 = rect.GetY1() + h;
    const float x2 = rect.GetX2() - h, y2 = rect.GetY2() - h;
    const float width = x2 - x1 - 1, height = y2 - y1 - 1;
    if (!(std::min(width, height) >= 1))
        return false;
    // For a rectangle of 100 x 60 at the origin and w 2, the inner size is 97 x 57, so the radii
    // are capped at 47.5 and 27.5. Negative radii become 0.
    const float rx = std::max(0.0f, std::min(radiusX, (width - w) / 2));
    const float ry = std::max(0.0f, std::min(radiusY, (height - w) / 2));
    const float right = x1 + width, bottom = y1 + height;
    // The order follows the angles: the corner at right and small y covers 0 to 90 degrees, and
    // the others continue from there, so the rim runs round without crossing itself.
    const CGUIRect corners[4] = {
        CGUIRect(right - 2 * rx, y1, right, y1 + 2 * ry),
        CGUIRect(x1, y1, x1 + 2 * rx, y1 + 2 * ry),
        CGUIRect(x1, bottom - 2 * ry, x1 + 2 * rx, bottom),
        CGUIRect(right - 2 * rx, bottom - 2 * ry, right, bottom),
    };
    std::vector<Point> rim;
    size_t k = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const float from = 90.0f * static_cast<float>(corner);
        const ArcTessellation arc =
            TessellateArc(corners[corner], kAutomaticSegments, false, 0, from, from + 90, 0);
        if (arc.vertices.empty())
            return false;
        if (corner == 0)
            k = arc.vertices.size();
        // Every corner has the same radii, so the same count; take k points of each.
        for (size_t i = 0; i < k; ++i)
            rim.push_back(arc.vertices[std::min(i, arc.vertices.size() - 1)]);
    }
    // One centre, four arcs and one closing point: radii of 10 give 11 points per corner and 46 in
    // all.
    if (4 * k + 2 > kMaxVertices || !target.Reserve(static_cast<uint16_t>(4 * k + 2)))
        return false;
    Point* out = nullptr;
    if (!target.GetVertexBuffer(out) || !out)
        return false;
    // The layout serves fills and lines. As a fan it is a centre with a closed rim; a line drawn
    // with m_SkipFirstTwo drops the centre and the first rim point, whose copy at the end
    // completes the loop.
    out[0] = {(x1 + right) / 2, (y1 + bottom) / 2};
    std::copy(rim.begin(), rim.end(), out + 1);
    out[4 * k + 1] = out[1];
    target.SetType(2);
    target.SetLineWidth(w);
    target.Commit();
    // The target may have held a partial arc before, and the flag would make Prepare() widen this
    // rim around the old arc centre.
    if (auto* gl = dynamic_cast<RenderPrimitiveGL*>(&target))
        gl->SetPartialArc(false);
    return true;
}

// --- The primitive -----------------------------------------------------------------------------

RenderPrimitiveGL::RenderPrimitiveGL() = default;
RenderPrimitiveGL::~RenderPrimitiveGL() = default;

// Storage is made on first need, and its constructor looks up the context of the thread making
// that call. The setters without a result do nothing if it cannot be allocated.
bool RenderPrimitiveGL::EnsureStorage()
{
    if (!m_pStorage)
        m_pStorage.reset(new (std::nothrow) StoragePrimitive());
    return m_pStorage != nullptr;
}

bool RenderPrimitiveGL::Reserve(uint16_t count)
{
    if (!EnsureStorage())
        return false;
    return m_pStorage->Resize(count);
}

bool RenderPrimitiveGL::SetVertices(const Point* points, uint16_t count, int type)
{
    if (!Reserve(count))
        return false;
    Point* buffer = nullptr;
    // An empty shape needs no source pointer; only with points to copy is null refused.
    if (count > 0 && (!GetVertexBuffer(buffer) || !points))
        return false;
    if (count > 0)
        std::copy(points, points + count, buffer);
    SetType(type);
    Commit();
    return true;
}

bool RenderPrimitiveGL::SetArc(const CGUIRect& rect, int16_t segments, bool pie, float lineWidth,
                               float startAngle, float endAngle, float rotation)
{
    const ArcTessellation arc =
        TessellateArc(rect, segments, pie, lineWidth, startAngle, endAngle, rotation);
    if (arc.vertices.empty())
        return false;
    // The cast loses nothing: TessellateArc() caps the segments at 65533 and adds at most 2
    // vertices, which gives 65535.
    if (!Reserve(static_cast<uint16_t>(arc.vertices.size())))
        return false;
    m_ArcCentre = arc.centre;
    m_PartialArc = arc.partial;
    std::copy(arc.vertices.begin(), arc.vertices.end(), m_pStorage->vertices());
    m_pStorage->sourceType = static_cast<uint32_t>(arc.type);
    // A sector is drawn filled, so the stored line width stays as it was.
    if (!arc.pie)
        SetLineWidth(lineWidth);
    Commit();
    return true;
}

// Replaces the whole transform, as SetRotation() does: a rotation set afterwards drops this
// offset. To have both, pass them together to SetTransform().
void RenderPrimitiveGL::SetTranslation(Point offset)
{
    const float identity[4] = {1, 0, 0, 1};
    SetTransform(identity, offset);
}

void RenderPrimitiveGL::SetRotation(const float matrix[4])
{
    SetTransform(matrix, Point{});
}

void RenderPrimitiveGL::SetTransform(const float matrix[4], Point offset)
{
    if (!EnsureStorage())
        return;
    float* t = m_pStorage->transform;
    std::fill(t, t + 16, 0.0f);
    // Column-major: x' = a x + b y + tx, y' = c x + d y + ty.
    t[0] = matrix[0];
    t[4] = matrix[1];
    t[1] = matrix[2];
    t[5] = matrix[3];
    t[10] = 1;
    t[12] = offset.x;
    t[13] = offset.y;
    t[15] = 1;
    m_pStorage->hasTransform = true;
}

void RenderPrimitiveGL::SetAntialiasing(bool on)
{
    if (EnsureStorage())
        m_pStorage->antialias = on;
}

// Widths that are negative or not finite become 0, which Prepare() leaves unwidened. A new width
// does not mark prepared triangles as stale; Commit() does.
void RenderPrimitiveGL::SetLineWidth(float width)
{
    if (EnsureStorage())
        m_pStorage->lineWidth = std::isfinite(width) && width > 0 ? width : 0;
}

void RenderPrimitiveGL::GetType(int& type) const
{
    type = m_pStorage ? static_cast<int>(m_pStorage->sourceType) : 0;
}

bool RenderPrimitiveGL::GetTransformedVertices(const Point*&) const
{
    throw std::logic_error("RenderPrimitiveGL: function not implemented");
}

// Counts the source points, not the prepared vertices, which may be more after widening. Resize()
// keeps the number within 16 bits.
uint16_t RenderPrimitiveGL::GetVertexCount() const
{
    return m_pStorage ? static_cast<uint16_t>(m_pStorage->capacity) : 0;
}

// Goes by the source type, so a thick line does not count as filled although it is drawn with
// triangles.
bool RenderPrimitiveGL::IsFilled() const
{
    int type = 0;
    GetType(type);
    return type >= 4 && type <= 6;
}

// The pointer holds until a Reserve() with another size replaces the array.
bool RenderPrimitiveGL::GetVertexBuffer(Point*& points)
{
    if (!m_pStorage || !m_pStorage->vertices())
        return false;
    points = m_pStorage->vertices();
    return true;
}

void RenderPrimitiveGL::Commit()
{
    if (m_pStorage)
        m_pStorage->count = 0;
}

void RenderPrimitiveGL::SetType(int type)
{
    if (EnsureStorage())
        m_pStorage->sourceType = static_cast<uint32_t>(type);
}

void RenderPrimitiveGL::Prepare()
{
    if (m_pStorage)
        m_pStorage->Prepare(m_NativeLines, m_PartialArc, m_ArcCentre, m_SkipFirstTwo ? 2 : 0);
}

void RenderPrimitiveGL::Draw()
{
    if (!m_pStorage)
        return;
    StoragePrimitive& s = *m_pStorage;
    // Vertices prepared earlier may still contain the first two points.
    if (m_SkipFirstTwo)
        s.count = 0;
    if (s.count == 0)
        Prepare();
    const GLApi& gl = GL();
    if (gl.complete && s.count > 0) {
        if (s.antialias) {
            // Line smoothing writes its coverage into alpha, so it shows only with blending on.
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl.Enable(GL_LINE_SMOOTH);
            gl.Enable(GL_BLEND);
        }
        // SetLineWidth() may have stored 0, which glLineWidth rejects, hence the lower bound.
        if (m_NativeLines)
            gl.LineWidth(std::max(s.lineWidth, 1.0f));
        if (s.hasTransform) {
            gl.MatrixMode(GL_MODELVIEW);
            gl.PushMatrix();
            gl.MultMatrixf(s.transform);
        }
        const bool vbo = s.buffer && s.buffers.available;
        const void* base = s.prepared.data();
        if (vbo) {
            s.buffers.glBindBufferARB(GL_ARRAY_BUFFER, s.buffer);
            base = nullptr;
        }
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(2, GL_FLOAT, 0, base);
        gl.DrawArrays(s.drawMode, 0, s.count);
        // GL_LINE_SMOOTH has no effect on triangles, so their edges are softened by a thin
        // smoothed line along the outline.
        if (s.antialias && !m_NativeLines) {
            gl.LineWidth(0.5f);
            if (s.drawMode == GL_TRIANGLE_STRIP) {
                BuildStripOutline(static_cast<size_t>(s.count), m_OutlineIndices);
                // The outline indices lie in memory; with an element buffer bound, their address
                // would be read as an offset.
                if (vbo)
                    s.buffers.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 0);
                gl.DrawElements(GL_LINE_STRIP, static_cast<GLsizei>(m_OutlineIndices.size()),
                                GL_UNSIGNED_INT, m_OutlineIndices.data());
            } else if (s.drawMode == GL_TRIANGLE_FAN) {
                // In a sector the loop starts at the centre, so it covers both radii as well as
                // the rim.
                gl.DrawArrays(GL_LINE_LOOP, 0, s.count);
            } else if (s.sourceType != 1) {
                // Separate lines are left out, because a strip would join them to one another.
                gl.DrawArrays(GL_LINE_STRIP, 0, s.count);
            }
        }
        // Line width belongs to the context, not to this primitive, so it goes back to 1 for later
        // drawing.
        if (m_NativeLines || s.antialias)
            gl.LineWidth(1.0f);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        if (vbo)
            s.buffers.glBindBufferARB(GL_ARRAY_BUFFER, 0);
        if (s.hasTransform) {
            // The pop has to act on the same matrix stack as the push above.
            gl.MatrixMode(GL_MODELVIEW);
            gl.PopMatrix();
        }
        if (s.antialias) {
            gl.Disable(GL_BLEND);
            gl.Disable(GL_LINE_SMOOTH);
        }
    }
    if (m_SkipFirstTwo)
        s.count = 0; // the whole shape is prepared again for the next draw
}

// --- Web ---------------------------------------------------------------------------------------

} // namespace Rnd
