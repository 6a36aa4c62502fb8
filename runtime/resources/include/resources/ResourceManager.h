// The owner of the loaded screens and keyboards: a cache within a count and memory budget,
// background prefetch of what the operator can reach next, and the memory watch that shrinks
// all caches when free memory runs low.
#pragma once

#include <resources/ImageCache.h>
#include <resources/Prefetch.h>
#include <resources/ScreenLoader.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CGUICompositeObject;

namespace Screens {
class ScreenAbs;
class ScreenBase;
} // namespace Screens

namespace Resource {

// What the manager uses of the root visualization.
class ResourceRootAbs
{
public:
    virtual ~ResourceRootAbs() = default;
    // Where loaded screens and keyboards are placed.
    virtual CGUICompositeObject& GetContainer() = 0;
    virtual Screens::ScreenAbs* GetCurrentScreen() const = 0;
    // The screen the root has just been asked to show; 0xFFFF when none.
    virtual uint16_t GetRequestedScreenId() const = 0;
    // The previous-screen stack below its top, most recent first.
    virtual std::vector<uint16_t> GetScreenHistory() const = 0;
    // Takes the current screen off the display before it is deleted.
    virtual void LeaveScreen(Screens::ScreenAbs& screen) = 0;
};

struct ManagerSettings
{
    // The project's screen cache limit: negative no limit, 0 no cache and no prefetch.
    int16_t screenCacheMaxCount = -1;
    uint64_t minimumFreeMemory = 0;
};

class Manager
{
public:
    static constexpr uint32_t DefaultPlanLimit = 50;
    static constexpr uint64_t WarningReserve = 0x100000;

    static Manager& Instance();
    static void Destroy();

    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // The image cache (may be null) is created here as well.
    void Init(ResourceRootAbs& root, const ManagerSettings& settings,
              std::unique_ptr<ScreenLoaderAbs> screens, std::unique_ptr<ScreenLoaderAbs> keyboards,
              std::unique_ptr<ImageCache> images, MemorySource memory = nullptr);

    // Null (with the file-read message) when the file is missing or unreadable.
    Screens::ScreenAbs* GetScreen(uint16_t id);
    Screens::ScreenAbs* GetKeyboard(uint16_t id, uint8_t valueKind);
    // Fills an existing keyboard object from the keyboard file, through the keyboard loader.
    bool LoadKeyboard(uint16_t id, uint8_t valueKind, Screens::ScreenBase& keyboard);
    // Closes the keyboard loader and removes what LoadKeyboard put into the keyboard.
    void CloseKeyboard();
    void PlanPrefetch(Screens::ScreenAbs& shown, Screens::ScreenAbs* left);
    // One step of background loading; true when it did work.
    bool ProcessPrefetchQueue();
    void FlushPendingHandlers();
    void Clear();
    void SetCacheMaxCount(uint32_t count);
    void ResetCacheMaxCount() { m_PlanLimit = DefaultPlanLimit; }

    // The image manager's operations, for the controls and the image special functions.
    void RequestImage(int32_t kitImage) { ImageManager(m_Images.get()).RequestImage(kitImage); }
    void FreeImage(int32_t kitImage) { ImageManager(m_Images.get()).FreeImage(kitImage); }
    int32_t RegisterImageFile(const std::string& path)
    {
        return ImageManager(m_Images.get()).RegisterImageFile(path);
    }
    int32_t RegisterImageFileTemporary(const std::string& path)
    {
        return ImageManager(m_Images.get()).RegisterImageFileTemporary(path);
    }
    uint64_t GetImageCacheSize() const;
    void SetImageCacheSize(uint64_t bytes);
    uint64_t GetImageCacheUsage() const;

    uint32_t GetPlanLimit() const { return m_PlanLimit; }
    bool IsPrefetchEnabled() const { return m_PrefetchEnabled; }
    bool IsPrefetchAllowed() const { return m_PrefetchAllowed; }
    bool IsReducedMode() const { return m_Reduced; }
    bool IsWatchCritical() const { return m_WatchCritical; }
    size_t GetCachedCount() const { return m_Cache.size(); }
    bool IsCached(uint16_t id, uint8_t kind) const;
    size_t GetQueuedCount() const { return m_Queue.size(); }
    size_t GetReleaseQueueSize() const { return m_Released.size(); }
    const CandidateList& GetCandidates() const { return m_Candidates; }
    ImageCache* GetImageCache() const { return m_Images.get(); }

private:
    using Key = std::pair<uint16_t, uint8_t>;
    struct Request
    {
        uint16_t id;
        uint8_t kind;
    };
    struct Released
    {
        Screens::ScreenBase* object;
        uint16_t id;
        bool keyboard;
    };

    ScreenLoaderAbs* LoaderOf(uint8_t kind) const;
    Screens::ScreenAbs* LoadNow(uint16_t id, uint8_t kind);
    void RunRequest(const Request& request);
    bool ReadToEnd(ScreenLoaderAbs& loader);
    void Insert(std::unique_ptr<Screens::ScreenBase> object, uint16_t id, uint8_t kind);
    bool HasRoom() const;
    void CheckMemory();
    void ReleaseObject(const Released& released);
    void DropRequests(uint16_t id, uint8_t kind);

    ResourceRootAbs* m_Root = nullptr;
    MemorySource m_Memory;
    std::unique_ptr<ScreenLoaderAbs> m_ScreenLoader;
    std::unique_ptr<ScreenLoaderAbs> m_KeyboardLoader;
    std::unique_ptr<ImageCache> m_Images;
    std::map<Key, Screens::ScreenBase*> m_Cache;
    std::vector<Released> m_Released;
    bool m_ReleasePending = false;
    std::deque<Request> m_Queue;
    bool m_Running = false;
    Request m_RunningRequest{};
    CandidateList m_Candidates;
    uint32_t m_PlanLimit = DefaultPlanLimit;
    int16_t m_ProjectLimit = -1;
    uint64_t m_MinimumFree = 0;
    bool m_PrefetchEnabled = true;
    bool m_PrefetchAllowed = true;
    bool m_Reduced = false;
    bool m_WatchCritical = false;
};

} // namespace Resource
