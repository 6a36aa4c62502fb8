/*
 * Turns encoded picture bytes, or a named resource, into pixels by handing them to the first
 * registered decoder that recognises them. The decoders and the pixel limit live in one
 * process-wide registry guarded by a mutex. LoadImage fetches the bytes through
 * CGUIResourceFileHandler and passes them to Decode, which picks a decoder under the lock and runs
 * it after the lock is released.
 */
#include <kit/GUIImageLoader.h>

#include <kit/GUIImageCache.h>
#include <kit/GUIResourceFileHandler.h>

#include <mutex>
#include <vector>

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<std::shared_ptr<CGUIImageDecoder>> decoders;
    // Bytes become pixels at 4 bytes each, as decoded pictures are RGBA.
    uint64_t maxPixels = CGUIImageCache::kDefaultBytes / 4; // what the default cache holds
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

void CGUIImageLoader::AddDecoder(std::unique_ptr<CGUIImageDecoder> decoder)
{
    if (!decoder)
        return;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // Names are unique: a second decoder with a known name is dropped and the first one stays.
    for (const auto& known : registry.decoders)
        if (std::string(known->GetName()) == decoder->GetName())
            return;
    registry.decoders.push_back(std::move(decoder));
}

void CGUIImageLoader::ClearDecoders()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.decoders.clear();
}

size_t CGUIImageLoader::GetDecoderCount()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.decoders.size();
}

void CGUIImageLoader::AddDefaultDecoders()
{
    AddDecoder(std::make_unique<CGUIImageDecoderBMP>());
    AddDecoder(std::make_unique<CGUIImageDecoderPNG>());
    AddDecoder(std::make_unique<CGUIImageDecoderJPG>());
}

void CGUIImageLoader::SetMaxPixels(uint64_t maxPixels)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.maxPixels = maxPixels;
}

uint64_t CGUIImageLoader::GetMaxPixels()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.maxPixels;
}

ImageDecodeResult CGUIImageLoader::Decode(const uint8_t* data, size_t size, CGUIImageData& image)
{
    image = CGUIImageData{};
    if (!data || size == 0)
        return ImageDecodeResult::Damaged;
    // The shared pointer keeps the chosen decoder alive if another thread calls ClearDecoders
    // while it is still decoding.
    std::shared_ptr<CGUIImageDecoder> chosen;
    uint64_t maxPixels = 0;
    {
        Registry& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        // Registration order decides when several decoders accept the same bytes.
        for (const auto& decoder : registry.decoders) {
            if (decoder->CanDecode(data, size)) {
                chosen = decoder;
                break;
            }
        }
        maxPixels = registry.maxPixels;
    }
    if (!chosen)
        return ImageDecodeResult::Unsupported;
    // Outside the lock: one large picture must not hold up every other thread's images.
    const ImageDecodeResult result = chosen->Decode(data, size, image, maxPixels);
    // Callers get an empty image with any failure, even if the decoder had already set a size or
    // some pixels.
    if (result != ImageDecodeResult::Ok)
        image = CGUIImageData{};
    return result;
}

ImageDecodeResult CGUIImageLoader::LoadImage(const std::string& name, CGUIImageData& image)
{
    std::vector<uint8_t> bytes;
    if (!CGUIResourceFileHandler::Read(name, bytes)) {
        image = CGUIImageData{};
        return ImageDecodeResult::Damaged;
    }
    return Decode(bytes.data(), bytes.size(), image);
}
