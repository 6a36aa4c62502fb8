// The kit's font wrapper: loads fonts under kit font ids, selects one, measures and draws
// UTF-8 text in it. One wrapper is installed per process; the kit and the runtime reach it
// through CFntWrap::GetInstance(). Texts are drawn in the installed graphics wrapper's
// foreground colour. GUI thread only, except the process font registry (any thread).
#pragma once

#include <kitgfx/export.h>

#include <kit/GUIRect.h>

#include <cstdint>
#include <string>

// Font ids. Negative ids are the kit's built-in fonts (-1 the default font), others are
// handed out by the resource manager.
using FontResource_t = int32_t;
constexpr FontResource_t FNT_DEFAULT = -1;

// Style bits of a font registration.
enum FontStyle_t : uint32_t
{
    FNT_NORMAL = 0,
    FNT_ITALIC = 1,
    FNT_UNDERLINE = 2,
    FNT_BOLD = 4,
};

class KIT_GFX_EXPORT CFntWrap
{
public:
    // The installed wrapper, or nullptr; destruction uninstalls it.
    static CFntWrap* GetInstance();
    static void SetInstance(CFntWrap* wrapper);
    // Clears the installation only when `wrapper` is the installed one.
    static void ClearInstance(const CFntWrap* wrapper);

    CFntWrap() = default;
    virtual ~CFntWrap();
    CFntWrap(const CFntWrap&) = delete;
    CFntWrap& operator=(const CFntWrap&) = delete;

    // Loads font `id` from `name` at `size` pixels (em size) with the style bits. `name` is a
    // font file path, a file name the resource file handler holds in memory, a file name
    // registered with AddFontFile, or an installed family name. A font that cannot be found
    // or read falls back to the bundled default font; false then.
    virtual bool CreateFont(FontResource_t id, const std::string& name, uint32_t size,
                            uint32_t style) = 0;
    virtual void FreeFont(FontResource_t id) = 0;
    virtual bool HasFont(FontResource_t id) const = 0;

    // Selects the font of later measuring and drawing. An unknown id selects the default
    // font (or the first loaded one).
    virtual void SetFont(FontResource_t id);
    FontResource_t GetFont() const { return m_CurrentFont; }

    // Extent of one line of text in the selected font: width = sum of the advances, height =
    // ascender - descender of the font. Characters the font lacks are measured as drawn
    // (from the fallback font, else the font's missing-glyph box).
    virtual void GetTextExtent(const std::string& text, eC_Value& width, eC_Value& height) = 0;
    eC_Value GetTextWidth(const std::string& text);
    // Ascender - descender of the selected font, in pixels.
    virtual eC_Value GetFontHeight() = 0;
    // Ascender of the selected font (the baseline lies this far below a text's top).
    virtual eC_Value GetAscender() = 0;
    // Ascender - descender - em size of the selected font, in whole pixels.
    virtual int32_t GetLineGap() = 0;
    // Mean advance of the printable ASCII characters in the selected font.
    virtual eC_Value GetAverageCharWidth() = 0;

    // Draws one line of text with its top left at (x, y) (the baseline at y + ascender) in the
    // graphics wrapper's foreground colour, limited by its clip rectangle.
    virtual void Text(eC_Value x, eC_Value y, const std::string& text) = 0;

    // Later texts are drawn turned by `angle` degrees counter-clockwise on the screen about the
    // point (pivotX, pivotY), their layout unchanged; angle 0 draws them upright again.
    void SetTextRotation(eC_Value angle, eC_Value pivotX, eC_Value pivotY)
    {
        m_TextAngle = angle;
        m_PivotX = pivotX;
        m_PivotY = pivotY;
    }
    eC_Value GetTextRotation() const { return m_TextAngle; }
    eC_Value GetTextPivotX() const { return m_PivotX; }
    eC_Value GetTextPivotY() const { return m_PivotY; }

    // --- Process font registry (in place of the operating system's font table) ---------------
    // Makes a font file known under its file name and family name; false when it is not a
    // readable font. Adding the same path twice counts once.
    static bool AddFontFile(const std::string& path);
    static bool RemoveFontFile(const std::string& path);
    // True when the family is registered here or installed on the system (fontconfig).
    static bool IsFamilyInstalled(const std::string& family);
    // Path of the bundled default font (a sans face); overridable for tests.
    static std::string GetDefaultFontPath();
    static void SetDefaultFontPath(const std::string& path);

protected:
    FontResource_t m_CurrentFont = FNT_DEFAULT;
    eC_Value m_TextAngle = 0;
    eC_Value m_PivotX = 0;
    eC_Value m_PivotY = 0;
};
