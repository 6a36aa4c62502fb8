/*
 * Maps font and image ids to names and counts their users, so that fonts and pictures are loaded
 * on the first request and released when no longer needed. Registering only records an entry
 * unless it already has users; Request and Free move the count and drive CFntWrap and CGfxWrap.
 * For images, m_Cache decides which pictures may stay: its calls return the ids that must go, and
 * these are passed to UnloadImages. No lock is taken here, so calls from several threads need one
 * outside.
 */
#include <kit/GUIResourceManager.h>

#include <kit/GUIImageLoader.h>

#include <algorithm>

namespace {
CGUIResourceManager* g_Manager = nullptr;
}

CGUIResourceManager& CGUIResourceManager::Instance()
{
    if (!g_Manager)
        g_Manager = new CGUIResourceManager();
    return *g_Manager;
}

CGUIResourceManager::CGUIResourceManager()
{
    // Passing the cache's own size back in sets the matching pixel limit in CGUIImageLoader from
    // the start.
    SetImageCacheSize(m_Cache.GetMaxSize());
}

// References from an earlier Instance call dangle after this; the next Instance call builds a new
// manager without registrations.
void CGUIResourceManager::Destroy()
{
    delete g_Manager;
    g_Manager = nullptr;
}

CGUIResourceManager::~CGUIResourceManager()
{
    // Either wrapper may already be gone at this point, in which case there is nothing left to
    // release through it.
    CFntWrap* fonts = CFntWrap::GetInstance();
    for (auto& [id, entry] : m_Fonts)
        if (entry.users > 0 && fonts)
            fonts->FreeFont(id);
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    for (auto& [id, entry] : m_Images)
        if (entry.loaded && gfx && gfx->IsValidImageId(id))
            gfx->UnloadImg(id);
}

// --- Fonts -----------------------------------------------------------------------------------

FontResource_t CGUIResourceManager::RegisterFontResource(const std::string& name, uint32_t size,
                                                         uint32_t style)
{
    // The same name, size and style share one id. Ids below 1 are passed over, so a caller is not
    // handed one of them.
    for (const auto& [id, entry] : m_Fonts)
        if (id >= 1 && entry.name == name && entry.size == size && entry.style == style)
            return id;
    const FontResource_t id = m_NextFont++;
    m_Fonts[id] = FontEntry{name, size, style, 0};
    return id;
}

void CGUIResourceManager::RegisterFontResource(FontResource_t id, const std::string& name,
                                               uint32_t size, uint32_t style)
{
    // The id may be in use already: its user count survives the new description, and the font is
    // created again at once so that its users see the change.
    FontEntry& entry = m_Fonts[id];
    const uint32_t users = entry.users;
    entry = FontEntry{name, size, style, users};
    if (users > 0)
        if (CFntWrap* fonts = CFntWrap::GetInstance())
            fonts->CreateFont(id, name, size, style);
    // Automatic ids stay above every id registered by hand: after id 40 the next one is at least
    // 41.
    if (id >= m_NextFont)
        m_NextFont = id + 1;
}

void CGUIResourceManager::RequestFontResource(FontResource_t id)
{
    const auto it = m_Fonts.find(id);
    if (it == m_Fonts.end())
        return;
    FontEntry& entry = it->second;
    CFntWrap* fonts = CFntWrap::GetInstance();
    // The count rises whether or not a wrapper exists. The second test restores a font that the
    // current wrapper does not have although it already has users.
    if (entry.users++ == 0 || (fonts && !fonts->HasFont(id)))
        if (fonts)
            fonts->CreateFont(id, entry.name, entry.size, entry.style);
}

void CGUIResourceManager::FreeFontResource(FontResource_t id)
{
    const auto it = m_Fonts.find(id);
    if (it == m_Fonts.end() || it->second.users == 0)
        return;
    if (--it->second.users == 0)
        if (CFntWrap* fonts = CFntWrap::GetInstance())
            fonts->FreeFont(id);
}

uint32_t CGUIResourceManager::GetFontSize(FontResource_t id) const
{
    const auto it = m_Fonts.find(id);
    return it == m_Fonts.end() ? 0 : it->second.size;
}

