#include <kit/FntWrapFreeType.h>

#include <kit/GUIResourceFileHandler.h>
#include <kit/GUITrace.h>
#include <kit/GfxWrap.h>

#include "FontRegistry.h"
#include "Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

std::atomic<bool> g_Mono{false};
std::atomic<bool> g_StyleEmulation{true};
std::atomic<bool> g_Kerning{true};

constexpr FontResource_t kInternalFont = INT32_MIN; // used while no font is loaded
constexpr uint32_t kInternalSize = 14;
constexpr size_t kKerningPairs = 1u << 16;
constexpr size_t kAdvances = 1u << 16;
constexpr size_t kGlyphsKept = 64;

std::string Stem(const std::string& name)
{
    const std::filesystem::path path(name);
    const std::string ext = path.extension().string();
    if (KitGfx::EqualNoCase(ext, ".ttf") || KitGfx::EqualNoCase(ext, ".otf") ||
        KitGfx::EqualNoCase(ext, ".ttc"))
        return path.stem().string();
    return path.filename().string();
}

} // namespace

struct CFntWrapFreeType::Impl
{
    struct Font
    {
        // The bytes of a face opened from memory, shared with the other sizes and styles of the
        // same block.
        std::shared_ptr<const std::vector<uint8_t>> memory;
        FT_Face face = nullptr;
        FT_Face fallback = nullptr; // the default font at the same size, for missing glyphs
        bool fallbackTried = false;
        uint32_t size = 0;
        uint32_t style = 0;
        bool embolden = false;
        uint64_t serial = 0; // primary face; serial + 1 is the fallback face
        int32_t ascender = 0;
        int32_t descender = 0;
        // What layout asks of FreeType for every character, remembered: the face and glyph
        // index of the first code points, and the kerning of the pairs met (keyed by face, left
        // and right glyph). Both belong to the font's faces and go with them.
        std::array<std::pair<FT_Face, FT_UInt>, 256> resolved{};
        std::array<bool, 256> isResolved{};
        std::unordered_map<uint64_t, FT_Pos> kerning;
    };
    struct Glyph
    {
        std::vector<uint8_t> coverage;
        uint32_t width = 0, height = 0;
        int32_t left = 0, top = 0;
        FT_Pos advance = 0; // 26.6
        uint64_t key = 0;
    };

    FT_Library library = nullptr;
    std::map<FontResource_t, Font> fonts;
    std::unordered_map<uint64_t, Glyph> glyphs;
    // Advances of glyphs measured but not drawn (same keys as glyphs): measuring renders
    // nothing, so that its cost does not grow with the size.
    std::unordered_map<uint64_t, FT_Pos> advances;
    size_t glyphBytes = 0;
    size_t largestGlyph = 0; // bytes of the largest glyph rendered so far
    size_t budget = 0;
    uint64_t nextSerial = 1;
    // The memory blocks that open faces use, by name: a project opens its font once for every
    // size and style, and each of them kept a whole copy of the file.
    std::map<std::string, std::weak_ptr<const std::vector<uint8_t>>> memoryBlocks;

    ~Impl()
    {
        for (auto& [id, font] : fonts)
            Close(font);
        if (library)
            FT_Done_FreeType(library);
    }

    static void Close(Font& font)
    {
        if (font.fallback)
            FT_Done_Face(font.fallback);
        if (font.face)
            FT_Done_Face(font.face);
        font.face = font.fallback = nullptr;
    }

    FT_Face OpenFile(const std::string& path, uint32_t size)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
            return nullptr;
        if (FT_Set_Pixel_Sizes(face, 0, size) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        return face;
    }

    // The resource handler's block of `name` (or of its file name), the one already in use when
    // it holds the same bytes; null when the handler has neither.
    std::shared_ptr<const std::vector<uint8_t>> MemoryBlock(const std::string& name,
                                                            const std::string& fileName)
    {
        std::string key = name;
        std::vector<uint8_t> bytes;
        if (!CGUIResourceFileHandler::ReadMemory(key, bytes)) {
            key = fileName;
            if (key.empty() || !CGUIResourceFileHandler::ReadMemory(key, bytes))
                return nullptr;
        }
        auto& slot = memoryBlocks[key];
        if (auto used = slot.lock(); used && *used == bytes)
            return used;
        auto block = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        slot = block;
        return block;
    }

