// One drawable shape kept between frames: 2D vertices with a primitive type (the OpenGL mode
// numbers: 0 points, 1 separate lines, 2 line loop, 3 line strip, 4 triangles, 5 triangle
// strip, 6 triangle fan; 7 the arc record of the web primitive), a line width, antialiasing and
// a 2D affine transform. A primitive carries no colour: the caller's current colour applies.
#pragma once

#include <render/Geometry.h>

#include <kit/GUIRect.h>

#include <cstdint>

namespace Rnd {

// The segment count that lets SetArc choose one from the radii.
constexpr int16_t kAutomaticSegments = 0x7FFF;

class RenderPrimitive
{
public:
    virtual ~RenderPrimitive() = default;

    // Replaces the vertices and the type; false when the storage cannot be had (the previous
    // vertices stay).
    virtual bool SetVertices(const Point* points, uint16_t count, int type) = 0;
    // Room for exactly `count` vertices (their values are undefined until written).
    virtual bool Reserve(uint16_t count) = 0;
    // An ellipse, arc (start to end degrees, counter-clockwise on the screen) or, with `pie`, a
    // filled sector in the rectangle; `rotation` turns it by degrees. False when no vertex
    // results or the storage cannot be had.
    virtual bool SetArc(const CGUIRect& rect, int16_t segments, bool pie, float lineWidth,
                        float startAngle, float endAngle, float rotation) = 0;
    virtual void SetTranslation(Point offset) = 0;
    // The 2x2 matrix a, b, c, d row by row.
    virtual void SetRotation(const float matrix[4]) = 0;
    virtual void SetTransform(const float matrix[4], Point offset) = 0;
    virtual void SetAntialiasing(bool on) = 0;
    // Lines drawn with the driver's line width instead of being widened into triangles.
    virtual void SetNativeLines(bool on) = 0;
    virtual bool GetNativeLines() const = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void GetType(int& type) const = 0;
    virtual bool GetTransformedVertices(const Point*& points) const = 0;
    virtual uint16_t GetVertexCount() const = 0;
    virtual bool IsFilled() const = 0;
    virtual void Draw() = 0;
    virtual bool GetVertexBuffer(Point*& points) = 0;
    // The vertices have changed: derived data is brought up to date.
    virtual void Commit() = 0;
    virtual void SetType(int type) = 0;
};

// Fills `target` with a rounded rectangle: a fan around the centre of the rectangle inset by
// half the line width, through four quarter arcs at the corners, closed by a copy of its first
// rim vertex (type 2 as built; type 6 fills it). False when the inset rectangle is narrower or
// lower than 2 pixels.
bool BuildRoundedRectangle(const CGUIRect& rect, float lineWidth, float radiusX, float radiusY,
                           RenderPrimitive& target);

} // namespace Rnd
