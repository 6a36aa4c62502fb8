// Wide lines as triangles: separate lines as separate triangles, strips and loops as one triangle
// strip with mitred joins (a square cap at hairpin turns), arc outlines widened towards their
// centre. Pure geometry: the caller sizes `out` (6 points per input point for separate lines,
// 4 per point + 2 for a loop, 4 per point for a strip, 2 per point radially).
#pragma once

#include <render/Geometry.h>

#include <cstddef>

namespace Rnd {

enum WidenResult : int
{
    WidenDone = 0,
    WidenAllPointsEqual = 1,
    WidenTooFewPoints = 2,
    WidenBadType = 4,
};

// The points needed in `out` for `count` input points of the line type (1 separate lines,
// 2 loop, 3 strip); 0 for any other type.
size_t WidenedCapacity(int type, size_t count);

// outCount is written only with WidenDone.
int WidenLines(const Point* points, size_t count, float width, Point* out, size_t& outCount);
int WidenRadial(const Point* points, Point centre, size_t count, float width, Point* out,
                size_t& outCount);
int WidenStrip(const Point* points, size_t count, int type, float width, Point* out,
               size_t& outCount);

} // namespace Rnd
