// Compares a drawn frame with a golden PNG, channel by channel within a tolerance. With
// HALYARD_REGENERATE_GOLDEN=1 it writes the golden instead (and names the file).
#pragma once

#include <kit/GUIImageData.h>
#include <kit/GUIImageLoader.h>

#include <kit/gfx/ImageFixtures.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace Halyard::Test {

inline bool NearColour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The frame's alpha is ignored.
inline void ExpectGoldenImage(CGUIImageData actual, const std::string& directory,
                              const std::string& name, int tolerance = 8)
{
    for (size_t i = 3; i < actual.pixels.size(); i += 4)
        actual.pixels[i] = 255;
    const std::string path = directory + "/" + name + ".png";
    const char* regenerate = std::getenv("HALYARD_REGENERATE_GOLDEN");
    if (regenerate && std::string(regenerate) == "1") {
        ASSERT_TRUE(KitGfxTest::WritePngFile(path, actual)) << path;
        std::cout << "wrote " << path << "\n";
        return;
    }
    CGUIImageData golden;
    CGUIImageLoader::AddDefaultDecoders();
    ASSERT_EQ(ImageDecodeResult::Ok, CGUIImageLoader::LoadImage(path, golden)) << path;
    ASSERT_EQ(golden.width, actual.width);
    ASSERT_EQ(golden.height, actual.height);
    size_t wrong = 0;
    std::string first;
    for (uint32_t y = 0; y < golden.height; ++y)
        for (uint32_t x = 0; x < golden.width; ++x)
            if (!NearColour(golden.GetPixel(x, y), actual.GetPixel(x, y), tolerance) &&
                wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    if (wrong) {
        const std::string out = ::testing::TempDir() + name + "-actual.png";
        KitGfxTest::WritePngFile(out, actual);
        ADD_FAILURE() << wrong << " pixels differ from " << path << ", first at " << first
                      << "; the drawn image is " << out;
    }
}

} // namespace Halyard::Test
