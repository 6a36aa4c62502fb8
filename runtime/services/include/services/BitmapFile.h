// Windows bitmap files (.bmp) of screenshots: a 14-byte file header "BM", a 40-byte info header,
// the three colour masks, pixel rows from offset 66.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 66 header bytes for an image of that size and depth.
std::vector<uint8_t> BitmapFileHeader(uint32_t width, int32_t height, uint16_t bitsPerPixel);
// abs(height) x padded row bytes.
uint64_t BitmapImageSize(uint32_t width, int32_t height, uint16_t bitsPerPixel);

// Writes the file at `path` (an absolute path the caller has resolved and confined): created
// or truncated with mode 0640, never through a symbolic link. `pixels` holds `pixelBytes` bytes;
// it must hold the image size. Without `bottomUp` the rows are written as they are in the buffer
// (a positive height means the first row is the bottom one); with it the last row of the buffer
// is written first. Rows in the buffer have the file's padded length (a multiple of 4 bytes). False
// when the file cannot be made or not wholly written (also for a relative path, a ".." component, a
// directory or a short buffer); the system message "Can't create or write to file" is posted then.
bool SaveBitmapFile(uint32_t width, int32_t height, uint16_t bitsPerPixel, const uint8_t* pixels,
                    size_t pixelBytes, const std::string& path, bool bottomUp = false);
