/*
 * Sizes the kit's image cache from the memory that is free at creation and fills it ahead of use
 * with the smallest images. Create picks a budget, hands it to the kit's resource manager and runs
 * Prefetch, which requests images through a temporary ImageManager. The cached images live in the
 * kit, so the size and usage methods pass straight through to it. ImageManager requests, frees and
 * registers images and writes debug lines, asking its ImageCache, when it has one, to describe the
 * image.
 */
#include <resources/ImageCache.h>

#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <services/MemoryTrace.h>
#include <services/SystemMessages.h>

#include <kit/GUIResourceManager.h>

#include <utility>
#include <vector>

namespace Resource {

MemorySource SystemMemory()
{
    return [] { return Memory::GetAvailable(); };
}

// Returns a budget that falls in steps with the free memory and is never larger than above. With c
// at 1,000,000 and above at 30,000,000, the test for 20 displays is the first to pass and the
// budget is 10,000,000. At one display or less the whole remainder is used. A c of zero gives
// zero.
uint64_t ImageCache::ChooseBudget(uint64_t above, uint64_t c)
{
    // Every test is strictly greater: exactly 200 displays free gives the 40-display row.
    if (above > 200 * c)
        return 80 * c;
    if (above > 100 * c)
        return 40 * c;
    if (above > 50 * c)
        return 20 * c;
    if (above > 20 * c)
        return 10 * c;
    if (above > 10 * c)
        return 6 * c;
    if (above > 5 * c)
        return 3 * c;
    if (above > 2 * c)
        return 3 * c / 2;
    if (above > c)
        return c;
    return above;
}

uint64_t ImageCache::EstimateBytes(uint32_t width, uint32_t height)
{
    // Widening before the multiplication keeps large images from overflowing 32 bits. An 800 by
    // 480 image counts as 384,000 * 5 = 1,920,000 bytes.
    return uint64_t{width} * uint64_t{height} * 5;
}

ImageCache::ImageCache(ImageSetAbs& images, const ImageCacheSettings& settings, MemorySource memory)
    : m_Images(images), m_Settings(settings), m_Memory(memory ? std::move(memory) : SystemMemory())
{}

bool ImageCache::Create()
{
    const bool tracing = MemoryTrace::IsStarted();
    if (tracing)
        MemoryTrace::PushMemoryStatus();
    // This stays set even when the memory check below ends the call.
    CGUIResourceManager::Instance().SetKeepImages(true);
    const uint64_t free = m_Memory();
    const uint64_t threshold = m_Settings.minimumFreeMemory + Reserve;
    // The check also guards the subtraction further down: both values are unsigned, so a free
    // amount below the threshold would wrap to a huge budget.
    if (free < threshold) {
        SystemMessage::PostError(
            "Cannot initiate image cache: Runtime running low on memory (free RAM) ! ");
        return false;
    }
    const uint64_t display =
        uint64_t{m_Settings.displayWidth} * uint64_t{m_Settings.displayHeight} * 4;
    m_Budget = ChooseBudget(free - threshold, display);
    if (tracing)
        MemoryTrace::Log("Created ImageCache with cache size " + std::to_string(m_Budget));
    // The first successful call sets the kit's size. A repeated call recomputes m_Budget but does
    // not push it to the kit here.
    if (!m_Created) {
        CGUIResourceManager::Instance().SetImageCacheSize(m_Budget);
        m_Created = true;
    }
    m_Active = true;
    if (!m_Settings.noPrefetch)
        Prefetch();
    if (tracing)
        MemoryTrace::LogUsageSincePush("Created image cache and prefetched images");
    return true;
}

void ImageCache::Prefetch()
{
    // While this is set, ImageManager writes no debug lines for its requests and frees.
    m_Prefetching = true;
    const bool tracing = MemoryTrace::IsStarted();
    // Smallest first; equal sizes keep the order of their indices.
    std::multimap<uint64_t, int32_t> bySize;
    uint64_t total = 0;
    const uint32_t count = m_Images.GetImageCount();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t width = 0;
        uint32_t height = 0;
        // An image whose size cannot be read counts as 0 bytes and therefore sorts to the front.
        const uint64_t bytes =
            m_Images.GetImageSize(i, width, height) ? EstimateBytes(width, height) : 0;
        total += bytes;
        const int32_t id = m_Images.GetKitImage(i);
        bySize.emplace(bytes, id);
        // Filled only while tracing; without an entry, Describe falls back to "unknown" and size
        // 0.
        if (tracing)
            m_Descriptions[id] = Description{bytes, i};
    }
    CGUIResourceManager& kit = CGUIResourceManager::Instance();
    uint64_t limit = m_Budget;
    // A cache larger than the estimated sum of the images is cut to that sum, which also lowers
    // what GetUnfilled reports.
    if (kit.GetImageCacheSize() > total) {
        kit.SetImageCacheSize(total);
        limit = total;
    }
    ImageManager manager(this);
    std::vector<int32_t> requested;
    for (const auto& [bytes, id] : bySize) {
        // The order by size lets the loop stop at the first image that does not fit, since the
        // rest are at least as large. With a limit of 10 MB and 2 and 3 MB in use, a 6 MB image
        // would make 11 and ends the loop.
        if (kit.GetImageCacheUsage() + bytes > limit)
            break;
        manager.RequestImage(id);
        requested.push_back(id);
    }
    // Freeing waits for the last request, so no image of the batch is given back while usage is
    // still being compared with the limit.
    for (int32_t id : requested)
        manager.FreeImage(id);
    m_Prefetched = static_cast<uint32_t>(requested.size());
    if (tracing)
        MemoryTrace::Log("Prefetched " + std::to_string(requested.size()) + " of " +
                         std::to_string(count) + " images. Used " +
                         std::to_string(kit.GetImageCacheUsage()) + " Bytes in Cache");
    m_Prefetching = false;
}