uint32_t CGUIResourceManager::GetFontStyle(FontResource_t id) const
{
    const auto it = m_Fonts.find(id);
    return it == m_Fonts.end() ? 0 : it->second.style;
}

std::string CGUIResourceManager::GetFontName(FontResource_t id) const
{
    const auto it = m_Fonts.find(id);
    return it == m_Fonts.end() ? std::string() : it->second.name;
}

uint32_t CGUIResourceManager::GetFontUserCount(FontResource_t id) const
{
    const auto it = m_Fonts.find(id);
    return it == m_Fonts.end() ? 0 : it->second.users;
}

// --- Images ----------------------------------------------------------------------------------

ImageResource_t CGUIResourceManager::RegisterDynamicImage(const std::string& path, bool cached)
{
    // One path has one id; asking again can only change whether the picture is cached.
    if (const auto it = m_ImageByPath.find(path); it != m_ImageByPath.end()) {
        SetCached(it->second, m_Images[it->second], cached);
        return it->second;
    }
    const ImageResource_t id = m_NextImage++;
    RegisterImageResource(id, path, cached);
    return id;
}

void CGUIResourceManager::RegisterImageResource(ImageResource_t id, const std::string& name,
                                                bool cached)
{
    ImageEntry& entry = m_Images[id];
    // Giving an id a new name drops the old path, or a lookup of that path would still return this
    // id.
    if (!entry.name.empty() && entry.name != name) {
        m_ImageByPath.erase(entry.name);
        if (entry.loaded)
            UnloadImages({id}); // the old picture must not stand for the new name
    }
    entry.name = name;
    SetCached(id, entry, cached);
    // Fixed ids below FIRST_DYNAMIC_IMAGE stay out of the path map, so RegisterDynamicImage gives
    // such a path an id of its own.
    if (id >= FIRST_DYNAMIC_IMAGE) {
        m_ImageByPath[name] = id;
        if (id >= m_NextImage)
            m_NextImage = id + 1;
    }
    // Users who requested the id before the rename get the new picture without asking again.
    if (entry.users > 0 && !entry.loaded)
        LoadImage(id, entry);
}

// Fills the wrapper's slot from a picture handed to SupplyDecodedImage if there is one, otherwise
// from the file named in the entry. A supplied picture is used once and then dropped, so a later
// reload goes by name.
void CGUIResourceManager::LoadImage(ImageResource_t id, ImageEntry& entry)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (!gfx || !GrowImageTable(*gfx, id))
        return;
    const auto supplied = m_Supplied.find(id);
    if (supplied != m_Supplied.end()) {
        gfx->LoadImg(supplied->second, id);
        m_Supplied.erase(supplied);
    } else {
        gfx->LoadImg(entry.name, id);
    }
    // A failed load may leave an error picture in the slot. That counts as loaded too, so the file
    // is not tried again at every request.
    entry.loaded = gfx->ImageExists(id);
    if (entry.loaded && entry.cached)
        UnloadImages(m_Cache.Use(id, gfx->GetImgSize(id)));
}

// Negative ids are reserved and need no growth. With 100 slots, id 100 asks for max(101, 200) =
// 200, while id 500 asks for 501. If the larger step is refused, the exact size is tried before an
// error is reported.
bool CGUIResourceManager::GrowImageTable(CGfxWrap& gfx, ImageResource_t id)
{
    if (id < 0 || static_cast<uint32_t>(id) < gfx.GetNOFImages())
        return true;
    // Grow in steps so that registering many images does not resize every time.
    const uint32_t wanted =
        std::max<uint32_t>(static_cast<uint32_t>(id) + 1, gfx.GetNOFImages() * 2);
    if (gfx.SetNOFImages(wanted) || gfx.SetNOFImages(static_cast<uint32_t>(id) + 1))
        return true;
    CGfxWrap::ReportError("CGUIResourceManager: image table cannot hold image " +
                          std::to_string(id) + ".\n");
    return false;
}

bool CGUIResourceManager::EnsureImageSlot(ImageResource_t id)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    return gfx != nullptr && GrowImageTable(*gfx, id);
}

ImageResource_t CGUIResourceManager::RegisterPixelSlot(const std::string& name)
{
    const ImageResource_t id = RegisterDynamicImage(name, false);
    EnsureImageSlot(id);
    return id;
}

