/*
 * Turns lines of a given width into triangles. WidenLines makes separate rectangles, WidenRadial a
 * band around a centre, and WidenStrip a joined outline that is open for type 3 and closed for
 * type 2. Callers size the output with WidenedCapacity for types 1 to 3, or twice the point count
 * for WidenRadial, because nothing checks the bounds while writing. The output count is set only
 * when WidenDone is returned.
 */
#include <render/ThickLines.h>

#include <cfloat>
#include <cmath>
#include <optional>

namespace Rnd {
namespace {

// A turn sharper than 175 degrees gets a square cap instead of a mitre.
const float kHairpinCos = static_cast<float>(std::cos(5.0 * 3.14159265358979323846 / 180.0));

Point Perpendicular(Point v)
{
    return {v.y, -v.x};
}

// A piece of line with its two edges: p is the start, d the full step to the end, n its unit
// direction and o the half-width offset. L and R are the edge points at the start, so L + d and R
// + d are those at the end.
struct Segment
{
    Point p, d, n, o, L, R;
};

// Gives nothing for two equal points, which have no direction; callers skip such steps.
std::optional<Segment> MakeSegment(Point from, Point to, float hw)
{
    Segment s;
    s.p = from;
    s.d = to - from;
    if (s.d.x == 0 && s.d.y == 0)
        return std::nullopt;
    s.n = Normalise(s.d);
    s.o = Perpendicular(s.n) * hw;
    s.L = s.p + s.o;
    s.R = s.p - s.o;
    return s;
}

// The parameter along the first line p1 + t d1 where it meets p2 + s d2; none when parallel.
std::optional<double> IntersectLines(Point p1, Point d1, Point p2, Point d2)
{
    // The cross product of the directions, zero when they are parallel. For (0, 0) + t (2, 0) and
    // (1, -1) + s (0, 1) it is 2, and t = 1 / 2 gives the point (1, 0).
    const double c = double{d1.x} * d2.y - double{d1.y} * d2.x;
    if (std::fabs(c) < DBL_MIN)
        return std::nullopt;
    return (double{d2.x} * (double{p1.y} - p2.y) - double{d2.y} * (double{p1.x} - p2.x)) / c;
}

Point At(Point p, Point d, double t)
{
    return {static_cast<float>(p.x + d.x * t), static_cast<float>(p.y + d.y * t)};
}

class StripWriter
{
public:
    StripWriter(Point* out, float hw) : m_Out(out), m_Hw(hw) {}

    void Put(Point p) { m_Out[m_Count++] = p; }
    size_t Count() const { return m_Count; }
    Point Written(size_t i) const { return m_Out[i]; }