    // Opens the face for `name` in the order memory block, file, registered file, registered
    // family, installed family; false (and the default font) when none opens.
    bool Open(Font& font, const std::string& name, uint32_t size, bool bold, bool italic)
    {
        const std::string fileName = std::filesystem::path(name).filename().string();
        if (auto bytes = MemoryBlock(name, fileName)) {
            FT_Face face = nullptr;
            if (FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0,
                                   &face) == 0) {
                if (FT_Set_Pixel_Sizes(face, 0, size) == 0) {
                    font.memory = std::move(bytes);
                    font.face = face;
                    return true;
                }
                FT_Done_Face(face);
            }
        }
        std::vector<std::string> candidates;
        std::error_code error;
        if (!name.empty() && std::filesystem::is_regular_file(name, error))
            candidates.push_back(name);
        const KitGfx::FontRegistry& registry = KitGfx::FontRegistry::Get();
        if (auto path = registry.FindFile(fileName); !path.empty())
            candidates.push_back(path);
        const std::string family = Stem(name);
        if (auto path = registry.FindFamily(family, bold, italic); !path.empty())
            candidates.push_back(path);
        if (!family.empty())
            if (auto path = KitGfx::FindInstalledFamily(family, bold, italic); !path.empty())
                candidates.push_back(path);
        for (const std::string& path : candidates)
            if ((font.face = OpenFile(path, size)))
                return true;
        font.face = OpenFile(registry.DefaultPath(), size);
        return false;
    }

    FT_Face Fallback(Font& font)
    {
        if (!font.fallbackTried) {
            font.fallbackTried = true;
            font.fallback = OpenFile(KitGfx::FontRegistry::Get().DefaultPath(), font.size);
        }
        return font.fallback;
    }

    // The face and glyph index that draw `cp`: the font's own, else the default font's, else
    // the font's missing-glyph box.
    std::pair<FT_Face, FT_UInt> Resolve(Font& font, char32_t cp)
    {
        if (cp < font.resolved.size()) {
            if (!font.isResolved[cp]) {
                font.resolved[cp] = Look(font, cp);
                font.isResolved[cp] = true;
            }
            return font.resolved[cp];
        }
        return Look(font, cp);
    }

    std::pair<FT_Face, FT_UInt> Look(Font& font, char32_t cp)
    {
        if (FT_UInt index = FT_Get_Char_Index(font.face, cp))
            return {font.face, index};
        if (FT_Face fallback = Fallback(font))
            if (FT_UInt index = FT_Get_Char_Index(fallback, cp))
                return {fallback, index};
        return {font.face, 0};
    }

    static uint64_t GlyphKey(const Font& font, FT_Face face, FT_UInt index, bool mono)
    {
        const uint64_t serial = face == font.face ? font.serial : font.serial + 1;
        return (serial << 33) | (uint64_t{mono} << 32) | index;
    }

    // The glyph's outline in the face's slot, hinted as it is drawn; null when neither it nor
    // the missing-glyph glyph loads.
    static FT_GlyphSlot LoadOutline(const Font& font, FT_Face face, FT_UInt index, bool mono)
    {
        FT_Int32 flags = FT_LOAD_DEFAULT |
                         (mono ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(face, index, flags) != 0 && FT_Load_Glyph(face, 0, flags) != 0)
            return nullptr;
        FT_GlyphSlot slot = face->glyph;
        if (font.embolden && face == font.face)
            FT_GlyphSlot_Embolden(slot);
        return slot;
    }

    // The advance (26.6) the drawn glyph will have, without rendering it; false when it does
    // not load.
    bool GetAdvance(Font& font, FT_Face face, FT_UInt index, FT_Pos& advance)
    {
        const bool mono = g_Mono.load();
        const uint64_t key = GlyphKey(font, face, index, mono);
        if (auto it = glyphs.find(key); it != glyphs.end()) {
            advance = it->second.advance;
            return true;
        }
        if (auto it = advances.find(key); it != advances.end()) {
            advance = it->second;
            return true;
        }
        const FT_GlyphSlot slot = LoadOutline(font, face, index, mono);
        if (slot == nullptr)
            return false;
        if (advances.size() >= kAdvances)
            advances.clear(); // a text of very many different glyphs: start over
        advance = slot->advance.x;
        advances.emplace(key, advance);
        return true;
    }

    const Glyph* GetGlyph(Font& font, FT_Face face, FT_UInt index)
    {
        const bool mono = g_Mono.load();
        const uint64_t key = GlyphKey(font, face, index, mono);
        if (auto it = glyphs.find(key); it != glyphs.end())
            return &it->second;

        const FT_GlyphSlot slot = LoadOutline(font, face, index, mono);
        if (slot == nullptr)
            return nullptr;
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return nullptr;

        Glyph glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = bitmap.width;
        glyph.height = bitmap.rows;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = slot->advance.x;
        glyph.key = key;
        glyph.coverage.resize(size_t{glyph.width} * glyph.height);
        for (uint32_t y = 0; y < glyph.height; ++y) {
            const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (uint32_t x = 0; x < glyph.width; ++x)
                glyph.coverage[size_t{y} * glyph.width + x] =
                    bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((row[x / 8] >> (7 - x % 8)) & 1u ? 255 : 0)
                        : row[x];
        }
        const size_t bytes = glyph.coverage.size() + sizeof(Glyph);
        // Room for at least a text's worth of glyphs of this size: a smaller cache would clear
        // itself within every text and render each of its glyphs anew.
        largestGlyph = std::max(largestGlyph, bytes);
        if (glyphBytes + bytes > std::max(budget, kGlyphsKept * largestGlyph)) {
            glyphs.clear();
            glyphBytes = 0;
        }
        glyphBytes += bytes;
        return &glyphs.emplace(key, std::move(glyph)).first->second;
    }

    FT_Pos Kerning(Font& font, FT_Face face, FT_UInt left, FT_UInt right)
    {
        const uint64_t key = (uint64_t{face != font.face} << 63) | (uint64_t{left} << 32) | right;
        if (auto it = font.kerning.find(key); it != font.kerning.end())
            return it->second;
        FT_Vector delta{};
        const FT_Pos x =
            FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) == 0 ? delta.x : 0;
        if (font.kerning.size() >= kKerningPairs)
            font.kerning.clear(); // a text of very many different pairs: start over
        font.kerning.emplace(key, x);
        return x;
    }

    // The pen's end after the text; with a visitor, each rendered glyph at its pen position.
    // Without one (measuring), only advances are taken.
    FT_Pos Measure(Font& font, const std::string& text, bool kerning)
    {
        return Layout(font, text, kerning, nullptr);
    }

    template <typename Visit>
    FT_Pos Layout(Font& font, const std::string& text, bool kerning, Visit&& visit)
    {
        FT_Pos pen = 0;
        FT_Face previousFace = nullptr;
        FT_UInt previous = 0;
        for (char32_t cp : KitGfx::DecodeUtf8(text)) {
            if (cp < 0x20 || cp == 0x7F)
                continue; // control characters take no room
            const auto [face, index] = Resolve(font, cp);
            if (kerning && face == previousFace && previous && index && FT_HAS_KERNING(face))
                pen += Kerning(font, face, previous, index);
            if constexpr (std::is_null_pointer_v<std::decay_t<Visit>>) {
                FT_Pos advance = 0;
                if (GetAdvance(font, face, index, advance))
                    pen += advance;
            } else if (const Glyph* glyph = GetGlyph(font, face, index)) {
                visit(*glyph, pen);
                pen += glyph->advance;
            }
            previousFace = face;
            previous = index;
        }
        return pen;
    }

    Font* Current(FontResource_t id)
    {
        if (auto it = fonts.find(id); it != fonts.end())
            return &it->second;
        if (auto it = fonts.find(FNT_DEFAULT); it != fonts.end())
            return &it->second;
        for (auto& [key, font] : fonts)
            if (key != kInternalFont)
                return &font;
        if (auto it = fonts.find(kInternalFont); it != fonts.end())
            return &it->second;
        Font font;
        if (!Load(font, KitGfx::FontRegistry::Get().DefaultPath(), kInternalSize, FNT_NORMAL) &&
            !font.face)
            return nullptr;
        return &fonts.emplace(kInternalFont, std::move(font)).first->second;
    }

    bool Load(Font& font, const std::string& name, uint32_t size, uint32_t style)
    {
        const bool bold = (style & FNT_BOLD) != 0;
        const bool italic = (style & FNT_ITALIC) != 0;
        size = size == 0 ? 1 : size;
        if (size > kMaxFontSize) {
            // Larger faces only cost time and memory: no display shows more than this.
            CGUITrace::Warning("CFntWrapFreeType", "font '" + name + "' of size " +
                                                       std::to_string(size) + " clamped to " +
                                                       std::to_string(kMaxFontSize) + ".");
            size = kMaxFontSize;
        }
        const bool found = Open(font, name, size, bold, italic);
        if (!font.face)
            return false;
        font.size = size;
        font.style = style;
        font.serial = nextSerial;
        nextSerial += 2;
        const bool emulate = g_StyleEmulation.load();
        font.embolden = emulate && bold && !(font.face->style_flags & FT_STYLE_FLAG_BOLD);
        if (emulate && italic && !(font.face->style_flags & FT_STYLE_FLAG_ITALIC)) {
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000}; // about 12 degrees
            FT_Set_Transform(font.face, &shear, nullptr);
        }
        const FT_Size_Metrics& metrics = font.face->size->metrics;
        font.ascender = static_cast<int32_t>((metrics.ascender + 63) >> 6);
        font.descender = static_cast<int32_t>(metrics.descender >> 6); // floor, negative
        if (font.ascender - font.descender <= 0) // broken metrics: take the em box
        {
            font.ascender = static_cast<int32_t>(size);
            font.descender = 0;
        }
        return found;
    }
};

