/*
 * Encodes drawing operations as binary records, each beginning with its 32-bit type. Constructors
 * store the values and Serialize writes them at buffer + offset, returning the offset just past
 * the record, which has to equal offset + GetSize(). The buffer belongs to the caller and must
 * have that much room, as nothing here checks it. Helpers round and clamp coordinates, cut long
 * texts and split long polylines beforehand, so that Serialize only has to copy.
 */
#include <hws/DrawCommands.h>

#include <hws/WebMessage.h>

#include <services/LogSetup.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace WebInterface {
namespace {

size_t Padded(size_t size)
{
    // Adding 3 and clearing the two low bits rounds up to a multiple of four: 11 becomes 12, while
    // 12 stays 12.
    return (size + 3) & ~static_cast<size_t>(3);
}

void PutS16(uint8_t* at, int16_t v)
{
    // Negative values travel as two's complement: -1 is written as 0xFFFF.
    PutU16(at, static_cast<uint16_t>(v));
}

void PutRect(uint8_t* at, const WireRect& r)
{
    PutS16(at, r.x);
    PutS16(at + 2, r.y);
    PutS16(at + 4, r.width);
    PutS16(at + 6, r.height);
}

// Writes the 16-bit length and the bytes of a text at `at`; zero-fills up to `end`.
size_t PutText(uint8_t* buffer, size_t at, const std::string& text, size_t end)
{
    // The length counts the text alone, not the padding. It fits 16 bits because the commands pass
    // their text through CutText first.
    PutU16(buffer + at, static_cast<uint16_t>(text.size()));
    std::memcpy(buffer + at + 2, text.data(), text.size());
    const size_t written = at + 2 + text.size();
    // `end` must not lie before the end of the text, or the unsigned difference would wrap to a
    // huge count.
    std::memset(buffer + written, 0, end - written);
    return end;
}

} // namespace

int16_t Clamp16(int64_t v)
{
    // Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
    if (v < std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    if (v > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(v);
}

int16_t Pixel16(float v)
{
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2. NaN and out-of-range values are dealt
    // with before the cast, because converting them to an integer is undefined.
    const double r = std::floor(static_cast<double>(v) + 0.5);
    if (std::isnan(r))
        return 0;
    if (r < -32768.0)
        return -32768;
    if (r > 32767.0)
        return 32767;
    return static_cast<int16_t>(r);
}

WireRect RectOfCorners(float x1, float y1, float x2, float y2)
{
    const int16_t x = Pixel16(x1), y = Pixel16(y1);
    // The size is the difference of the rounded corners, so the far edge lands on its own pixel:
    // x1 = 0.5 and x2 = 2.4 round to 1 and 2, giving width 1, whereas 1.9 would round to 2.
    // Swapped corners give a negative size. The subtraction is done in 64 bits and clamped, since
    // -32768 to 32767 spans 65535.
    return {x, y, Clamp16(int64_t{Pixel16(x2)} - x), Clamp16(int64_t{Pixel16(y2)} - y)};
}

std::string CutText(const std::string& text)
{
    constexpr size_t Max = 65535;
    if (text.size() <= Max)
        return text;
    // text[end] is the first byte to be dropped. If a two-byte character occupies bytes 65534 and
    // 65535, the loop steps back to 65534 and the whole character goes.
    size_t end = Max;
    // Back over continuation bytes: the cut then falls before the lead byte of a sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

size_t DrawCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    // Writes the type word that starts each record; the fields of the derived commands follow at
    // offset + 4.
    PutU32(buffer + offset, GetType());
    return offset + 4;
}

RectangleCommand::RectangleCommand(WireRect rect, int16_t lineWidth, bool filled, int16_t radiusX,
                                   int16_t radiusY)
    : m_Rect(rect), m_LineWidth(lineWidth), m_Filled(filled), m_RadiusX(radiusX), m_RadiusY(radiusY)
{}

size_t RectangleCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    // The base call returns offset + 4, so taking 4 off leads back to the start of the record. The
    // positions below therefore count the type word.
    uint8_t* at = buffer + DrawCommand::Serialize(buffer, offset) - 4;
    PutRect(at + 4, m_Rect);
    PutS16(at + 12, m_LineWidth);
    at[14] = m_Filled ? 1 : 0;
    // The filler byte keeps the next 16-bit field at an even position.
    at[15] = 0;
    PutS16(at + 16, m_RadiusX);
    PutS16(at + 18, m_RadiusY);
    return offset + GetSize();
}

EllipseCommand::EllipseCommand(WireRect bounds, int16_t lineWidth, bool filled, int16_t startAngle,
                               int16_t endAngle)
    : m_Bounds(bounds), m_LineWidth(lineWidth), m_Filled(filled), m_Start(startAngle),
      m_End(endAngle)
{}

size_t EllipseCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    uint8_t* at = buffer + offset;
    DrawCommand::Serialize(buffer, offset);
    PutRect(at + 4, m_Bounds);
    PutS16(at + 12, m_LineWidth);
    at[14] = m_Filled ? 1 : 0;
    at[15] = 0;
    PutS16(at + 16, m_Start);
    PutS16(at + 18, m_End);
    return offset + GetSize();
}

