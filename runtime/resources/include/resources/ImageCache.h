// The kit image cache's budget, chosen from the free memory, its fill with the smallest project
// images at start, and the reduced size under low memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Resource {

// Bytes of memory available now; Memory::GetAvailable unless a test gives another.
using MemorySource = std::function<uint64_t()>;
MemorySource SystemMemory();

// The project's images as the cache sees them.
class ImageSetAbs
{
public:
    virtual ~ImageSetAbs() = default;
    virtual uint32_t GetImageCount() const = 0;
    // Width x height from the image file's header; false when it cannot be read.
    virtual bool GetImageSize(uint32_t index, uint32_t& width, uint32_t& height) const = 0;
    // The kit id of the image, registered but not requested.
    virtual int32_t GetKitImage(uint32_t index) = 0;
    virtual std::string GetFilePath(uint32_t index) const = 0;
};

struct ImageCacheSettings
{
    uint64_t minimumFreeMemory = 0;
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    bool noPrefetch = false;
};

class ImageCache
{
public:
    static constexpr uint64_t Reserve = 0x100000;
    static constexpr uint64_t ReducedSize = 0x200000;

    // The budget for `above` bytes free beyond the creation threshold, in multiples of one
    // display of 32-bit pixels.
    static uint64_t ChooseBudget(uint64_t above, uint64_t displayBytes);
    // Width x height x 5, in 64 bits.
    static uint64_t EstimateBytes(uint32_t width, uint32_t height);

    ImageCache(ImageSetAbs& images, const ImageCacheSettings& settings, MemorySource memory);

    // Sizes the kit cache and, unless told not to, prefetches. False (with the error message)
    // when less than the threshold is free; the kit then loads images on demand, uncached.
    bool Create();
    void Prefetch();
    void EnterReducedMode();
    void LeaveReducedMode();

    bool IsActive() const { return m_Active; }
    bool IsPrefetching() const { return m_Prefetching; }
    uint64_t GetBudget() const { return m_Budget; }
    uint64_t GetSize() const;
    void SetSize(uint64_t bytes);
    uint64_t GetUsed() const;
    // What the cache may still take: counted as spoken for when screens look for room.
    uint64_t GetUnfilled() const;
    uint32_t GetPrefetchedCount() const { return m_Prefetched; }

    // "<caller> <id><<file>> size: <bytes>", the file "unknown" and size 0 for an image that the
    // prefetch did not describe.
    std::string Describe(const std::string& caller, int32_t kitImage) const;

private:
    struct Description
    {
        uint64_t bytes;
        uint32_t index;
    };

    ImageSetAbs& m_Images;
    ImageCacheSettings m_Settings;
    MemorySource m_Memory;
    uint64_t m_Budget = 0;
    int64_t m_KeptSize = -1;
    std::map<int32_t, Description> m_Descriptions;
    uint32_t m_Prefetched = 0;
    bool m_Created = false;
    bool m_Active = false;
    bool m_Prefetching = false;
};

// Requests and frees of project images by the screen controls, with their trace lines.
class ImageManager
{
public:
    explicit ImageManager(ImageCache* cache) : m_Cache(cache) {}

    void RequestImage(int32_t kitImage);
    void FreeImage(int32_t kitImage);
    // Cached while the image cache is active; temporary files (camera frames) never are.
    int32_t RegisterImageFile(const std::string& path);
    int32_t RegisterImageFileTemporary(const std::string& path);

private:
    void Trace(const char* caller, int32_t kitImage) const;

    ImageCache* m_Cache;
};

} // namespace Resource
