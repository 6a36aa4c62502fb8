// Wide polylines as triangle meshes: cut at the midpoints of their segments, each piece covering
// one corner, mitred or (beyond the mitre limit) bevelled on the outer side. Polylines thinner
// than 7 pixels stay a line strip. Built for one draw call and thrown away.
#pragma once

#include <render/Geometry.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Rnd {

struct BufferEntryPoints;

// The crossing of segment p1->p2 with segment p3->p4: 2 coincident (the midpoint of p1 and p2),
// 0 parallel ((0, 0)), 1 within both, 3 outside the first only, 4 outside the second only, 5
// outside both (the crossing of the lines).
int SegmentIntersection(Point p1, Point p2, Point p3, Point p4, Point& crossing);

class PolylinePrimitive
{
public:
    // Replaces the mesh.
    void Build(const Point* points, size_t count, float width);
    // Draws the mesh in the current GL colour under the caller's projection: buffer objects
    // where the table has them, client arrays otherwise.
    void Draw(const BufferEntryPoints* buffers) const;

    void AddCorner(Point a, Point b, Point c);
    void AddSegment(Point a, Point b);

    const std::vector<Point>& Vertices() const { return m_Vertices; }
    const std::vector<uint16_t>& Indices() const { return m_Indices; }
    float Width() const { return m_Width; }
    // True when the mesh is drawn as a line strip (no indices).
    bool IsLineStrip() const { return m_Indices.empty(); }
    // Pieces that did not fit the 16-bit indices (the mesh is then drawn in several parts).
    size_t PartCount() const { return m_PartStarts.size(); }

private:
    void AppendPiece(const Point* vertices, size_t vertexCount, const uint16_t* triangles,
                     size_t indexCount);

    float m_MitreLimit = 5.0f;
    float m_Width = 0;
    std::vector<Point> m_Vertices;
    std::vector<uint16_t> m_Indices;
    // Index ranges [start, next start) that share one vertex base, for meshes beyond 65536
    // vertices: (first index, first vertex).
    struct Part
    {
        size_t firstIndex;
        size_t firstVertex;
    };
    std::vector<Part> m_PartStarts;
};

} // namespace Rnd