void ImageCache::EnterReducedMode()
{
    if (m_Created) {
        const uint64_t size = GetSize();
        // Kept for LeaveReducedMode. A second call without a leave in between would keep the
        // reduced size instead, so calls must be paired; Manager does this with m_Reduced.
        m_KeptSize = static_cast<int64_t>(size);
        if (size > ReducedSize)
            SetSize(ReducedSize);
    }
    m_Active = false;
}

void ImageCache::LeaveReducedMode()
{
    if (m_Created) {
        // A kept size of -1 means nothing was stored, so a leave without an enter does not change
        // the cache size.
        if (m_KeptSize >= 0)
            SetSize(static_cast<uint64_t>(m_KeptSize));
        m_Active = true;
        m_KeptSize = -1;
    }
}

uint64_t ImageCache::GetSize() const
{
    return CGUIResourceManager::Instance().GetImageCacheSize();
}

void ImageCache::SetSize(uint64_t bytes)
{
    CGUIResourceManager::Instance().SetImageCacheSize(bytes);
}

uint64_t ImageCache::GetUsed() const
{
    return CGUIResourceManager::Instance().GetImageCacheUsage();
}

// The part of the cache size that images may still claim. Manager adds it to its minimum when it
// judges free memory, and the clamp keeps usage above the size from wrapping.
uint64_t ImageCache::GetUnfilled() const
{
    if (!m_Created)
        return 0;
    const uint64_t size = GetSize();
    const uint64_t used = GetUsed();
    return size > used ? size - used : 0;
}

std::string ImageCache::Describe(const std::string& caller, int32_t kitImage) const
{
    const auto found = m_Descriptions.find(kitImage);
    const std::string file = found == m_Descriptions.end()
                                 ? std::string("unknown")
                                 : m_Images.GetFilePath(found->second.index);
    const uint64_t bytes = found == m_Descriptions.end() ? 0 : found->second.bytes;
    return caller + " " + std::to_string(kitImage) + "<" + file +
           "> size: " + std::to_string(bytes);
}

void ImageManager::Trace(const char* caller, int32_t kitImage) const
{
    if (m_Cache != nullptr && m_Cache->IsPrefetching())
        return;
    const std::string text =
        m_Cache != nullptr
            ? m_Cache->Describe(caller, kitImage)
            : std::string(caller) + " " + std::to_string(kitImage) + "<unknown> size: 0";
    HALYARD_LOG(kc::Logger::Log::Debug, "Trace") << text << '\n';
}

void ImageManager::RequestImage(int32_t kitImage)
{
    Trace("Request Image", kitImage);
    CGUIResourceManager::Instance().RequestImageResource(kitImage);
    if (m_Cache == nullptr || !m_Cache->IsPrefetching())
        HALYARD_LOG(kc::Logger::Log::Debug, "Trace") << MemoryTrace::AvailableMemoryText() << '\n';
}

void ImageManager::FreeImage(int32_t kitImage)
{
    Trace("Free Image", kitImage);
    CGUIResourceManager::Instance().FreeImageResource(kitImage);
    if (m_Cache == nullptr || !m_Cache->IsPrefetching())
        HALYARD_LOG(kc::Logger::Log::Debug, "Trace") << MemoryTrace::AvailableMemoryText() << '\n';
}

int32_t ImageManager::RegisterImageFile(const std::string& path)
{
    // Without a cache, or while it is inactive as in reduced mode, the image is registered as not
    // cached.
    const bool cached = m_Cache != nullptr && m_Cache->IsActive();
    return CGUIResourceManager::Instance().RegisterDynamicImage(path, cached);
}

int32_t ImageManager::RegisterImageFileTemporary(const std::string& path)
{
    return CGUIResourceManager::Instance().RegisterDynamicImage(path, false);
}

} // namespace Resource
