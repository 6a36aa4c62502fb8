// Areas of a screenshot against golden PNGs in tests/programs/launcher/golden, channel by channel
// within a tolerance. With HALYARD_REGENERATE_GOLDEN=1 the test writes its goldens instead.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace Halyard::Test {

inline bool RegeneratingGoldens()
{
    const char* regenerate = std::getenv("HALYARD_REGENERATE_GOLDEN");
    return regenerate != nullptr && std::string(regenerate) == "1";
}

// The pixels (0xRRGGBB) that differ from their golden by more than the tolerance in a channel;
// all of them when the sizes differ.
inline std::size_t DifferingPixels(const std::vector<uint32_t>& pixels,
                                   const std::vector<uint32_t>& golden, int tolerance)
{
    if (pixels.size() != golden.size())
        return std::max(pixels.size(), golden.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        for (const int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>(pixels[i] >> shift & 0xFF) -
                         static_cast<int>(golden[i] >> shift & 0xFF)) > tolerance) {
                ++wrong;
                break;
            }
        }
    }
    return wrong;
}

// Pixels 0xRRGGBB, row after row, as an RGB PNG.
inline bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height,
                        const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 3);
    for (const uint32_t pixel : pixels) {
        bytes.push_back(static_cast<uint8_t>(pixel >> 16));
        bytes.push_back(static_cast<uint8_t>(pixel >> 8));
        bytes.push_back(static_cast<uint8_t>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    return pixels.size() == std::size_t{width} * height &&
           png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// None when the file is no PNG of that size.
inline std::optional<std::vector<uint32_t>> ReadRgbPng(const std::string& path, uint32_t width,
                                                       uint32_t height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return std::nullopt;
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0)
        return std::nullopt;
    std::vector<uint32_t> pixels;
    pixels.reserve(std::size_t{width} * height);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return pixels;
}

} // namespace Halyard::Test
