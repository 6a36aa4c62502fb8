/*
 * Finds font files by file name or by family. The registry keeps a list of files added at run
 * time, reading family and style through FreeType once per file, and its lookups then work on that
 * list alone. Installed fonts are a separate search that asks fontconfig and leaves the registry
 * untouched. The registry's list and default path share one mutex, while the fontconfig search has
 * its own.
 */
#include "FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#ifndef HALYARD_DEFAULT_FONT
// Used when the build defines no path of its own; DefaultPath() returns it as long as the set path
// is empty.
#define HALYARD_DEFAULT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace KitGfx {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The size test must come first: std::equal takes its length from a alone and would read past
    // a shorter b. The casts are needed because std::tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

FontRegistry& FontRegistry::Get()
{
    static FontRegistry registry;
    return registry;
}

bool FontRegistry::Add(const std::string& path)
{
    {
        std::lock_guard lock(m_Mutex);
        for (const Entry& entry : m_Entries)
            if (entry.path == path)
                return true;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    Entry entry;
    // Index 0 opens the first face, so a collection file is known by that face's family and style
    // only.
    bool ok = FT_New_Face(library, path.c_str(), 0, &face) == 0;
    if (ok) {
        entry.path = path;
        entry.fileName = std::filesystem::path(path).filename().string();
        // FreeType may give no family name, hence the null test. The name belongs to the face and
        // has to be copied before FT_Done_Face.
        entry.family = face->family_name ? face->family_name : "";
        entry.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!ok)
        return false;
    std::lock_guard lock(m_Mutex);
    m_Entries.push_back(std::move(entry));
    return true;
}

bool FontRegistry::Remove(const std::string& path)
{
    std::lock_guard lock(m_Mutex);
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [&](const Entry& e) { return e.path == path; });
    if (it == m_Entries.end())
        return false;
    m_Entries.erase(it);
    return true;
}

std::string FontRegistry::FindFile(const std::string& fileName) const
{
    std::lock_guard lock(m_Mutex);
    for (const Entry& entry : m_Entries)
        if (EqualNoCase(entry.fileName, fileName))
            return entry.path;
    return {};
}

std::string FontRegistry::FindFamily(const std::string& family, bool bold, bool italic) const
{
    std::lock_guard lock(m_Mutex);
    std::string any;
    for (const Entry& entry : m_Entries) {
        if (!EqualNoCase(entry.family, family))
            continue;
        if (entry.bold == bold && entry.italic == italic)
            return entry.path;
        // Keeps the first file of the family in order of registration as a fallback. With a
        // regular and then an italic file registered, a request for bold returns the regular one.
        if (any.empty())
            any = entry.path;
    }
    return any;
}

std::string FontRegistry::DefaultPath() const
{
    std::lock_guard lock(m_Mutex);
    return m_DefaultPath.empty() ? std::string(HALYARD_DEFAULT_FONT) : m_DefaultPath;
}

void FontRegistry::SetDefaultPath(const std::string& path)
{
    std::lock_guard lock(m_Mutex);
    m_DefaultPath = path;
}

std::string FindInstalledFamily(const std::string& family, bool bold, bool italic)
{
    static std::mutex mutex; // fontconfig's configuration is shared
    std::lock_guard lock(mutex);
    // Runs once, under the lock above; a failed start is remembered too, so later calls return
    // empty without trying again.
    static const bool ready = [] {
        if (!FcInit())
            return false;
        std::atexit(FcFini); // hands back fontconfig's caches, which leak checkers report
        return true;
    }();
    if (!ready)
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string best, any;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            // These values stand when the pattern has no weight or slant, so such a font counts as
            // regular and upright.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
            const bool isBold = weight >= FC_WEIGHT_BOLD;
            const bool isItalic = slant != FC_SLANT_ROMAN;
            const bool regularWeight = weight == FC_WEIGHT_REGULAR || weight == FC_WEIGHT_BOOK;
            const std::string path = reinterpret_cast<const char*>(file);
            // Heavier weights than bold also pass as bold. For a non-bold request the weight must
            // be regular or book, so a light or medium face can only become the fallback in any.
            if (isBold == bold && isItalic == italic && (bold || regularWeight)) {
                if (best.empty() || path < best)
                    best = path; // the same pick on every run
            } else if (any.empty() || path < any)
                any = path;
        }
        FcFontSetDestroy(fonts);
    }
    // The chosen paths are std::string copies, so they outlive the fontconfig objects freed here.
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return best.empty() ? any : best;
}

} // namespace KitGfx
