// A 2 x 2 bitmap of 24 bits per pixel written to a file, its folders made: the smallest picture
// the image loaders take, for tests that load image files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace Halyard::Test {

inline void WriteTinyBitmap(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const uint8_t header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const char pixels[16] = {};
    out.write(pixels, sizeof pixels);
}

} // namespace Halyard::Test
