// The kit's resource manager: fonts and images registered under ids, loaded on their first
// request, counted by user and freed (or, for cached images, kept in the image cache) when the
// last user lets go. Fonts go to the installed font wrapper, images to the installed graphics
// wrapper. GUI thread only.
#pragma once

#include <kitgfx/export.h>

#include <kit/FntWrap.h>
#include <kit/GUIImageCache.h>
#include <kit/GUIImageData.h>
#include <kit/GfxWrap.h>

#include <map>
#include <string>

class KIT_GFX_EXPORT CGUIResourceManager
{
public:
    static CGUIResourceManager& Instance();
    // Frees everything it loaded and forgets all registrations.
    static void Destroy();

    // --- Fonts -------------------------------------------------------------------------------
    // A new font id for the file (or family), pixel size and style bits (FontStyle_t); the
    // same triple registered again gives the same id.
    FontResource_t RegisterFontResource(const std::string& name, uint32_t size, uint32_t style);
    // Registers under a fixed id (replacing an earlier registration of it).
    void RegisterFontResource(FontResource_t id, const std::string& name, uint32_t size,
                              uint32_t style = FNT_NORMAL);
    // One more user; the first loads the font into the font wrapper.
    void RequestFontResource(FontResource_t id);
    // One user less; the last frees the font in the font wrapper. Unknown ids are ignored.
    void FreeFontResource(FontResource_t id);
    // 0 for an unknown id.
    uint32_t GetFontSize(FontResource_t id) const;
    uint32_t GetFontStyle(FontResource_t id) const;
    std::string GetFontName(FontResource_t id) const;
    uint32_t GetFontUserCount(FontResource_t id) const;

    // --- Images ------------------------------------------------------------------------------
    // Registers an image file as a dynamic image under a new id; `cached` keeps it loaded in
    // the image cache after its last user. The same path again gives its id (and takes the
    // new flag). The graphics wrapper's image table grows as needed.
    ImageResource_t RegisterDynamicImage(const std::string& path, bool cached = true);
    // A temporary image file (camera frames, written pictures): not cached, so that every
    // first request after the last release reads the file again.
    ImageResource_t RegisterTemporaryImage(const std::string& path)
    {
        return RegisterDynamicImage(path, false);
    }
    // An image whose user puts its pixels into the graphics wrapper's slot itself (video and page
    // pictures): registered as a temporary image under the name, with the wrapper's table grown
    // to hold it, which no request does for such a slot.
    ImageResource_t RegisterPixelSlot(const std::string& name);
    // Grows the installed wrapper's table to hold the id; false (reported) when it cannot.
    bool EnsureImageSlot(ImageResource_t id);
    // Pixels decoded off the GUI thread (a camera's worker) for a registered image: its next load
    // takes them, without reading or decoding its file, and a later one reads the file again. A
    // second supply before that load replaces the first.
    void SupplyDecodedImage(ImageResource_t id, CGUIImageData image);
    // Drops pixels supplied and not yet loaded.
    void ForgetDecodedImage(ImageResource_t id) { m_Supplied.erase(id); }
    // Registers a name (file or memory block) under a fixed id, e.g. the reserved ids.
    void RegisterImageResource(ImageResource_t id, const std::string& name, bool cached = true);
    // One more user; the first loads the image (a failed load shows an error picture).
    void RequestImageResource(ImageResource_t id);
    // The same as a request: the controls' word for it.
    void ReferenceImage(ImageResource_t id) { RequestImageResource(id); }
    // One user less; at the last the image goes to the cache or is unloaded.
    void FreeImageResource(ImageResource_t id);
    std::string GetImageName(ImageResource_t id) const; // empty for unknown ids
    uint32_t GetImageUserCount(ImageResource_t id) const;
    bool IsImageRegistered(ImageResource_t id) const { return m_Images.count(id) != 0; }

    // While set (the default), cached images without a user stay loaded; clearing it unloads
    // every image that has no user.
    void SetKeepImages(bool keep);
    bool GetKeepImages() const { return m_KeepImages; }
    // Pixels one image may have whatever the budget: a full 4K display.
    static constexpr uint64_t kMinImagePixels = 3840u * 2160u;
    // Byte budget of the image cache: every loaded cached image counts, in use or not; a
    // smaller budget unloads the oldest idle ones at once. The image loader's bound on one
    // image follows it: budget / 4 pixels, at least kMinImagePixels.
    void SetImageCacheSize(uint64_t bytes);
    uint64_t GetImageCacheSize() const { return m_Cache.GetMaxSize(); }
    uint64_t GetImageCacheUsage() const { return m_Cache.GetUsedSize(); }

private:
    CGUIResourceManager();
    ~CGUIResourceManager();

    struct FontEntry
    {
        std::string name;
        uint32_t size = 0;
        uint32_t style = 0;
        uint32_t users = 0;
    };
    struct ImageEntry
    {
        std::string name;
        bool cached = true;
        uint32_t users = 0;
        bool loaded = false;
    };
    void LoadImage(ImageResource_t id, ImageEntry& entry);
    // False (reported) when the wrapper's table cannot hold the id.
    static bool GrowImageTable(CGfxWrap& gfx, ImageResource_t id);
    void SetCached(ImageResource_t id, ImageEntry& entry, bool cached);
    void UnloadImages(const std::vector<ImageResource_t>& ids);

    std::map<FontResource_t, FontEntry> m_Fonts;
    std::map<ImageResource_t, ImageEntry> m_Images;
    std::map<std::string, ImageResource_t> m_ImageByPath;
    std::map<ImageResource_t, CGUIImageData> m_Supplied;
    FontResource_t m_NextFont = 1;
    ImageResource_t m_NextImage = FIRST_DYNAMIC_IMAGE;
    bool m_KeepImages = true;
    CGUIImageCache m_Cache;
};
