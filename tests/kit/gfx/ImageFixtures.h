// Writers of tiny image files for the decoder, resource and drawing tests, and the PNG
// reader/writer of the golden images.
#pragma once

#include <kit/GUIImageData.h>

#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

namespace KitGfxTest {

// Turns pictures held as CGUIImageData into BMP, PNG or JPEG bytes in memory, with a helper that
// writes such bytes to disk. Pixels go in and out as 0xAARRGGBB values. BMP files are laid out by
// hand, field by field in little-endian order, so tests can patch known offsets, while libpng and
// libjpeg produce the other two formats. The functions share no state and can be called in any
// order.
inline void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    // Higher bytes of the value are dropped: 0x07E0 written as 2 bytes gives E0 07. The count must
    // not exceed 4, the size of the value.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode matters: a PNG signature contains line-end bytes that text mode could translate.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out write errors still hidden by buffering; a file that could not be
    // opened also ends up as false here.
    return static_cast<bool>(out.flush());
}

// A BMP of the given pixel rows (top row first) with a 40-byte header. For 1, 4 and 8 bits a
// palette is built from the distinct colours; 16 bits is 5-5-5; 32 bits writes alpha into
// the spare byte.
inline std::vector<uint8_t> MakeBmp(const CGUIImageData& image, uint16_t bits, bool topDown)
{
    std::vector<uint32_t> palette;
    // Finds or adds a colour, numbering them by first appearance. Alpha is masked off, so colours
    // that differ only in alpha share an entry. The image must not have more distinct colours than
    // the depth can index.
    const auto indexOf = [&](uint32_t argb) {
        const uint32_t rgb = argb & 0xFFFFFFu;
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == rgb)
                return static_cast<uint32_t>(i);
        palette.push_back(rgb);
        return static_cast<uint32_t>(palette.size() - 1);
    };
    // Indices are worked out before anything is written, because the palette precedes the pixel
    // rows in the file.
    std::vector<std::vector<uint32_t>> indices(image.height, std::vector<uint32_t>(image.width));
    if (bits <= 8)
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                indices[y][x] = indexOf(image.GetPixel(x, y));
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    const uint32_t stride = ((image.width * bits + 31) / 32) * 4;
    // The palette is written at full size, 1024 bytes for 8 bits, since the header's colour count
    // stays 0, which means all entries.
    const uint32_t paletteBytes = bits <= 8 ? (1u << bits) * 4 : 0;
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> out{'B', 'M'};
    PutLE(out, offset + stride * image.height, 4);
    PutLE(out, 0, 4);
    PutLE(out, offset, 4);
    PutLE(out, 40, 4);
    PutLE(out, image.width, 4);
    // A negative height marks rows stored top first.
    PutLE(out, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(image.height)) : image.height,
          4);
    PutLE(out, 1, 2);
    PutLE(out, bits, 2);
    for (int i = 0; i < 6; ++i)
        PutLE(out, 0, 4); // compression .. important colours
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        PutLE(out, i < palette.size() ? palette[i] : 0, 4);
    for (uint32_t fileRow = 0; fileRow < image.height; ++fileRow) {
        // In a bottom-up file, row 0 is the last row of the image.
        const uint32_t y = topDown ? fileRow : image.height - 1 - fileRow;
        // Zeroed because 1 and 4 bit pixels are merged in with OR, and so that the padding is 0.
        std::vector<uint8_t> row(stride, 0);
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.GetPixel(x, y);
            switch (bits) {
            case 1:
                // The leftmost pixel takes the highest bit; at 4 bits below, likewise, the even
                // pixel takes the upper half of the byte.
                row[x / 8] |= static_cast<uint8_t>(indices[y][x] << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<uint8_t>(indices[y][x] << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<uint8_t>(indices[y][x]);
                break;
            case 16: {
                // Keeps the top five bits of each channel, so 0xFF becomes 31 and lower bits are
                // lost.
                const uint32_t v =
                    (((p >> 19) & 0x1F) << 10) | (((p >> 11) & 0x1F) << 5) | ((p >> 3) & 0x1F);
                row[x * 2] = static_cast<uint8_t>(v);
                row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[x * 3] = static_cast<uint8_t>(p);
                row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
                break;
            default:
                for (int k = 0; k < 4; ++k)
                    row[x * 4 + k] = static_cast<uint8_t>(p >> (8 * k));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Colours are listed row by row from the top left; argb must hold at least width * height of them.
inline CGUIImageData MakeImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    CGUIImageData image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.SetPixel(x, y, argb[y * width + x]);
    return image;
}

inline std::vector<uint8_t> MakePng(const CGUIImageData& image)
{
    png_image png;
    // libpng's simplified interface requires the structure to be cleared before its version is
    // set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng just reports the size needed; the second call then encodes into
    // memory of that size.
    png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

inline bool WritePngFile(const std::string& path, const CGUIImageData& image)
{
    return WriteFile(path, MakePng(image));
}

// Grey-scale or RGB JPEG at the given quality.
inline std::vector<uint8_t> MakeJpeg(const CGUIImageData& image, int quality, bool grey = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates and grows one itself, and the caller has to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (!grey) // no chroma subsampling: flat blocks stay flat up to their edges
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t{image.width} * 3);
    // next_scanline is advanced by jpeg_write_scanlines, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.GetPixel(x, info.next_scanline);
            // Grey takes the green channel alone, so a grey source should have equal channels.
            if (grey)
                row[x] = static_cast<uint8_t>(p >> 8);
            else {
                row[x * 3] = static_cast<uint8_t>(p >> 16);
                row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(p);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied after jpeg_finish_compress, which writes out the remaining data and settles buffer
    // and size.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace KitGfxTest
