// The web draw commands: one small record per drawing call, written into the frame's draw packet.
// All integers little-endian; every command starts and ends on a multiple of 4 bytes. Values
// that do not fit the wire's 16 bits are clamped, never wrapped.
#pragma once

#include <render/Geometry.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace WebInterface {

// floor(v + 0.5), clamped to the signed 16-bit range (NaN gives 0).
int16_t Pixel16(float v);
// The value clamped to the signed 16-bit range.
int16_t Clamp16(int64_t v);

// A rectangle given by two corners as the wire carries it: x = r(x1), y = r(y1), width =
// r(x2) - x, height = r(y2) - y.
struct WireRect
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};
WireRect RectOfCorners(float x1, float y1, float x2, float y2);

// The longest prefix of at most 65535 bytes that does not end inside a UTF-8 sequence.
std::string CutText(const std::string& text);

class DrawCommand
{
public:
    virtual ~DrawCommand() = default;
    // Writes the command at offset (a multiple of 4) and returns the offset behind it.
    virtual size_t Serialize(uint8_t* buffer, size_t offset) const;
    virtual uint32_t GetType() const = 0;
    virtual size_t GetSize() const { return 4; }
    // False for the commands that replace a directly preceding one of the same type.
    virtual bool IsCumulative() const { return true; }
};

class RectangleCommand final : public DrawCommand
{
public:
    RectangleCommand(WireRect rect, int16_t lineWidth, bool filled, int16_t radiusX,
                     int16_t radiusY);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 0; }
    size_t GetSize() const override { return 20; }

private:
    WireRect m_Rect;
    int16_t m_LineWidth;
    bool m_Filled;
    int16_t m_RadiusX;
    int16_t m_RadiusY;
};

class EllipseCommand final : public DrawCommand
{
public:
    EllipseCommand(WireRect bounds, int16_t lineWidth, bool filled, int16_t startAngle,
                   int16_t endAngle);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 1; }
    size_t GetSize() const override { return 20; }

private:
    WireRect m_Bounds;
    int16_t m_LineWidth;
    bool m_Filled;
    int16_t m_Start;
    int16_t m_End;
};

// Text at a point; the point is cut toward zero by the producer.
class TextCommand final : public DrawCommand
{
public:
    TextCommand(int16_t x, int16_t y, const std::string& text);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 2; }
    size_t GetSize() const override;

private:
    int16_t m_X;
    int16_t m_Y;
    std::string m_Text;
};

class ImageCommand final : public DrawCommand
{
public:
    ImageCommand(WireRect target, uint32_t imageId, WireRect source);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 3; }
    size_t GetSize() const override { return 24; }

private:
    WireRect m_Target;
    uint32_t m_ImageId;
    WireRect m_Source;
};

class ClipCommand final : public DrawCommand
{
public:
    explicit ClipCommand(WireRect rect) : m_Rect(rect) {}
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 4; }
    size_t GetSize() const override { return 12; }
    bool IsCumulative() const override { return false; }

private:
    WireRect m_Rect;
};

class LineCommand final : public DrawCommand
{
public:
    LineCommand(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t lineWidth, uint16_t flags);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 5; }
    size_t GetSize() const override { return 16; }

private:
    std::array<int16_t, 5> m_Values;
    uint16_t m_Flags;
};

// Kind 0 open polyline (type 6), 1 closed outline (9), 2 filled (10), 3 styled (11, with its
// style value behind the points).
class PolygonCommand final : public DrawCommand
{
public:
    static constexpr size_t MaxPoints = 65535;

    // count is at most MaxPoints; Split makes longer ones.
    PolygonCommand(int32_t kind, int16_t lineWidth, const Rnd::Point* points, size_t count,
                   uint32_t style = 0);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    // -1 for an unknown kind (logged).
    uint32_t GetType() const override;
    size_t GetSize() const override;

    // The commands that draw the points: one, or for more than MaxPoints, outlines (kinds 0 and
    // 1) as open polylines that share their end points so that no edge is lost, and areas
    // (kinds 2 and 3) with their first MaxPoints points.
    static std::vector<std::unique_ptr<DrawCommand>> Split(int32_t kind, int16_t lineWidth,
                                                           const Rnd::Point* points, size_t count,
                                                           uint32_t style = 0);

private:
    int32_t m_Kind;
    int16_t m_LineWidth;
    std::vector<Rnd::Point> m_Points;
    uint32_t m_Style;
};

class FontCommand final : public DrawCommand
{
public:
    FontCommand(int32_t fontId, int16_t height) : m_FontId(fontId), m_Height(height) {}
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 7; }
    size_t GetSize() const override { return 12; }

private:
    int32_t m_FontId;
    int16_t m_Height;
};

class ColorCommand final : public DrawCommand
{
public:
    ColorCommand(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : m_Bgra{blue, green, red, alpha}
    {}
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 8; }
    size_t GetSize() const override { return 8; }
    bool IsCumulative() const override { return false; }

private:
    std::array<uint8_t, 4> m_Bgra;
};

class FrameStyleCommand final : public DrawCommand
{
public:
    FrameStyleCommand(std::array<uint8_t, 3> bytes, std::array<uint32_t, 6> values)
        : m_Bytes(bytes), m_Values(values)
    {}
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 14; }
    size_t GetSize() const override { return 32; }

private:
    std::array<uint8_t, 3> m_Bytes;
    std::array<uint32_t, 6> m_Values;
};

class FrameCommand final : public DrawCommand
{
public:
    // state: the producer's frame state (0 and 1 are sent as 1 and 2, others as 0).
    FrameCommand(WireRect rect, int32_t state) : m_Rect(rect), m_State(state) {}
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 15; }
    size_t GetSize() const override { return 16; }

private:
    WireRect m_Rect;
    int32_t m_State;
};

class TextBoxCommand final : public DrawCommand
{
public:
    // angle in degrees: 0, 90, 180 and 270 are sent as 0 to 3, any other as 0.
    TextBoxCommand(WireRect rect, uint8_t layout1, uint8_t layout2, int32_t angle, uint8_t flag,
                   const std::string& text);
    size_t Serialize(uint8_t* buffer, size_t offset) const override;
    uint32_t GetType() const override { return 16; }
    size_t GetSize() const override;

private:
    WireRect m_Rect;
    uint8_t m_Layout1;
    uint8_t m_Layout2;
    uint8_t m_Rotation;
    uint8_t m_Flag;
    std::string m_Text;
};

} // namespace WebInterface