CFntWrapFreeType::CFntWrapFreeType(uint32_t cacheBytes, uint32_t, uint32_t)
    : m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->budget = cacheBytes < 4096 ? 4096 : cacheBytes;
    if (FT_Init_FreeType(&m_pImpl->library) != 0)
        m_pImpl->library = nullptr;
}

CFntWrapFreeType::~CFntWrapFreeType() = default;

bool CFntWrapFreeType::CreateFont(FontResource_t id, const std::string& name, uint32_t size,
                                  uint32_t style)
{
    if (!m_pImpl->library)
        return false;
    FreeFont(id);
    Impl::Font font;
    const bool found = m_pImpl->Load(font, name, size, style);
    if (!font.face) {
        CGfxWrap::ReportError("CFntWrapFreeType::CreateFont: no font for '" + name + "'.\n");
        return false;
    }
    if (!found)
        CGfxWrap::ReportError("CFntWrapFreeType::CreateFont: font '" + name +
                              "' not found, the default font is used.\n");
    m_pImpl->fonts.emplace(id, std::move(font));
    return found;
}

void CFntWrapFreeType::FreeFont(FontResource_t id)
{
    auto it = m_pImpl->fonts.find(id);
    if (it == m_pImpl->fonts.end())
        return;
    Impl::Close(it->second);
    m_pImpl->fonts.erase(it);
}

