/*
 * Recognises PNG data by its signature and decodes it from memory into RGBA pixels; the header is
 * read first, so a picture over the limit is refused before memory for its pixels is reserved.
 */
#include <kit/GUIImageDecoder.h>

#include "ImageLimits.h"

#include <png.h>

#include <cstring>

bool CGUIImageDecoderPNG::CanDecode(const uint8_t* data, size_t size) const
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

ImageDecodeResult CGUIImageDecoderPNG::Decode(const uint8_t* data, size_t size,
                                              CGUIImageData& image, uint64_t maxPixels) const
{
    // libpng's simplified reader keeps its error handling (setjmp) inside the library.
    png_image png;
    // libpng requires the control structure to be zeroed, with the version set, before reading
    // begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return ImageDecodeResult::Damaged;
    if (png.width == 0 || png.height == 0) {
        png_image_free(&png);
        return ImageDecodeResult::Damaged;
    }
    if (!KitGfx::ImageSizeAllowed(png.width, png.height, maxPixels)) {
        png_image_free(&png);
        return ImageDecodeResult::TooLarge;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows: a 10 by 2 picture fills exactly 80 bytes. A
    // failure here leaves image sized and perhaps partly filled; CGUIImageLoader::Decode resets
    // it.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return ImageDecodeResult::Damaged;
    }
    return ImageDecodeResult::Ok;
}
