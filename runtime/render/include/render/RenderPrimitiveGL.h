// The OpenGL render primitive: vertices in memory and in a buffer object, lines of 1.5 pixels
// and more widened into triangles before the upload, one draw call (plus an antialiasing
// outline). Without buffer objects the prepared vertices are drawn from memory.
#pragma once

#include <render/GLContextRegistry.h>
#include <render/RenderPrimitive.h>

#include <memory>
#include <vector>

namespace Rnd {

// The vertices of a primitive and what is prepared from them for drawing.
class StoragePrimitive
{
public:
    // Takes the buffer entry points of the current thread's context (none: memory only).
    StoragePrimitive();
    ~StoragePrimitive();
    StoragePrimitive(const StoragePrimitive&) = delete;
    StoragePrimitive& operator=(const StoragePrimitive&) = delete;

    // Exactly `count` vertices; false (old vertices kept) when they cannot be allocated.
    bool Resize(int32_t count);
    // Widens (lines of 1.5 pixels and more unless native) or copies the vertices from `first`
    // on and uploads them; count 0 afterwards means there is nothing to draw.
    void Prepare(bool nativeLines, bool radial, Point centre, int32_t first = 0);

    Point* vertices() { return m_Vertices.get(); }
    const Point* vertices() const { return m_Vertices.get(); }
    int32_t capacity = 0;
    int32_t count = 0;
    uint32_t sourceType = 0;
    uint32_t drawMode = 0;
    GLuint buffer = 0;
    float lineWidth = 0;
    bool antialias = false;
    bool hasTransform = false;
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The prepared vertices (kept for drawing without buffer objects, and for tests).
    std::vector<Point> prepared;
    BufferEntryPoints buffers;

private:
    std::unique_ptr<Point[]> m_Vertices;
};

class RenderPrimitiveGL : public RenderPrimitive
{
public:
    RenderPrimitiveGL();
    ~RenderPrimitiveGL() override;

    bool SetVertices(const Point* points, uint16_t count, int type) override;
    bool Reserve(uint16_t count) override;
    bool SetArc(const CGUIRect& rect, int16_t segments, bool pie, float lineWidth, float startAngle,
                float endAngle, float rotation) override;
    void SetTranslation(Point offset) override;
    void SetRotation(const float matrix[4]) override;
    void SetTransform(const float matrix[4], Point offset) override;
    void SetAntialiasing(bool on) override;
    void SetNativeLines(bool on) override { m_NativeLines = on; }
    bool GetNativeLines() const override { return m_NativeLines; }
    void SetLineWidth(float width) override;
    void GetType(int& type) const override;
    // Not available here: throws std::logic_error.
    bool GetTransformedVertices(const Point*& points) const override;
    uint16_t GetVertexCount() const override;
    bool IsFilled() const override;
    void Draw() override;
    bool GetVertexBuffer(Point*& points) override;
    void Commit() override;
    void SetType(int type) override;

    // Draw leaves out the first two vertices (the outline of a rounded rectangle's fan).
    void SetSkipFirstTwo(bool skip) { m_SkipFirstTwo = skip; }
    void SetPartialArc(bool partial) { m_PartialArc = partial; }
    bool IsPartialArc() const { return m_PartialArc; }
    Point GetArcCentre() const { return m_ArcCentre; }
    // Prepares for drawing without drawing (Draw does it when needed).
    void Prepare();
    const StoragePrimitive* Storage() const { return m_pStorage.get(); }

private:
    bool EnsureStorage();

    std::unique_ptr<StoragePrimitive> m_pStorage;
    bool m_NativeLines = false;
    bool m_PartialArc = false;
    bool m_SkipFirstTwo = false;
    Point m_ArcCentre;
    std::vector<uint32_t> m_OutlineIndices;
};

// The outline of a triangle strip of `count` vertices: the even indices ascending, then the odd
// ones descending.
void BuildStripOutline(size_t count, std::vector<uint32_t>& indices);

// The vertices of an ellipse, arc or sector (see RenderPrimitive::SetArc); empty when none. The
// centre, whether the arc is partial and the primitive type (2, 3 or 6) are reported.
struct ArcTessellation
{
    std::vector<Point> vertices;
    Point centre;
    bool partial = false;
    bool pie = false;
    int type = 2;
};
ArcTessellation TessellateArc(const CGUIRect& rect, int16_t segments, bool pie, float lineWidth,
                              float startAngle, float endAngle, float rotation);

} // namespace Rnd