bool CFntWrapFreeType::HasFont(FontResource_t id) const
{
    return m_pImpl->fonts.count(id) != 0;
}

void CFntWrapFreeType::SetFont(FontResource_t id)
{
    CFntWrap::SetFont(id);
}

void CFntWrapFreeType::GetTextExtent(const std::string& text, eC_Value& width, eC_Value& height)
{
    Impl::Font* font = m_pImpl->Current(m_CurrentFont);
    if (!font) {
        width = height = 0;
        return;
    }
    const FT_Pos pen = m_pImpl->Measure(*font, text, g_Kerning.load());
    width = static_cast<eC_Value>(pen) / 64.0f;
    height = static_cast<eC_Value>(font->ascender - font->descender);
}

eC_Value CFntWrapFreeType::GetFontHeight()
{
    Impl::Font* font = m_pImpl->Current(m_CurrentFont);
    return font ? static_cast<eC_Value>(font->ascender - font->descender) : 0;
}

eC_Value CFntWrapFreeType::GetAscender()
{
    Impl::Font* font = m_pImpl->Current(m_CurrentFont);
    return font ? static_cast<eC_Value>(font->ascender) : 0;
}

int32_t CFntWrapFreeType::GetLineGap()
{
    Impl::Font* font = m_pImpl->Current(m_CurrentFont);
    return font ? font->ascender - font->descender - static_cast<int32_t>(font->size) : 0;
}

