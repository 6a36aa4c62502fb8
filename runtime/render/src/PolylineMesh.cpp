/*
 * Turns a list of points and a width into geometry for OpenGL and draws it. Build() keeps thin
 * lines as the points themselves, without indices, and cuts wide ones into triangle pieces, which
 * AppendPiece() collects in vertex and index arrays divided into parts. Draw() tells the two forms
 * apart by whether the index array is empty, and sends them from temporary buffer objects or
 * straight from memory. Build() has to run before Draw(), and each run discards the result of the
 * one before.
 */
#include <render/PolylineMesh.h>

#include <render/GLContextRegistry.h>
#include <services/LogSetup.h>

#include <cmath>
#include <limits>

namespace Rnd {
namespace {

// Absolute bound below which SegmentIntersection() takes a determinant as zero. The determinants
// grow with the lengths of the segments, so it is neither a distance nor an angle.
constexpr float kEpsilon = 0.0001f;

Point Mid(Point a, Point b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Half-width vector at right angles to the direction of travel: from (0,0) to (10,0) with hw 4 it
// gives (0,4). In the corner code the side with this vector added is plus, the opposite side
// minus.
Point Offset(Point from, Point to, float hw)
{
    const Point d = to - from;
    return Normalise(Point{-d.y, d.x}) * hw;
}

// Triangle tables of the corner cases (mitre, bevel).
constexpr uint16_t kStraight[] = {1, 0, 2, 3, 1, 2, 5, 4, 7, 4, 6, 7};
// The numbers index the vertex array that AddCorner() builds for the same case, so an array and
// its tables must change together. A bevel table is its mitre table without the tip: here {4, 3,
// 5} goes, while the Other cases replace two tip triangles by one across the gap.
constexpr uint16_t kPlusCrossMitre[] = {1, 0, 2, 3, 1, 2, 4, 3, 5, 3, 2, 5, 5, 2, 7, 2, 6, 7};
constexpr uint16_t kPlusCrossBevel[] = {1, 0, 2, 3, 1, 2, 3, 2, 5, 5, 2, 7, 2, 6, 7};
constexpr uint16_t kPlusOtherMitre[] = {1, 0, 2, 3, 1, 2, 4, 3, 5, 4, 5, 7, 7, 6, 9, 6, 8, 9};
constexpr uint16_t kPlusOtherBevel[] = {1, 0, 2, 3, 1, 2, 3, 5, 7, 7, 6, 9, 6, 8, 9};
constexpr uint16_t kMinusCrossMitre[] = {1, 0, 3, 0, 2, 3, 3, 2, 5, 2, 4, 5, 3, 5, 6, 7, 3, 6};
constexpr uint16_t kMinusCrossBevel[] = {1, 0, 3, 0, 2, 3, 3, 2, 5, 3, 5, 6, 7, 3, 6};
constexpr uint16_t kMinusOtherMitre[] = {1, 0, 2, 3, 1, 2, 4, 2, 5, 4, 5, 6, 7, 6, 9, 6, 8, 9};
constexpr uint16_t kMinusOtherBevel[] = {1, 0, 2, 3, 1, 2, 5, 2, 6, 7, 6, 9, 6, 8, 9};

} // namespace

// Finds where the lines through p1-p2 and p3-p4 meet and tells where that lies: 1 within both
// segments, 3 only within the second, 4 only within the first, 5 outside both, 0 parallel, 2 on
// one line. For (0,0)-(10,0) and (5,-5)-(5,5), d is 100 and na and nb are 50, so ua = ub = 0.5,
// the crossing is (5,0) and the code 1.
int SegmentIntersection(Point p1, Point p2, Point p3, Point p4, Point& crossing)
{
    const float d = (p4.y - p3.y) * (p2.x - p1.x) - (p2.y - p1.y) * (p4.x - p3.x);
    const float na = (p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x);
    const float nb = (p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x);
    // Has to come before the parallel test, which this case would pass as well. Segments on one
    // line have no single crossing, so the middle of the first one is returned.
    if (std::fabs(na) < kEpsilon && std::fabs(nb) < kEpsilon && std::fabs(d) < kEpsilon) {
        crossing = Mid(p1, p2);
        return 2;
    }
    if (std::fabs(d) < kEpsilon) {
        crossing = Point{};
        return 0;
    }
    const float ua = na / d, ub = nb / d;
    // Also set when the crossing lies outside the segments: AddCorner() needs it as the mitre tip,
    // which is beyond the ends of both outer edges.
    crossing = p1 + (p2 - p1) * ua;
    const bool inA = ua >= 0 && ua <= 1, inB = ub >= 0 && ub <= 1;
    if (inA && inB)
        return 1;
    if (!inA && inB)
        return 3;
    if (inA && !inB)
        return 4;
    return 5;
}

void PolylinePrimitive::Build(const Point* points, size_t count, float width)
{
    m_Width = width;
    m_MitreLimit = 5.0f;
    m_Vertices.clear();
    m_Indices.clear();
    m_PartStarts.clear();
    // Written as a negation so that a NaN width is refused too. The arrays are already empty here,
    // so Draw() then does nothing.
    if (!points || count == 0 || !(width > 0))
        return;
    // Below 7 no triangles are made: Draw() sends the points as a line strip and leaves the
    // thickness to glLineWidth.
    if (width < 7) {
        m_Vertices.assign(points, points + count);
        return;
    }
    // Ends less than half a unit apart on both axes count as the same point, and the shape gets a
    // joined corner there. This matters from four points up; the branches for two and three points
    // do not look at it.
    const Point first = points[0], lastPoint = points[count - 1];
    const bool closed =
        std::fabs(first.x - lastPoint.x) < 0.5f && std::fabs(first.y - lastPoint.y) < 0.5f;
    if (closed)
        HALYARD_LOG(kc::Logger::Log::Debug, "PolylinePrimitive")
            << "[" << first.x << ", " << first.y << "] == [" << lastPoint.x << ", " << lastPoint.y
            << "]\n";
    const Point* p = points;
    const size_t n = count;
    if (n == 2) {
        AddSegment(p[0], p[1]);
        return;
    }
    if (n == 3) {
        AddCorner(p[0], p[1], p[2]);
        return;
    }
    if (n < 2)
        return;
    // Pieces run from the middle of one segment to the middle of the next, so neighbours meet on a
    // straight stretch with equal offsets and leave no gap. An open line starts at its real end
    // point instead.
    if (closed)
        AddCorner(Mid(p[0], p[1]), p[1], Mid(p[1], p[2]));
    else
        AddCorner(p[0], p[1], Mid(p[1], p[2]));
    // Covers the corners p[2] to p[n - 3]; the ones before and after are added outside the loop.
    // With n = 5 only i = 2 runs, with n = 4 none.
    for (size_t i = 2; i + 3 <= n; ++i)
        AddCorner(Mid(p[i - 1], p[i]), p[i], Mid(p[i], p[i + 1]));
    // The last point coincides with the first, so its corner leads back to the middle of the first
    // segment, where the first piece began.
    if (closed) {
        AddCorner(Mid(p[n - 3], p[n - 2]), p[n - 2], Mid(p[n - 2], p[n - 1]));
        AddCorner(Mid(p[n - 2], p[n - 1]), p[n - 1], Mid(p[0], p[1]));
    } else {
        AddCorner(Mid(p[n - 3], p[n - 2]), p[n - 2], p[n - 1]);
    }
}

// Covers one segment with a rectangle that ends flush at a and b, without caps. The two triangles
// share the diagonal from a - o to b + o.
void PolylinePrimitive::AddSegment(Point a, Point b)
{
    const Point o = Offset(a, b, m_Width / 2);
    const Point vertices[] = {a + o, a - o, b + o, b - o};
    constexpr uint16_t triangles[] = {1, 0, 2, 3, 1, 2};
    AppendPiece(vertices, 4, triangles, 6);
}

// Builds the piece a-b-c around the corner b. The offset edges are crossed on both sides: the
// crossing on the inner side trims the overlap, the one on the outer side is the mitre tip. Which
// side is which, and whether the inner edges really cross, selects the vertex array and the
// triangle table.
void PolylinePrimitive::AddCorner(Point a, Point b, Point c)
{
    const float hw = m_Width / 2;
    const Point o1 = Offset(a, b, hw), o2 = Offset(b, c, hw);
    Point xl, xr;
    const int plusCode = SegmentIntersection(a + o1, b + o1, b + o2, c + o2, xl);
    // Parallel edges mean a straight run or a turn straight back. There is no crossing to build a
    // tip from, so two plain rectangles are used.
    if (plusCode == 0 || plusCode == 2) {
        const Point vertices[] = {a + o1, a - o1, b + o1, b - o1, b + o2, b - o2, c + o2, c - o2};
        AppendPiece(vertices, 8, kStraight, std::size(kStraight));
        return;
    }
    const int minusCode = SegmentIntersection(a - o1, b - o1, b - o2, c - o2, xr);
    // Points from b into the angle between the segments, so a positive product with o1 puts the
    // inside of the bend on the plus side and the tip xr on the minus side.
    const Point bis = Normalise(Normalise(c - b) + Normalise(a - b));
    if (Dot(bis, o1) > 0) {
        // The tip lies (width / 2) / sin(angle / 2) from b. With the limit of 5 widths it is cut
        // off once the angle between the segments falls below about 11.5 degrees.
        const bool bevel = Length(xr - b) > m_MitreLimit * m_Width;
        // Both segments can share xl only if their inner edges cross. Otherwise a segment is too
        // short for the width, and the other array keeps both full rectangles and fills the outer
        // wedge from b.
        if (plusCode == 1) {
            const Point v[] = {a + o1, a - o1, xl, b - o1, xr, b - o2, c + o2, c - o2};
            if (bevel)
                AppendPiece(v, 8, kPlusCrossBevel, std::size(kPlusCrossBevel));
            else
                AppendPiece(v, 8, kPlusCrossMitre, std::size(kPlusCrossMitre));
        } else {
            const Point v[] = {a + o1, a - o1, b + o1, b - o1, xr,
                               b,      b + o2, b - o2, c + o2, c - o2};
            if (bevel)
                AppendPiece(v, 10, kPlusOtherBevel, std::size(kPlusOtherBevel));
            else
                AppendPiece(v, 10, kPlusOtherMitre, std::size(kPlusOtherMitre));
        }
    } else {
        // The mirrored case: the minus side is the inner one, so xl is the tip and xr the shared
        // inner point.
        const bool bevel = Length(xl - b) > m_MitreLimit * m_Width;
        if (minusCode == 1) {
            const Point v[] = {a + o1, a - o1, b + o1, xr, xl, b + o2, c + o2, c - o2};
            if (bevel)
                AppendPiece(v, 8, kMinusCrossBevel, std::size(kMinusCrossBevel));
            else
                AppendPiece(v, 8, kMinusCrossMitre, std::size(kMinusCrossMitre));
        } else {
            const Point v[] = {a + o1, a - o1, b + o1, b - o1, xl,
                               b,      b + o2, b - o2, c + o2, c - o2};
            if (bevel)
                AppendPiece(v, 10, kMinusOtherBevel, std::size(kMinusOtherBevel));
            else
                AppendPiece(v, 10, kMinusOtherMitre, std::size(kMinusOtherMitre));
        }
    }
}

void PolylinePrimitive::AppendPiece(const Point* vertices, size_t vertexCount,
                                    const uint16_t* triangles, size_t indexCount)
{
    // Indices are 16-bit and count from the first vertex of their part: a piece that would pass
    // the limit starts a new part.
    if (m_PartStarts.empty())
        m_PartStarts.push_back(Part{0, 0});
    const size_t base = m_Vertices.size() - m_PartStarts.back().firstVertex;
    // 65536 vertices use the indices 0 to 65535. At base 65528 a piece of 8 still fits; at 65532
    // it opens a new part. A piece is never split, as its triangles refer to one another's
    // vertices.
    if (base + vertexCount > std::numeric_limits<uint16_t>::max() + size_t{1}) {
        m_PartStarts.push_back(Part{m_Indices.size(), m_Vertices.size()});
    }
    // Taken again because a new part may have begun, which makes it 0. It shifts the piece's own
    // numbering, which starts at 0, to its place in the part.
    const size_t partBase = m_Vertices.size() - m_PartStarts.back().firstVertex;
    m_Vertices.insert(m_Vertices.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i)
        m_Indices.push_back(static_cast<uint16_t>(partBase + triangles[i]));
}

// buffers may be null; then, or if it is marked unavailable, OpenGL reads the member arrays
// directly during the call.
void PolylinePrimitive::Draw(const BufferEntryPoints* buffers) const
{
    const GLApi& gl = GL();
    if (!gl.complete || m_Vertices.empty())
        return;
    const bool vbo = buffers && buffers->available;
    gl.EnableClientState(GL_VERTEX_ARRAY);
    if (m_Indices.empty()) {
        GLuint buffer = 0;
        const void* base = m_Vertices.data();
        if (vbo) {
            buffers->glGenBuffersARB(1, &buffer);
            buffers->glBindBufferARB(GL_ARRAY_BUFFER, buffer);
            buffers->glBufferDataARB(GL_ARRAY_BUFFER,
                                     static_cast<GLsizeiptrARB>(m_Vertices.size() * sizeof(Point)),
                                     m_Vertices.data(), GL_STATIC_DRAW);
            // With a buffer bound, the pointer argument is a byte offset into it, so null means
            // its start.
            base = nullptr;
        }
        gl.VertexPointer(2, GL_FLOAT, 0, base);
        gl.LineWidth(m_Width);
        gl.DrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(m_Vertices.size()));
        if (vbo) {
            // Without unbinding, later vertex pointers would be taken as offsets instead of
            // addresses.
            buffers->glBindBufferARB(GL_ARRAY_BUFFER, 0);
            buffers->glDeleteBuffersARB(1, &buffer);
        }
    } else {
        // Client arrays per part: the index base of a part is its first vertex.
        for (size_t part = 0; part < m_PartStarts.size(); ++part) {
            const size_t firstIndex = m_PartStarts[part].firstIndex;
            // A part ends where the next one begins, the last one at the end of the array.
            const size_t endIndex = part + 1 < m_PartStarts.size()
                                        ? m_PartStarts[part + 1].firstIndex
                                        : m_Indices.size();
            const size_t firstVertex = m_PartStarts[part].firstVertex;
            const size_t endVertex = part + 1 < m_PartStarts.size()
                                         ? m_PartStarts[part + 1].firstVertex
                                         : m_Vertices.size();
            GLuint names[2] = {0, 0};
            const void* vertexBase = m_Vertices.data() + firstVertex;
            const void* indexBase = m_Indices.data() + firstIndex;
            if (vbo) {
                buffers->glGenBuffersARB(2, names);
                buffers->glBindBufferARB(GL_ARRAY_BUFFER, names[0]);
                buffers->glBufferDataARB(
                    GL_ARRAY_BUFFER,
                    static_cast<GLsizeiptrARB>((endVertex - firstVertex) * sizeof(Point)),
                    vertexBase, GL_STATIC_DRAW);
                buffers->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, names[1]);
                buffers->glBufferDataARB(
                    GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptrARB>((endIndex - firstIndex) * sizeof(uint16_t)),
                    indexBase, GL_STATIC_DRAW);
                vertexBase = nullptr;
                indexBase = nullptr;
            }
            gl.VertexPointer(2, GL_FLOAT, 0, vertexBase);
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(endIndex - firstIndex),
                            GL_UNSIGNED_SHORT, indexBase);
            if (vbo) {
                buffers->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 0);
                buffers->glBindBufferARB(GL_ARRAY_BUFFER, 0);
                buffers->glDeleteBuffersARB(2, names);
            }
        }
    }
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

} // namespace Rnd
