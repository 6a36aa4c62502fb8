// The process-wide image loader: the registered decoders, tried in registration order.
#pragma once

#include <kitgfx/export.h>

#include <kit/GUIImageDecoder.h>

#include <memory>
#include <string>

class KIT_GFX_EXPORT CGUIImageLoader
{
public:
    // Adds a decoder; a second decoder of the same name is dropped.
    static void AddDecoder(std::unique_ptr<CGUIImageDecoder> decoder);
    static void ClearDecoders();
    static size_t GetDecoderCount();
    // Registers BMP, PNG and JPEG unless registered already.
    static void AddDefaultDecoders();

    // Bound on width x height of one image (default: what the default image cache holds, 8 Mi
    // pixels; the resource manager sets it from the cache budget).
    static void SetMaxPixels(uint64_t maxPixels);
    static uint64_t GetMaxPixels();

    static ImageDecodeResult Decode(const uint8_t* data, size_t size, CGUIImageData& image);
    // Reads `name` through the resource file handler (memory first, then the file) and
    // decodes it; a file that cannot be read is Damaged.
    static ImageDecodeResult LoadImage(const std::string& name, CGUIImageData& image);
};
