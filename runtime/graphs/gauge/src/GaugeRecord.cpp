/*
 * Decodes a gauge's fixed-size binary record into its fields. Parse first copies the input into a
 * zero-filled buffer and then reads each field at its fixed offset, so it never fails: fields
 * beyond the end of a short input come out as zero.
 */
#include <gauge/Gauge.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Controls {

namespace {

// Bytes past the record's size are ignored. The readers do not check their offsets, which must
// stay within GaugeRecord::Size.
class Bytes
{
public:
    explicit Bytes(std::span<const uint8_t> bytes)
    {
        std::copy_n(bytes.begin(), std::min(bytes.size(), m_Bytes.size()), m_Bytes.begin());
    }
    uint8_t U8(size_t at) const { return m_Bytes[at]; }
    uint16_t U16(size_t at) const
    {
        // The low byte comes first whatever the host's byte order: 0x34, 0x12 gives 0x1234.
        return static_cast<uint16_t>(m_Bytes[at] | (m_Bytes[at + 1] << 8));
    }
    uint32_t U32(size_t at) const
    {
        // Widened before shifting, as a top byte of 0x80 or more would not fit a signed int.
        return uint32_t{m_Bytes[at]} | (uint32_t{m_Bytes[at + 1]} << 8) |
               (uint32_t{m_Bytes[at + 2]} << 16) | (uint32_t{m_Bytes[at + 3]} << 24);
    }
    float F32(size_t at) const { return std::bit_cast<float>(U32(at)); }
    template <size_t N> std::array<uint8_t, N> Block(size_t at) const
    {
        std::array<uint8_t, N> out{};
        std::memcpy(out.data(), m_Bytes.data() + at, N);
        return out;
    }

private:
    std::array<uint8_t, GaugeRecord::Size> m_Bytes{};
};

} // namespace

GaugeRecord GaugeRecord::Parse(std::span<const uint8_t> bytes)
{
    const Bytes b(bytes);
    GaugeRecord r;
    r.tag = b.U32(0);
    r.limitFlags = b.U8(4);
    r.formatEntry = b.U16(6);
    // The limits stay raw 32-bit patterns, unlike the angles, which are read as floats.
    r.minimum = b.U32(8);
    r.maximum = b.U32(12);
    r.startAngle = b.F32(16);
    r.sweepAngle = b.F32(20);
    r.direction = b.U8(24);
    // Flags are set by exactly 1; any other value counts as off.
    r.scaleArcShown = b.U8(28) == 1;
    r.scaleArcWidth = b.U8(29);
    r.scaleArcColour = b.U32(32);
    r.rangeWidth = b.U8(36);
    r.rangesOutside = b.U8(37) == 1;
    for (size_t i = 0; i < 3; ++i) {
        r.rangeShown[i] = b.U8(40 + i) == 1;
        r.rangeColours[i] = b.U32(44 + 4 * i);
    }
    r.labelStep = b.F32(56);
    r.labelFormat = b.Block<24>(60);
    r.labelsShown = b.U8(84) == 1;
    r.labelsOutside = b.U8(85) == 1;
    // The byte is signed: 0xFB means -5.
    r.labelDistance = static_cast<int8_t>(b.U8(86));
    for (size_t i = 0; i < 3; ++i) {
        // Three entries of 12 bytes, at 88, 100 and 112; the fourth byte of each is skipped.
        const size_t at = 88 + 12 * i;
        r.ticks[i] = {b.U8(at) == 1, b.U8(at + 1), b.U8(at + 2), b.U32(at + 4), b.F32(at + 8)};
    }
    r.ticksOutside = b.U8(124) == 1;
    r.valueTextShown = b.U8(128) == 1;
    r.valueTextPosition = b.U8(129);
    r.valueTextLabel = b.U8(130);
    r.valueTextFormat = b.Block<24>(132);
    r.hub = {b.U16(156), b.U32(160)};
    r.needle = {b.U8(164), b.U8(165), static_cast<int8_t>(b.U8(166)), b.U32(168)};
    r.frameColour = b.U32(172);
    r.image = b.Block<28>(172);
    return r;
}

} // namespace Controls