TextCommand::TextCommand(int16_t x, int16_t y, const std::string& text)
    : m_X(x), m_Y(y), m_Text(CutText(text))
{}

size_t TextCommand::GetSize() const
{
    // The 10 bytes are type 4, x 2, y 2 and text length 2. "abc" needs 13 and is padded to 16.
    return Padded(10 + m_Text.size());
}

size_t TextCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    PutS16(buffer + offset + 4, m_X);
    PutS16(buffer + offset + 6, m_Y);
    return PutText(buffer, offset + 8, m_Text, offset + GetSize());
}

// The record holds the target at bytes 4 to 11, the image id at 12 to 15 and the source rectangle
// at 16 to 23.
ImageCommand::ImageCommand(WireRect target, uint32_t imageId, WireRect source)
    : m_Target(target), m_ImageId(imageId), m_Source(source)
{}

size_t ImageCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    PutRect(buffer + offset + 4, m_Target);
    PutU32(buffer + offset + 12, m_ImageId);
    PutRect(buffer + offset + 16, m_Source);
    return offset + GetSize();
}

size_t ClipCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    PutRect(buffer + offset + 4, m_Rect);
    return offset + GetSize();
}

LineCommand::LineCommand(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t lineWidth,
                         uint16_t flags)
    : m_Values{x1, y1, x2, y2, lineWidth}, m_Flags(flags)
{}

size_t LineCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    // The values take positions 4, 6, 8, 10 and 12, which puts the flags at 14.
    for (size_t i = 0; i < m_Values.size(); ++i)
        PutS16(buffer + offset + 4 + 2 * i, m_Values[i]);
    PutU16(buffer + offset + 14, m_Flags);
    return offset + GetSize();
}

// Copies the points, so the caller's array may go away afterwards. Points beyond MaxPoints are
// dropped; Split keeps them for kinds 0 and 1.
PolygonCommand::PolygonCommand(int32_t kind, int16_t lineWidth, const Rnd::Point* points,
                               size_t count, uint32_t style)
    : m_Kind(kind), m_LineWidth(lineWidth), m_Points(points, points + std::min(count, MaxPoints)),
      m_Style(style)
{
    if (GetType() == static_cast<uint32_t>(-1))
        HALYARD_LOG(kc::Logger::Log::Error, "WebVisu") << "Unknown polyline object type!\n";
}

uint32_t PolygonCommand::GetType() const
{
    // The type depends on m_Kind, so Append in the command list compares these numbers and not the
    // class.
    switch (m_Kind) {
    case 0:
        return 6;
    case 1:
        return 9;
    case 2:
        return 10;
    case 3:
        return 11;
    default:
        return static_cast<uint32_t>(-1);
    }
}

size_t PolygonCommand::GetSize() const
{
    // Each point takes 8 bytes, and kind 3 adds a style word at the end: three points give 36
    // bytes for kind 3 and 32 for the others. Serialize tests the same kind, so the two must
    // change together.
    return 8 + 8 * m_Points.size() + (m_Kind == 3 ? 4 : 0);
}

