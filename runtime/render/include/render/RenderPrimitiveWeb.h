// The render primitive of the web-server process: it draws nothing, it keeps the vertices and
// their transformed copies for the web draw commands.
#pragma once

#include <render/RenderPrimitive.h>

#include <vector>

namespace Rnd {

class RenderPrimitiveWeb : public RenderPrimitive
{
public:
    bool SetVertices(const Point* points, uint16_t count, int type) override;
    bool Reserve(uint16_t count) override;
    // Stores an arc record: type 7, the two corners and the angle pair.
    bool SetArc(const CGUIRect& rect, int16_t segments, bool pie, float lineWidth, float startAngle,
                float endAngle, float rotation) override;
    void SetTranslation(Point offset) override;
    void SetRotation(const float matrix[4]) override;
    void SetTransform(const float matrix[4], Point offset) override;
    void SetAntialiasing(bool) override {}
    void SetNativeLines(bool) override {}
    bool GetNativeLines() const override { return false; }
    void SetLineWidth(float) override {}
    void GetType(int& type) const override { type = m_Type; }
    bool GetTransformedVertices(const Point*& points) const override;
    uint16_t GetVertexCount() const override;
    bool IsFilled() const override;
    void Draw() override {}
    bool GetVertexBuffer(Point*& points) override;
    void Commit() override;
    // 0 to 6; anything else throws std::invalid_argument("type").
    void SetType(int type) override;

private:
    int m_Type = 0;
    Point m_Translation;
    float m_Matrix[4] = {1, 0, 0, 1};
    std::vector<Point> m_Source;
    std::vector<Point> m_Transformed;
    bool m_Filled = false;
};

} // namespace Rnd
