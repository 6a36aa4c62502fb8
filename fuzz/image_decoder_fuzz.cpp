// Fuzzes the BMP, PNG and JPEG decoders with arbitrary bytes: nothing may crash or read
// outside the input, a success gives exactly width x height pixels, a failure none.
#include <kit/GUIImageDecoder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

template <typename Decoder> void Run(const uint8_t* data, size_t size, bool force)
{
    const Decoder decoder;
    if (!force && !decoder.CanDecode(data, size)) {
        return;
    }
    CGUIImageData image;
    // A small pixel bound keeps each run fast; the size checks are what is exercised.
    const ImageDecodeResult result = decoder.Decode(data, size, image, 1u << 20);
    if (result == ImageDecodeResult::Ok) {
        Check(image.width > 0 && image.height > 0);
        Check(uint64_t{image.width} * image.height <= (1u << 20));
        Check(image.pixels.size() == uint64_t{image.width} * image.height * 4);
    } else if (result == ImageDecodeResult::TooLarge) {
        Check(image.pixels.empty()); // refused before any pixel memory
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks whether the decoders see the input even without their signature.
    const bool force = size > 0 && (data[0] & 1u);
    Run<CGUIImageDecoderBMP>(data, size, force);
    Run<CGUIImageDecoderPNG>(data, size, force);
    Run<CGUIImageDecoderJPG>(data, size, force);
    return 0;
}
