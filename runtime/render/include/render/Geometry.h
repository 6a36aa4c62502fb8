// Points of the renderer: two reals in screen pixels, origin at the top left, y growing down.
#pragma once

#include <cmath>

namespace Rnd {

struct Point
{
    float x = 0;
    float y = 0;
};

inline Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Point operator*(Point a, float s)
{
    return {a.x * s, a.y * s};
}
inline float Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Length(Point a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}
// The unit vector of a; (0, 0) for a zero vector.
inline Point Normalise(Point a)
{
    const float length = Length(a);
    return length > 0 ? Point{a.x / length, a.y / length} : Point{};
}

} // namespace Rnd
