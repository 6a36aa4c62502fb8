/*
 * Keeps a shape as source points plus a transformed copy, and recomputes the copy from the source
 * on each change of matrix or offset, so rounding errors do not build up over many moves. Reserve
 * only sizes both lists; points then written through GetVertexBuffer reach the copy at the next
 * setter that ends in Commit. Pointers handed out point into the lists and can dangle once a later
 * call resizes them.
 */
#include <render/RenderPrimitiveWeb.h>

#include <algorithm>
#include <stdexcept>

namespace Rnd {

bool RenderPrimitiveWeb::SetVertices(const Point* points, uint16_t count, int type)
{
    m_Source.assign(points, points + (points ? count : 0));
    m_Transformed.resize(m_Source.size());
    SetType(type);
    Commit();
    return true;
}

bool RenderPrimitiveWeb::Reserve(uint16_t count)
{
    m_Source.resize(count);
    m_Transformed.resize(count);
    return true;
}

bool RenderPrimitiveWeb::SetArc(const CGUIRect& rect, int16_t, bool pie, float, float startAngle,
                                float endAngle, float)
{
    m_Type = 7;
    m_Filled = pie;
    // The third entry holds the arc's two angles, not a position. It is copied by hand below
    // because Commit must not turn or shift it.
    m_Source = {Point{rect.GetX1(), rect.GetY1()}, Point{rect.GetX2(), rect.GetY2()},
                Point{startAngle, endAngle}};
    m_Transformed.resize(3);
    m_Transformed[2] = m_Source[2];
    Commit();
    return true;
}

void RenderPrimitiveWeb::SetTranslation(Point offset)
{
    m_Translation = offset;
    Commit();
}

void RenderPrimitiveWeb::SetRotation(const float matrix[4])
{
    std::copy(matrix, matrix + 4, m_Matrix);
    Commit();
}

void RenderPrimitiveWeb::SetTransform(const float matrix[4], Point offset)
{
    std::copy(matrix, matrix + 4, m_Matrix);
    m_Translation = offset;
    Commit();
}

bool RenderPrimitiveWeb::GetTransformedVertices(const Point*& points) const
{
    if (m_Transformed.empty())
        return false;
    points = m_Transformed.data();
    return true;
}

uint16_t RenderPrimitiveWeb::GetVertexCount() const
{
    // Leaves out an arc's angle entry: three stored entries count as 2, which also keeps Commit
    // off the angles.
    const size_t n = m_Source.size() - (m_Type == 7 && !m_Source.empty() ? 1 : 0);
    return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF));
}

bool RenderPrimitiveWeb::IsFilled() const
{
    if (m_Type >= 4 && m_Type <= 6)
        return true;
    return m_Type == 7 && m_Filled;
}

bool RenderPrimitiveWeb::GetVertexBuffer(Point*& points)
{
    if (m_Source.empty())
        return false;
    points = m_Source.data();
    return true;
}

void RenderPrimitiveWeb::Commit()
{
    // The matrix is read row by row: with {0, -1, 1, 0} and offset (10, 0), the point (2, 3)
    // becomes (10 - 3, 0 + 2) = (7, 2).
    const size_t n = std::min<size_t>(GetVertexCount(), m_Transformed.size());
    const float a = m_Matrix[0], b = m_Matrix[1], c = m_Matrix[2], d = m_Matrix[3];
    for (size_t i = 0; i < n; ++i) {
        const Point p = m_Source[i];
        m_Transformed[i] = {m_Translation.x + a * p.x + b * p.y,
                            m_Translation.y + c * p.x + d * p.y};
    }
}

void RenderPrimitiveWeb::SetType(int type)
{
    if (type < 0 || type > 6)
        throw std::invalid_argument("type");
    m_Type = type;
}

} // namespace Rnd
