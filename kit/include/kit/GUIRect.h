// The kit's rectangle: a validity flag and four coordinates in screen pixels, origin top left,
// y growing downwards; x2/y2 are the right and bottom edges (width = x2 - x1).
#pragma once

#include <algorithm>

using eC_Value = float;

class CGUIRect
{
public:
    // An invalid rectangle: the neutral element of Union.
    CGUIRect() = default;
    CGUIRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
        : m_Valid(true), m_X1(x1), m_Y1(y1), m_X2(x2), m_Y2(y2)
    {}
    static CGUIRect FromSize(eC_Value x, eC_Value y, eC_Value width, eC_Value height)
    {
        return CGUIRect(x, y, x + width, y + height);
    }

    bool IsValid() const { return m_Valid; }
    void Invalidate() { m_Valid = false; }
    // Valid and of positive width and height.
    bool IsEmpty() const { return !m_Valid || m_X2 <= m_X1 || m_Y2 <= m_Y1; }

    eC_Value GetX1() const { return m_X1; }
    eC_Value GetY1() const { return m_Y1; }
    eC_Value GetX2() const { return m_X2; }
    eC_Value GetY2() const { return m_Y2; }
    eC_Value GetWidth() const { return m_X2 - m_X1; }
    eC_Value GetHeight() const { return m_Y2 - m_Y1; }

    void Move(eC_Value dx, eC_Value dy)
    {
        m_X1 += dx;
        m_X2 += dx;
        m_Y1 += dy;
        m_Y2 += dy;
    }

    // Half-open: a point on the right or bottom edge lies outside.
    bool Contains(eC_Value x, eC_Value y) const
    {
        return m_Valid && x >= m_X1 && x < m_X2 && y >= m_Y1 && y < m_Y2;
    }
    bool Contains(const CGUIRect& other) const
    {
        return m_Valid && other.m_Valid && other.m_X1 >= m_X1 && other.m_Y1 >= m_Y1 &&
               other.m_X2 <= m_X2 && other.m_Y2 <= m_Y2;
    }
    bool Overlaps(const CGUIRect& other) const
    {
        return m_Valid && other.m_Valid && other.m_X1 < m_X2 && m_X1 < other.m_X2 &&
               other.m_Y1 < m_Y2 && m_Y1 < other.m_Y2;
    }

    // The smallest rectangle holding both; an invalid operand is ignored.
    CGUIRect Union(const CGUIRect& other) const
    {
        if (!other.m_Valid)
            return *this;
        if (!m_Valid)
            return other;
        return CGUIRect(std::min(m_X1, other.m_X1), std::min(m_Y1, other.m_Y1),
                        std::max(m_X2, other.m_X2), std::max(m_Y2, other.m_Y2));
    }
    // The common part; invalid when they do not overlap.
    CGUIRect Intersection(const CGUIRect& other) const
    {
        if (!Overlaps(other))
            return CGUIRect();
        return CGUIRect(std::max(m_X1, other.m_X1), std::max(m_Y1, other.m_Y1),
                        std::min(m_X2, other.m_X2), std::min(m_Y2, other.m_Y2));
    }

    bool operator==(const CGUIRect& other) const
    {
        if (!m_Valid || !other.m_Valid)
            return m_Valid == other.m_Valid;
        return m_X1 == other.m_X1 && m_Y1 == other.m_Y1 && m_X2 == other.m_X2 && m_Y2 == other.m_Y2;
    }

private:
    bool m_Valid = false;
    eC_Value m_X1 = 0;
    eC_Value m_Y1 = 0;
    eC_Value m_X2 = 0;
    eC_Value m_Y2 = 0;
};
