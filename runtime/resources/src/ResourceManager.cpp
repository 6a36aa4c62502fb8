/*
 * Owns the loaded screens and keyboards, caches them by id and kind, and loads likely next ones
 * ahead of time. GetScreen and GetKeyboard answer from the cache or load at once, while
 * ProcessPrefetchQueue advances the requests laid out by PlanPrefetch one step per call. Both ways
 * end in Insert, which checks memory and either caches the object or marks it for release.
 * Released objects are normally deleted later, in FlushPendingHandlers, so a pointer just handed
 * out stays usable until then. Low memory first stops planning for more and then empties the
 * cache.
 */
#include <resources/ResourceManager.h>

#include <screens/ScreenBase.h>

#include <services/SystemMessages.h>

#include <kit/GUIResourceManager.h>

#include <algorithm>
#include <tuple>

namespace Resource {

namespace {

Manager* g_Instance = nullptr;

bool IsScreen(uint8_t kind)
{
    return kind == ScreenKind;
}

// Keyboards have two ids that mean none, screens have one. PlanPrefetch and RunRequest both filter
// with this.
bool Queueable(const PrefetchCandidate& c)
{
    if (IsScreen(c.kind))
        return c.id != NoScreen;
    return c.id != NoKeyboard && c.id != NoScreen;
}

} // namespace

Manager& Manager::Instance()
{
    // Created on first use and without a lock, so the first call must not race with another. After
    // Destroy, a further call builds a new manager that needs Init again.
    if (g_Instance == nullptr)
        g_Instance = new Manager();
    return *g_Instance;
}

void Manager::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

Manager::Manager() = default;

Manager::~Manager()
{
    // Loads in progress are ended before the finished objects go.
    for (ScreenLoaderAbs* loader : {m_ScreenLoader.get(), m_KeyboardLoader.get()}) {
        if (loader != nullptr)
            loader->Close();
    }
    m_Queue.clear();
    for (const auto& [key, object] : m_Cache)
        m_Released.push_back(Released{object, key.first, !IsScreen(key.second)});
    m_Cache.clear();
    // Deletes at once and spares neither the current nor the requested screen. The root is still
    // called here, so it must outlive the manager.
    for (const Released& released : m_Released)
        ReleaseObject(released);
}

void Manager::Init(ResourceRootAbs& root, const ManagerSettings& settings,
                   std::unique_ptr<ScreenLoaderAbs> screens,
                   std::unique_ptr<ScreenLoaderAbs> keyboards, std::unique_ptr<ImageCache> images,
                   MemorySource memory)
{
    // Only the address is kept; the root stays owned by the caller.
    m_Root = &root;
    m_Memory = memory ? std::move(memory) : SystemMemory();
    m_ProjectLimit = settings.screenCacheMaxCount;
    m_MinimumFree = settings.minimumFreeMemory;
    // A limit of zero caches nothing, so prefetching would be wasted. Clearing the allowed flag as
    // well keeps the return from reduced mode from switching it on again.
    if (m_ProjectLimit == 0) {
        m_PrefetchEnabled = false;
        m_PrefetchAllowed = false;
    }
    // Compared unsigned: no limit (-1) leaves the default.
    m_PlanLimit =
        std::min(static_cast<uint32_t>(static_cast<int32_t>(m_ProjectLimit)), DefaultPlanLimit);
    m_ScreenLoader = std::move(screens);
    m_KeyboardLoader = std::move(keyboards);
    m_Images = std::move(images);
    // If this fails, GetUnfilled reports zero and the memory checks go on without an image share.
    if (m_Images)
        m_Images->Create();
}

ScreenLoaderAbs* Manager::LoaderOf(uint8_t kind) const
{
    return IsScreen(kind) ? m_ScreenLoader.get() : m_KeyboardLoader.get();
}

uint64_t Manager::GetImageCacheSize() const
{
    return CGUIResourceManager::Instance().GetImageCacheSize();
}

void Manager::SetImageCacheSize(uint64_t bytes)
{
    CGUIResourceManager::Instance().SetImageCacheSize(bytes);
}

uint64_t Manager::GetImageCacheUsage() const
{
    return CGUIResourceManager::Instance().GetImageCacheUsage();
}

bool Manager::IsCached(uint16_t id, uint8_t kind) const
{
    return m_Cache.count(Key(id, kind)) != 0;
}

void Manager::SetCacheMaxCount(uint32_t count)
{
    // The project limit caps the value: a count of 20 with a project limit of 10 gives 10. A limit
    // of -1 becomes the largest unsigned number and so does not cap.
    m_PlanLimit = std::min(count, static_cast<uint32_t>(static_cast<int32_t>(m_ProjectLimit)));
}

// Called before a direct load, so that the queue does not bring up the same object again
// afterwards.
void Manager::DropRequests(uint16_t id, uint8_t kind)
{
    std::erase_if(m_Queue, [&](const Request& r) { return r.id == id && r.kind == kind; });
}

Screens::ScreenAbs* Manager::GetScreen(uint16_t id)
{
    const auto found = m_Cache.find(Key(id, ScreenKind));
    if (found != m_Cache.end())
        return found->second;
    DropRequests(id, ScreenKind);
    return LoadNow(id, ScreenKind);
}

Screens::ScreenAbs* Manager::GetKeyboard(uint16_t id, uint8_t valueKind)
{
    if (id == NoKeyboard || id == NoScreen)
        return nullptr;
    // The value kind is part of the key, so one keyboard id can be cached once for each kind.
    const auto found = m_Cache.find(Key(id, valueKind));
    if (found != m_Cache.end())
        return found->second;
    DropRequests(id, valueKind);
    return LoadNow(id, valueKind);
}

// Runs the loader's steps without a pause. The caller waits for the whole file, unlike in the
// prefetch queue.
bool Manager::ReadToEnd(ScreenLoaderAbs& loader)
{
    for (;;) {
        switch (loader.ReadNext()) {
        case ScreenLoaderAbs::Step::More:
            continue;
        case ScreenLoaderAbs::Step::Done:
            return true;
        case ScreenLoaderAbs::Step::Failed:
            return false;
        }
    }
}

// Loads an object completely and returns it, or null after a message when its file fails. A
// prefetch that uses the same loader gives way, but one on the other loader is left alone. The
// returned object may already be marked for release when it was not cached.
Screens::ScreenAbs* Manager::LoadNow(uint16_t id, uint8_t kind)
{
    ScreenLoaderAbs* loader = LoaderOf(kind);
    if (loader == nullptr)
        return nullptr;
    // If the loader is already busy with this very object, the steps done so far are kept and
    // reading goes on from there.
    const bool sameList =
        loader->InProgress() && loader->GetId() == id && loader->GetKind() == kind;
    if (m_Running && LoaderOf(m_RunningRequest.kind) == loader) {
        // A half-loaded prefetch of another id is dropped and asked for again later, from the
        // start; one of this id is finished here.
        if (!sameList && loader->InProgress())
            m_Queue.push_front(m_RunningRequest);
        // The request is now either back in the queue, finished by this call, or no longer being
        // read.
        m_Running = false;
    }
    if (!sameList) {
        loader->Close();
        if (!loader->Start(id, kind)) {
            SystemMessage::PostFileReadError(loader->GetFileName(id, kind));
            return nullptr;
        }
    }
    if (!ReadToEnd(*loader)) {
        SystemMessage::PostFileReadError(loader->GetFileName(id, kind));
        loader->Close();
        return nullptr;
    }
    std::unique_ptr<Screens::ScreenBase> object = loader->Take();
    // Remembered here because Insert takes over ownership and may not cache the object.
    Screens::ScreenBase* screen = object.get();
    if (screen == nullptr)
        return nullptr;
    Insert(std::move(object), id, kind);
    return screen;
}

void Manager::Insert(std::unique_ptr<Screens::ScreenBase> object, uint16_t id, uint8_t kind)
{
    // Must run before the new object is registered: at critical memory this empties the cache and
    // flushes, and the new object must not be among those deleted.
    CheckMemory();
    const bool keyboard = !IsScreen(kind);
    if (keyboard)
        object->SetInvisible(false);
    Screens::ScreenBase* screen = object.release();
    // Added to the container whether or not it is cached; ReleaseObject takes it out again through
    // its parent.
    if (m_Root != nullptr)
        m_Root->GetContainer().AddObject(screen);
    // A negative limit means no limit, and zero keeps nothing. With a limit of 5, the object is
    // kept while at most four are cached.
    const bool countAllows =
        m_ProjectLimit < 0 || m_Cache.size() < static_cast<size_t>(m_ProjectLimit);
    // Keyboards need free memory at this moment, while screens are refused only in reduced mode.
    const bool keep = countAllows && (keyboard ? HasRoom() : !m_Reduced);
    if (keep) {
        m_Cache[Key(id, kind)] = screen;
        return;
    }
    // The object stays alive until the next flush, so the caller of LoadNow can still use it.
    m_Released.push_back(Released{screen, id, keyboard});
    m_ReleasePending = true;
}

// The unfilled part of the image cache counts as already spent, since images may still claim it.
// With a minimum of 20 MB and 30 MB unfilled, more than 50 MB must be free.
bool Manager::HasRoom() const
{
    const uint64_t unfilled = m_Images ? m_Images->GetUnfilled() : 0;
    return m_Memory() > m_MinimumFree + unfilled;
}

// Reacts to low memory in two stages, one per call at most. The first stage stops growth; from
// then on, later calls watch for the critical mark and for recovery after it. The warning mark
// lies WarningReserve above the critical one.
void Manager::CheckMemory()
{
    const uint64_t unfilled = m_Images ? m_Images->GetUnfilled() : 0;
    const uint64_t available = m_Memory();
    if (!m_WatchCritical) {
        if (available < m_MinimumFree + WarningReserve + unfilled) {
            // Freezes the plan at what is cached now: with six objects held, later plans cover at
            // most six.
            m_PlanLimit = std::min(static_cast<uint32_t>(m_Cache.size()),
                                   static_cast<uint32_t>(static_cast<int32_t>(m_ProjectLimit)));
            m_Queue.clear();
            m_WatchCritical = true;
        }
        return;
    }
    if (available < m_MinimumFree + unfilled) {
        m_PrefetchEnabled = false;
        // Entered once per shortage, because a second EnterReducedMode would overwrite the image
        // cache size that is kept for the way back.
        if (!m_Reduced) {
            m_Reduced = true;
            if (m_Images)
                m_Images->EnterReducedMode();
        }
        Clear();
        // Clear only marks the objects; flushing here gives their memory back at once.
        FlushPendingHandlers();
        return;
    }
    if (m_Reduced) {
        m_Reduced = false;
        if (m_Images)
            m_Images->LeaveReducedMode();
        // Restores the project's choice instead of simply switching on, so a project limit of zero
        // stays without prefetch.
        m_PrefetchEnabled = m_PrefetchAllowed;
        m_PlanLimit = DefaultPlanLimit;
        m_WatchCritical = false;
    }
}

// Ranks what may be needed after shown, queues the best entries and releases cached objects
// outside the plan. Weights add up: a link of weight 80 on shown that left also has with 60 ends
// at 80 + 30 = 110. It loads nothing itself and does not stop a request that is already running.
void Manager::PlanPrefetch(Screens::ScreenAbs& shown, Screens::ScreenAbs* left)
{
    if (!m_PrefetchEnabled)
        return;
    m_Candidates.clear();
    // The highest weight and the first place keep the shown screen at the front, so with a plan
    // limit of at least one it stays in the cache.
    m_Candidates.push_back(PrefetchCandidate{shown.GetId(), ScreenKind, 255});
    for (const Screens::ScreenReference& link : shown.GetReferences())
        m_Candidates.push_back(PrefetchCandidate{link.id, link.kind, link.weight});
    if (shown.GetBackWeight() != 0 && left != nullptr) {
        CandidateList back{PrefetchCandidate{left->GetId(), ScreenKind, shown.GetBackWeight()}};
        MergeCandidates(m_Candidates, back, 1);
        // Appended before the links of left are merged, so that a link pointing at left itself
        // adds to this entry.
        m_Candidates.insert(m_Candidates.end(), back.begin(), back.end());
        CandidateList links;
        for (const Screens::ScreenReference& link : left->GetReferences())
            links.push_back(PrefetchCandidate{link.id, link.kind, link.weight});
        MergeCandidates(m_Candidates, links, 2);
        for (PrefetchCandidate link : links) {
            // New links are halved just as the divisor of 2 halves those that were merged.
            link.weight = static_cast<uint8_t>(link.weight >> 1);
            m_Candidates.push_back(link);
        }
    }
    CandidateList history =
        HistoryCandidates(m_Root != nullptr ? m_Root->GetScreenHistory() : std::vector<uint16_t>{});
    MergeCandidates(m_Candidates, history, 1);
    m_Candidates.insert(m_Candidates.end(), history.begin(), history.end());
    // A stable sort leaves equal weights in the order they were added: shown, its links, the way
    // back, then the history.
    std::stable_sort(
        m_Candidates.begin(), m_Candidates.end(),
        [](const PrefetchCandidate& a, const PrefetchCandidate& b) { return a.weight > b.weight; });
    const size_t n = std::min<size_t>(m_PlanLimit, m_Candidates.size());
    m_Queue.clear();
    for (size_t i = 0; i < n; ++i) {
        if (Queueable(m_Candidates[i]))
            m_Queue.push_back(Request{m_Candidates[i].id, m_Candidates[i].kind});
    }
    m_Candidates.resize(n);
    // The queue already holds the order by weight, so the list can be sorted again by id and kind.
    // The binary search below needs exactly this order.
    std::sort(m_Candidates.begin(), m_Candidates.end(),
              [](const PrefetchCandidate& a, const PrefetchCandidate& b) {
                  return std::tie(a.id, a.kind) < std::tie(b.id, b.kind);
              });
    for (auto it = m_Cache.begin(); it != m_Cache.end();) {
        const bool planned =
            std::binary_search(m_Candidates.begin(), m_Candidates.end(),
                               PrefetchCandidate{it->first.first, it->first.second, 0},
                               [](const PrefetchCandidate& a, const PrefetchCandidate& b) {
                                   return std::tie(a.id, a.kind) < std::tie(b.id, b.kind);
                               });
        if (planned) {
            ++it;
            continue;
        }
        // Only marked here: the screen being left may still be in use, and FlushPendingHandlers
        // decides when it goes.
        m_Released.push_back(Released{it->second, it->first.first, !IsScreen(it->first.second)});
        m_ReleasePending = true;
        it = m_Cache.erase(it);
    }
}

// Does one step of prefetch work. True means that a request was handled, even if it was dropped,
// so the caller can go on calling until false.
bool Manager::ProcessPrefetchQueue()
{
    if (m_Running) {
        ScreenLoaderAbs* loader = LoaderOf(m_RunningRequest.kind);
        if (loader != nullptr && loader->InProgress()) {
            RunRequest(m_RunningRequest);
            return true;
        }
        // The loader is no longer busy, so the last request is over and the next one can be taken
        // in the same call.
        m_Running = false;
    }
    if (m_Queue.empty())
        return false;
    m_RunningRequest = m_Queue.front();
    m_Queue.pop_front();
    m_Running = true;
    RunRequest(m_RunningRequest);
    return true;
}

// Starts a request or carries it one step further. A request that fails, is already cached or
// finds no room is dropped and not queued again.
void Manager::RunRequest(const Request& request)
{
    if (!Queueable(PrefetchCandidate{request.id, request.kind, 0}))
        return;
    ScreenLoaderAbs* loader = LoaderOf(request.kind);
    if (loader == nullptr)
        return;
    // Cache and room are tested only at the start; a load under way continues, and Insert judges
    // memory again at its end.
    if (!loader->InProgress()) {
        if (IsCached(request.id, request.kind) || !HasRoom())
            return;
        if (!loader->Start(request.id, request.kind)) {
            SystemMessage::PostFileReadError(loader->GetFileName(request.id, request.kind));
            return;
        }
    }
    switch (loader->ReadNext()) {
    case ScreenLoaderAbs::Step::More:
        return;
    case ScreenLoaderAbs::Step::Failed:
        SystemMessage::PostFileReadError(loader->GetFileName(request.id, request.kind));
        loader->Close();
        return;
    case ScreenLoaderAbs::Step::Done:
        if (std::unique_ptr<Screens::ScreenBase> object = loader->Take())
            Insert(std::move(object), request.id, request.kind);
        return;
    }
}

// Takes an object out of use in a fixed order: the root leaves it if it is the current screen, the
// parent lets go of it, then it is deleted. Deleting earlier would leave both with a dangling
// pointer.
void Manager::ReleaseObject(const Released& released)
{
    Screens::ScreenBase* object = released.object;
    if (!released.keyboard && m_Root != nullptr && m_Root->GetCurrentScreen() == object)
        m_Root->LeaveScreen(*object);
    if (object->GetParent() != nullptr)
        object->GetParent()->RemoveObject(object);
    delete object;
}

// Deletes the objects marked for release, except screens that are still needed. It returns at once
// when nothing was marked since the last run, so objects kept here wait until a later release sets
// the flag again.
void Manager::FlushPendingHandlers()
{
    if (!m_ReleasePending)
        return;
    m_ReleasePending = false;
    const Screens::ScreenAbs* current = m_Root != nullptr ? m_Root->GetCurrentScreen() : nullptr;
    const uint16_t requested = m_Root != nullptr ? m_Root->GetRequestedScreenId() : NoScreen;
    std::vector<Released> kept;
    std::vector<Released> queue;
    // Works on a separate list, because leaving a screen can add to m_Released and would upset a
    // loop over it.
    queue.swap(m_Released);
    for (const Released& released : queue) {
        // Screens are compared by id, so an older object with the id of the current screen is kept
        // too. The requested screen is spared only under a positive project limit. Keyboards are
        // never kept.
        const bool keep =
            !released.keyboard &&
            ((current != nullptr && released.id == current->GetId()) ||
             (m_ProjectLimit > 0 && requested != NoScreen && released.id == requested));
        if (keep)
            kept.push_back(released);
        else
            ReleaseObject(released);
    }
    // Objects released while flushing (a leave that queued more) stay for the next flush.
    kept.insert(kept.end(), m_Released.begin(), m_Released.end());
    m_Released.swap(kept);
}

bool Manager::LoadKeyboard(uint16_t id, uint8_t valueKind, Screens::ScreenBase& keyboard)
{
    if (!m_KeyboardLoader)
        return false;
    // A keyboard prefetch in progress is asked for again later.
    if (m_Running && LoaderOf(m_RunningRequest.kind) == m_KeyboardLoader.get()) {
        // Has to happen before the loader is called, as its LoadKeyboard closes the list in
        // progress.
        if (m_KeyboardLoader->InProgress())
            m_Queue.push_front(m_RunningRequest);
        m_Running = false;
    }
    return m_KeyboardLoader->LoadKeyboard(id, valueKind, keyboard);
}

void Manager::CloseKeyboard()
{
    if (m_KeyboardLoader)
        m_KeyboardLoader->CloseKeyboard();
}

// Gives up the queue, the running request and the whole cache. The objects are only marked, so
// they live on until FlushPendingHandlers runs.
void Manager::Clear()
{
    m_Queue.clear();
    m_Running = false;
    for (const auto& [key, object] : m_Cache)
        m_Released.push_back(Released{object, key.first, !IsScreen(key.second)});
    m_Cache.clear();
    m_ReleasePending = true;
    if (m_ScreenLoader)
        m_ScreenLoader->Close();
}

} // namespace Resource