    // Joins segment a into segment b (b.p is the shared vertex).
    void Join(const Segment& a, const Segment& b)
    {
        // Finds where b's centre line meets a's left edge. The sign of t tells the side of the
        // turn: negative means b leaves to the right.
        const auto t = IntersectLines(b.p, b.d, a.L, a.d);
        if (!t) {
            if (Dot(a.d, b.d) > 0) {
                Put(b.R), Put(b.L), Put(b.L), Put(b.R);
            } else {
                Put(b.L), Put(b.R);
            }
            return;
        }
        // Compares the way back along a with b: -1 is straight on, 0 a right angle, 1 a full
        // reversal. Near 1 a mitre would shoot far out, to about 23 half widths at the limit.
        const float k = Dot(a.n * -1.0f, b.n);
        if (k <= kHairpinCos) {
            const auto s = IntersectLines(a.L, a.d, b.L, b.d);
            // The left edges meet in m, and the right corner is m mirrored through the shared
            // vertex. With half width 1, going (0, 0) to (10, 0) to (10, 10) gives (11, -1) and
            // (9, 1).
            const Point m = s ? At(a.L, a.d, *s) : b.L;
            Put(m);
            Put(b.p * 2.0f - m);
            return;
        }
        // Hairpin: a square cap half a width beyond the turn.
        const Point w = Normalise(b.n - a.n);
        const Point c = b.p - w * m_Hw;
        const Point q = Perpendicular(w);
        const auto cap = [&](Point p, Point d) {
            const auto u = IntersectLines(c, q, p, d);
            return u ? At(c, q, *u) : c;
        };
        if (*t < 0) {
            // On a right turn the right edges are the inner ones. A crossing at or before a's
            // start means the segment is too short to hold it, so plain edge points are used.
            const auto s = IntersectLines(a.R, a.d, b.R, b.d);
            if (!s || *s <= 0) {
                Put(b.R), Put(b.L), Put(b.L), Put(b.R);
                return;
            }
            const Point x = At(a.R, a.d, *s);
            // The inner crossing is written twice, once against each outer cap corner, and stays
            // in the strip's right-hand places.
            Put(cap(a.L, a.d)), Put(x), Put(cap(b.L, b.d)), Put(x);
        } else {
            // The mirror case: the left edges are the inner ones, so their crossing comes first in
            // each pair.
            const auto s = IntersectLines(a.L, a.d, b.L, b.d);
            if (!s || *s <= 0) {
                Put(b.R), Put(b.L), Put(b.L), Put(b.R);
                return;
            }
            const Point y = At(a.L, a.d, *s);
            Put(y), Put(cap(a.R, a.d)), Put(y), Put(cap(b.R, b.d));
        }
    }

private:
    Point* m_Out;
    float m_Hw;
    size_t m_Count = 0;
};

} // namespace

// Upper bounds, not exact counts. A join writes at most 4 points; a closed outline of 3 points has
// 3 joins and repeats its first 2 points, so it needs up to 14.
size_t WidenedCapacity(int type, size_t count)
{
    switch (type) {
    case 1:
        return count * 6;
    case 2:
        return count * 4 + 2;
    case 3:
        return count * 4;
    default:
        return 0;
    }
}

int WidenLines(const Point* points, size_t count, float width, Point* out, size_t& outCount)
{
    if (count < 2)
        return WidenTooFewPoints;
    const float hw = width / 2;
    size_t n = 0;
    // Takes points in pairs and leaves out an odd last one. From (0, 0) to (10, 0) with width 2
    // the corners are (0, 1), (0, -1), (10, -1) and (10, 1), written as two triangles.
    for (size_t i = 0; i + 1 < count; i += 2) {
        const Point a = points[i], b = points[i + 1];
        const Point o = Perpendicular(Normalise(b - a)) * hw;
        out[n++] = a - o;
        out[n++] = a + o;
        out[n++] = b + o;
        out[n++] = a - o;
        out[n++] = b + o;
        out[n++] = b - o;
    }
    outCount = n;
    return WidenDone;
}

int WidenRadial(const Point* points, Point centre, size_t count, float width, Point* out,
                size_t& outCount)
{
    if (count < 2)
        return WidenTooFewPoints;
    const float hw = width / 2;
    Point s{};
    for (size_t i = 0; i < count; ++i) {
        const Point away = points[i] - centre;
        if (away.x != 0 || away.y != 0)
            s = Normalise(away) * hw;
        out[2 * i] = points[i] + s;
        out[2 * i + 1] = points[i] - s;
    }
    outCount = 2 * count;
    return WidenDone;
}

int WidenStrip(const Point* points, size_t count, int type, float width, Point* out,
               size_t& outCount)
{
    if (type != 2 && type != 3)
        return WidenBadType;
    if (count < 2)
        return WidenTooFewPoints;
    const float hw = width / 2;
    StripWriter w(out, hw);
    if (type == 3) {
        std::optional<Segment> current;
        size_t k = 1;
        for (; k < count && !current; ++k)
            current = MakeSegment(points[0], points[k], hw);
        if (!current)
            return WidenAllPointsEqual;
        // The loop steps once more after finding the segment. For A, A, B it leaves k at 3, and
        // index 2 is where the next segment starts.
        --k; // the segment ends at point k
        w.Put(current->L);
        w.Put(current->R);
        for (size_t i = k; i + 1 < count; ++i) {
            const auto next = MakeSegment(points[i], points[i + 1], hw);
            if (!next)
                continue;
            w.Join(*current, *next);
            // Skipped repeats leave current as it is, so the next real segment still joins it at
            // the same place.
            current = next;
        }
        w.Put(current->L + current->d);
        w.Put(current->R + current->d);
        outCount = w.Count();
        return WidenDone;
    }
    const size_t last = count - 1;
    std::optional<Segment> closing;
    size_t start = 0;
    // Looks for the first point that differs from the last. For A, B, C, A the closing segment
    // runs from the last A to B and start is 1, so a repeated end point adds no zero-length side.
    for (size_t c = 0; c < last && !closing; ++c) {
        closing = MakeSegment(points[last], points[c], hw);
        start = c;
    }
    if (!closing)
        return WidenAllPointsEqual;
    std::optional<Segment> current;
    size_t c = start;
    for (; c < last && !current; ++c)
        current = MakeSegment(points[c], points[c + 1], hw);
    if (!current) {
        w.Put(closing->L);
        w.Put(closing->R);
        w.Put(closing->L + closing->d);
        w.Put(closing->R + closing->d);
        outCount = w.Count();
        return WidenDone;
    }
    // c is one past the first non-degenerate segment's start.
    w.Join(*closing, *current);
    for (size_t i = c; i < last; ++i) {
        const auto next = MakeSegment(points[i], points[i + 1], hw);
        if (!next)
            continue;
        w.Join(*current, *next);
        current = next;
    }
    // Runs between the same points as closing, this time to make the corner at the last point.
    const auto back = MakeSegment(points[last], points[start], hw);
    if (back)
        w.Join(*current, *back);
    // The strip began with the corner at start, so repeating its first two points closes the
    // outline.
    const Point first = w.Written(0), second = w.Written(1);
    w.Put(first);
    w.Put(second);
    outCount = w.Count();
    return WidenDone;
}

} // namespace Rnd