void CGUIResourceManager::SupplyDecodedImage(ImageResource_t id, CGUIImageData image)
{
    // A picture for an unregistered id is discarded; otherwise it waits for the next LoadImage and
    // replaces one still waiting.
    if (m_Images.count(id) != 0)
        m_Supplied[id] = std::move(image);
}

void CGUIResourceManager::SetCached(ImageResource_t id, ImageEntry& entry, bool cached)
{
    if (entry.cached == cached) {
        return;
    }
    entry.cached = cached;
    if (!entry.loaded) {
        return;
    }
    if (!cached) {
        // A temporary image is read again after its last user: an idle copy goes now.
        m_Cache.Remove(id);
        if (entry.users == 0)
            UnloadImages({id});
    } else if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        // A picture that becomes cached must first be entered with its size; if nobody uses it, it
        // is then released at once so that the cache can treat it as idle.
        UnloadImages(m_Cache.Use(id, gfx->GetImgSize(id)));
        if (entry.users == 0)
            UnloadImages(m_Cache.Release(id));
    }
}

void CGUIResourceManager::RequestImageResource(ImageResource_t id)
{
    const auto it = m_Images.find(id);
    if (it == m_Images.end())
        return;
    ImageEntry& entry = it->second;
    ++entry.users;
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    // The slot can be empty although the entry says loaded, for example after another wrapper was
    // installed, so the wrapper is asked as well.
    if (!entry.loaded || (gfx && !gfx->ImageExists(id)))
        LoadImage(id, entry);
    else if (entry.cached)
        UnloadImages(m_Cache.Use(id));
}

void CGUIResourceManager::FreeImageResource(ImageResource_t id)
{
    const auto it = m_Images.find(id);
    if (it == m_Images.end() || it->second.users == 0)
        return;
    ImageEntry& entry = it->second;
    // Further users keep the picture as it is; without a loaded picture there is nothing to give
    // back.
    if (--entry.users > 0 || !entry.loaded)
        return;
    // An idle picture stays only if it is cached, keeping is switched on and the cache still lists
    // it; otherwise it goes now.
    if (entry.cached && m_KeepImages && m_Cache.Contains(id))
        UnloadImages(m_Cache.Release(id));
    else
        UnloadImages({id});
}

// The common way out for pictures. The cache entry is removed even if the picture is not loaded,
// and loaded is cleared even without a wrapper, so the books agree. User counts stay untouched: an
// evicted picture that still has users comes back with the next request.
void CGUIResourceManager::UnloadImages(const std::vector<ImageResource_t>& ids)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    for (ImageResource_t id : ids) {
        m_Cache.Remove(id);
        const auto it = m_Images.find(id);
        if (it == m_Images.end() || !it->second.loaded)
            continue;
        it->second.loaded = false;
        if (gfx && gfx->IsValidImageId(id))
            gfx->UnloadImg(id);
    }
}

std::string CGUIResourceManager::GetImageName(ImageResource_t id) const
{
    const auto it = m_Images.find(id);
    return it == m_Images.end() ? std::string() : it->second.name;
}

uint32_t CGUIResourceManager::GetImageUserCount(ImageResource_t id) const
{
    const auto it = m_Images.find(id);
    return it == m_Images.end() ? 0 : it->second.users;
}

void CGUIResourceManager::SetKeepImages(bool keep)
{
    m_KeepImages = keep;
    if (!keep)
        UnloadImages(m_Cache.TakeIdle());
}

// The budget also sets the largest picture the decoders accept, at 4 bytes a pixel: 40,000,000
// bytes allow 10,000,000 pixels, or kMinImagePixels if that is more.
void CGUIResourceManager::SetImageCacheSize(uint64_t bytes)
{
    m_Cache.SetMaxSize(bytes);
    // No single image may take more than the whole budget, nor may a small budget refuse a
    // picture of a full display.
    CGUIImageLoader::SetMaxPixels(std::max<uint64_t>(bytes / 4, kMinImagePixels));
    // A smaller budget takes effect at once, not at the next load.
    UnloadImages(m_Cache.Trim());
}
