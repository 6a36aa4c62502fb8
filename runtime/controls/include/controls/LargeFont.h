// Project fonts above 120 pixels: the font description kept for their drawing, and where their
// files come from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class FontTable;

namespace Controls {

struct FontDescription
{
    static constexpr size_t MaxFaceLength = 31;
    static constexpr int32_t Normal = 400;
    static constexpr int32_t Bold = 800;

    int32_t height = 0; // negative: the character height in pixels
    int32_t weight = Normal;
    bool italic = false;
    std::string face;
    // Bit 0 centred, bit 1 right or other, bit 2 vertically centred, bit 3 bottom or other.
    uint32_t alignmentBits = 0;

    bool operator==(const FontDescription&) const = default;
};

// The fonts known to the process: installed families and font files added to the kit.
class FontSourceAbs
{
public:
    virtual ~FontSourceAbs() = default;
    virtual bool IsFamilyInstalled(const std::string& family) = 0;
    // False when the file adds no font.
    virtual bool AddFontFile(const std::string& path) = 0;

    // The kit's font registry with fontconfig behind it.
    static FontSourceAbs& Kit();
};

namespace LargeFont {
inline constexpr uint32_t Threshold = 120;

// The alignment bits of a kit text's horizontal and vertical alignment.
uint32_t AlignmentBits(int32_t horizontal, int32_t vertical);

// The description of a kit font above the threshold, none at or below it. A family that is not
// installed is added from the project's appl/fonts folder once; a file name leaving that folder,
// or a file that adds no font, falls back to "Arial".
std::optional<FontDescription> Describe(int32_t kitFont, uint32_t size, FontTable* table,
                                        const std::string& projectDirectory, FontSourceAbs& fonts);
} // namespace LargeFont

} // namespace Controls