eC_Value CFntWrapFreeType::GetAverageCharWidth()
{
    Impl::Font* font = m_pImpl->Current(m_CurrentFont);
    if (!font)
        return 0;
    std::string printable;
    for (char c = 0x20; c < 0x7F; ++c)
        printable.push_back(c);
    const FT_Pos pen = m_pImpl->Measure(*font, printable, false);
    return static_cast<eC_Value>(pen) / 64.0f / static_cast<eC_Value>(printable.size());
}

void CFntWrapFreeType::Text(eC_Value x, eC_Value y, const std::string& text)
{
    Impl::Font* font = m_pImpl->Current(m_CurrentFont);
    if (!font || !std::isfinite(x) || !std::isfinite(y))
        return;
    const auto originX = static_cast<FT_Pos>(std::lround(x * 64.0f));
    const auto baseline = static_cast<int32_t>(std::lround(y)) + font->ascender;
    BeginText();
    const FT_Pos pen =
        m_pImpl->Layout(*font, text, g_Kerning.load(), [&](const Impl::Glyph& glyph, FT_Pos at) {
            if (glyph.width == 0 || glyph.height == 0)
                return;
            GlyphBitmap bitmap;
            bitmap.coverage = glyph.coverage.data();
            bitmap.width = glyph.width;
            bitmap.height = glyph.height;
            bitmap.pitch = static_cast<int32_t>(glyph.width);
            bitmap.key = glyph.key;
            const auto penX = static_cast<int32_t>((originX + at + 32) >> 6);
            DrawGlyph(bitmap, penX + glyph.left, baseline - glyph.top);
        });
    // The underline is part of the text: drawn before its end, so that a turned text turns it.
    if ((font->style & FNT_UNDERLINE) && pen > 0)
        if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
            const FT_Face face = font->face;
            const FT_Fixed scale = face->size->metrics.y_scale;
            const auto thickness = std::max<int32_t>(
                1, static_cast<int32_t>(FT_MulFix(face->underline_thickness, scale) + 32) >> 6);
            const auto offset =
                static_cast<int32_t>(-FT_MulFix(face->underline_position, scale) + 32) >> 6;
            const auto top = static_cast<eC_Value>(baseline + offset);
            gfx->FilledRect(x, top, x + static_cast<eC_Value>(pen) / 64.0f,
                            top + static_cast<eC_Value>(thickness));
        }
    EndText();
}

void CFntWrapFreeType::SetMonochrome(bool mono)
{
    g_Mono = mono;
}
bool CFntWrapFreeType::IsMonochrome()
{
    return g_Mono;
}
void CFntWrapFreeType::SetStyleEmulation(bool on)
{
    g_StyleEmulation = on;
}
bool CFntWrapFreeType::IsStyleEmulation()
{
    return g_StyleEmulation;
}
void CFntWrapFreeType::SetKerning(bool on)
{
    g_Kerning = on;
}
bool CFntWrapFreeType::IsKerning()
{
    return g_Kerning;
}
