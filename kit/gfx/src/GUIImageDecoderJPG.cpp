#include <kit/GUIImageDecoder.h>

#include "ImageLimits.h"

#include <csetjmp>
#include <cstdio>
// clang-format off: jerror.h needs the types of jpeglib.h
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool endOfFile;   // the data ended: the library goes on with an end marker of its own
    bool dataMissing; // the picture needed bytes that were not there
};

[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings of damaged but readable files stay quiet. A file cut short is not readable: the
// library would fill the rest of the picture with grey. A file that lacks only its end marker
// reaches the end too, but no pixel is missing.
void OnMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF)
        errors->endOfFile = true;
    else if (info->err->msg_code == JWRN_HIT_MARKER && errors->endOfFile)
        errors->dataMissing = true;
}

// The decoding proper: no object with a destructor lives in this frame, so the jump out of
// the library skips nothing.
ImageDecodeResult DecodeJpeg(const uint8_t* data, size_t size, CGUIImageData& image,
                             uint64_t maxPixels)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.endOfFile = false;
    errors.dataMissing = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return ImageDecodeResult::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || errors.endOfFile) {
        jpeg_destroy_decompress(&info);
        return ImageDecodeResult::Damaged;
    }
    if (info.image_width == 0 || info.image_height == 0) {
        jpeg_destroy_decompress(&info);
        return ImageDecodeResult::Damaged;
    }
    if (!KitGfx::ImageSizeAllowed(info.image_width, info.image_height, maxPixels)) {
        jpeg_destroy_decompress(&info);
        return ImageDecodeResult::TooLarge;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    image.width = info.output_width;
    image.height = info.output_height;
    image.pixels.resize(size_t{image.width} * image.height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + size_t{info.output_scanline} * image.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool inverted = cmyk && info.saw_Adobe_marker;
    const bool truncated = errors.dataMissing;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (truncated)
        return ImageDecodeResult::Damaged;
    if (cmyk) {
        // Adobe writes CMYK inverted (255 = no ink).
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            uint8_t* p = &image.pixels[i];
            const unsigned c = inverted ? p[0] : 255u - p[0];
            const unsigned m = inverted ? p[1] : 255u - p[1];
            const unsigned y = inverted ? p[2] : 255u - p[2];
            const unsigned k = inverted ? p[3] : 255u - p[3];
            p[0] = static_cast<uint8_t>(c * k / 255u);
            p[1] = static_cast<uint8_t>(m * k / 255u);
            p[2] = static_cast<uint8_t>(y * k / 255u);
            p[3] = 255;
        }
    }
    return ImageDecodeResult::Ok;
}

} // namespace

bool CGUIImageDecoderJPG::CanDecode(const uint8_t* data, size_t size) const
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

ImageDecodeResult CGUIImageDecoderJPG::Decode(const uint8_t* data, size_t size,
                                              CGUIImageData& image, uint64_t maxPixels) const
{
    image.pixels.clear();
    const ImageDecodeResult result = DecodeJpeg(data, size, image, maxPixels);
    if (result != ImageDecodeResult::Ok)
        image = CGUIImageData{};
    return result;
}