size_t PolygonCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    PutS16(buffer + offset + 4, m_LineWidth);
    PutU16(buffer + offset + 6, static_cast<uint16_t>(m_Points.size()));
    uint8_t* at = buffer + offset + 8;
    for (const Rnd::Point& p : m_Points) {
        uint32_t x = 0, y = 0;
        // The coordinates are sent as their unchanged 32-bit patterns, without rounding to pixels.
        // memcpy reads them as integers without breaking the aliasing rules.
        std::memcpy(&x, &p.x, 4);
        std::memcpy(&y, &p.y, 4);
        PutU32(at, x);
        PutU32(at + 4, y);
        at += 8;
    }
    if (m_Kind == 3)
        PutU32(at, m_Style);
    return offset + GetSize();
}

std::vector<std::unique_ptr<DrawCommand>> PolygonCommand::Split(int32_t kind, int16_t lineWidth,
                                                                const Rnd::Point* points,
                                                                size_t count, uint32_t style)
{
    std::vector<std::unique_ptr<DrawCommand>> commands;
    // Kinds other than 0 and 1 come back as a single command, which the constructor limits to
    // MaxPoints.
    if (count <= MaxPoints || (kind != 0 && kind != 1)) {
        commands.push_back(std::make_unique<PolygonCommand>(kind, lineWidth, points, count, style));
        return commands;
    }
    // Consecutive pieces share their boundary point; a closed outline gets its closing edge as a
    // last piece of two points.
    for (size_t first = 0; first + 1 < count; first += MaxPoints - 1) {
        const size_t n = std::min(MaxPoints, count - first);
        // The pieces of a closed outline are sent as kind 0 too, so that none of them is closed on
        // itself.
        commands.push_back(std::make_unique<PolygonCommand>(0, lineWidth, points + first, n));
    }
    if (kind == 1) {
        const Rnd::Point closing[2] = {points[count - 1], points[0]};
        commands.push_back(std::make_unique<PolygonCommand>(0, lineWidth, closing, 2));
    }
    return commands;
}

size_t FontCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    PutU32(buffer + offset + 4, static_cast<uint32_t>(m_FontId));
    PutS16(buffer + offset + 8, m_Height);
    // Fills the record up to a multiple of four, which BuildPacket demands.
    PutU16(buffer + offset + 10, 0);
    return offset + GetSize();
}

size_t ColorCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    // Copied byte by byte in array order, so no integer byte order is involved.
    std::memcpy(buffer + offset + 4, m_Bgra.data(), 4);
    return offset + GetSize();
}

size_t FrameStyleCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    std::memcpy(buffer + offset + 4, m_Bytes.data(), 3);
    // The fourth byte completes the word, so the 32-bit values start at position 8.
    buffer[offset + 7] = 0;
    for (size_t i = 0; i < m_Values.size(); ++i)
        PutU32(buffer + offset + 8 + 4 * i, m_Values[i]);
    return offset + GetSize();
}

size_t FrameCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    PutRect(buffer + offset + 4, m_Rect);
    // The wire numbering differs from m_State: 0 is sent as 1, 1 as 2 and any other state as 0.
    buffer[offset + 12] = m_State == 0 ? 1 : m_State == 1 ? 2 : 0;
    std::memset(buffer + offset + 13, 0, 3);
    return offset + GetSize();
}

// The angle is stored as a count of quarter turns: 270 becomes 3. Only exactly 90, 180 and 270 are
// recognized; 45, -90 or 450 give 0.
TextBoxCommand::TextBoxCommand(WireRect rect, uint8_t layout1, uint8_t layout2, int32_t angle,
                               uint8_t flag, const std::string& text)
    : m_Rect(rect), m_Layout1(layout1), m_Layout2(layout2), m_Rotation(angle == 90    ? 1
                                                                       : angle == 180 ? 2
                                                                       : angle == 270 ? 3
                                                                                      : 0),
      m_Flag(flag), m_Text(CutText(text))
{}

size_t TextBoxCommand::GetSize() const
{
    // The 18 bytes are type 4, rectangle 8, four single bytes and text length 2. Five bytes of
    // text make 23, padded to 24.
    return Padded(18 + m_Text.size());
}

size_t TextBoxCommand::Serialize(uint8_t* buffer, size_t offset) const
{
    DrawCommand::Serialize(buffer, offset);
    uint8_t* at = buffer + offset;
    PutRect(at + 4, m_Rect);
    at[12] = m_Layout1;
    at[13] = m_Layout2;
    at[14] = m_Rotation;
    at[15] = m_Flag;
    return PutText(buffer, offset + 16, m_Text, offset + GetSize());
}

} // namespace WebInterface
