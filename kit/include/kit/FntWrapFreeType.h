// The FreeType font wrapper: loads font files (from disk, from the resource file handler's
// memory, from the process font registry or installed families through fontconfig), measures
// and lays out UTF-8 text, and renders glyphs; a subclass puts the glyphs on its device.
#pragma once

#include <kitgfx/export.h>

#include <kit/FntWrap.h>

#include <memory>

class KIT_GFX_EXPORT CFntWrapFreeType : public CFntWrap
{
public:
    // A rendered glyph: an 8-bit coverage mask (0 transparent, 255 full), rows top to bottom.
    struct GlyphBitmap
    {
        const uint8_t* coverage = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        int32_t pitch = 0; // bytes from one row to the next
        uint64_t key = 0;  // unique per (loaded font, glyph); stable while the font lives
    };

    // Budget in bytes of the rendered glyphs kept for reuse. The face and size counts are
    // taken for the callers' construction values; every loaded font keeps its own face.
    explicit CFntWrapFreeType(uint32_t cacheBytes = 131072, uint32_t maxFaces = 10,
                              uint32_t maxSizes = 10);
    ~CFntWrapFreeType() override;

    // The largest em size in pixels: a larger size is clamped to it (and traced). Measuring
    // renders nothing and costs the same at any size, but drawing rasterises each glyph, whose
    // cost grows with the square of the size: at 256 pixels a text of a few hundred characters
    // is drawn within a frame or little more, at 2160 it took seconds.
    static constexpr uint32_t kMaxFontSize = 256;

    bool CreateFont(FontResource_t id, const std::string& name, uint32_t size,
                    uint32_t style) override;
    void FreeFont(FontResource_t id) override;
    bool HasFont(FontResource_t id) const override;
    void SetFont(FontResource_t id) override;

    void GetTextExtent(const std::string& text, eC_Value& width, eC_Value& height) override;
    eC_Value GetFontHeight() override;
    eC_Value GetAscender() override;
    int32_t GetLineGap() override;
    eC_Value GetAverageCharWidth() override;

    // Lays the text out and hands every visible glyph to DrawGlyph; an underlined font adds a
    // filled rectangle through the graphics wrapper.
    void Text(eC_Value x, eC_Value y, const std::string& text) override;

    // Glyphs rendered without grey levels (off by default).
    static void SetMonochrome(bool mono);
    static bool IsMonochrome();
    // Bold and italic made from the regular face when the file has no such style (on by default).
    static void SetStyleEmulation(bool on);
    static bool IsStyleEmulation();
    // Pair kerning from the font's tables (on by default).
    static void SetKerning(bool on);
    static bool IsKerning();

protected:
    // Puts one glyph with its top left at the whole pixel (x, y) on the device, in the
    // graphics wrapper's foreground colour.
    virtual void DrawGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y) = 0;
    // Around the glyphs of one Text call.
    virtual void BeginText() {}
    virtual void EndText() {}

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
