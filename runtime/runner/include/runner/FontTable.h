// The project's fonts of the current language: their definitions from the language file, the
// print font, and the cache that turns a font description into a kit font id on first use.
#pragma once

#include <kit/FntWrap.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>

// What a control asks for: a project font (the "id" of a font definition) in a style and size.
struct FontSpec
{
    int32_t fontId = 1;
    uint8_t italic = 0;
    uint8_t bold = 0;
    uint8_t underline = 0;
    uint8_t spare = 0;
    uint16_t size = 12;

    bool operator==(const FontSpec&) const = default;
};

class FontTable
{
public:
    // Font sizes above this are loaded at it in the web-server process.
    static constexpr uint16_t WebSizeLimit = 160;
    // The file and family of a font id without definition.
    static constexpr const char* FallbackFile = "Arial.ttf";
    static constexpr const char* FallbackFamily = "Arial";

    struct Record
    {
        std::string family;
        std::string file;
        int32_t sizeFactor = 100; // percent
        uint8_t regular = 0;
        uint8_t bold = 0;
        uint8_t italic = 0;
    };

    // projectDirectory ends with "/"; printFontScale gives the printer's font scale (2.0 for the
    // system printer, 1.0 for the null printer).
    FontTable(std::string projectDirectory, std::function<double()> printFontScale, bool webClamp);
    FontTable(const FontTable&) = default;
    FontTable& operator=(const FontTable&) = default;
    ~FontTable();

    // The kit font for the font description, registered with the kit's resource manager and
    // requested at its first use. A style that the font's file has already is not asked for a
    // second time; underline does not tell cached fonts apart.
    FontResource_t Load(const FontSpec& spec);
    // The font description a kit font was made from; font 1 at size 12 for an id Load did not make.
    FontSpec Find(FontResource_t kitFont) const;

    std::string GetFileName(int32_t fontId) const;
    std::string GetFamily(int32_t fontId) const;
    bool IsBold(const FontSpec& spec) const;
    bool IsItalic(const FontSpec& spec) const;
    // size x size factor / 100 of the font; the size unchanged without definition.
    uint32_t GetScaledSize(const FontSpec& spec) const;

    // Font files that text controls made known to the process font registry.
    bool IsFileInstalled(const std::string& path) const;
    void AddInstalledFile(const std::string& path) { m_InstalledFiles.push_back(path); }

    // The first definition of an id wins.
    void AddFont(int32_t id, const std::string& family, const std::string& file, int32_t sizeFactor,
                 bool regular, bool bold, bool italic);
    // Reads the print font and the font definitions of a language file and preloads every font
    // at size 12. An unreadable file posts system message 2 and returns false; a file without
    // version keeps the current fonts (true).
    bool ReadXml(const std::string& path);
    // Frees the kit fonts, forgets the definitions and removes the installed files.
    void FreeResources();

    const FontSpec& GetPrintFont() const { return m_PrintFont; }
    bool HasWebClamp() const { return m_WebClamp; }
    size_t FontCount() const { return m_Fonts.size(); }

private:
    const Record* FindRecord(int32_t fontId) const;

    std::map<std::pair<int32_t, uint32_t>, FontResource_t> m_Cache;
    std::map<int32_t, Record> m_Fonts;
    FontSpec m_PrintFont{-1, 0, 0, 0, 0, 12};
    std::string m_ProjectDirectory;
    std::function<double()> m_PrintFontScale;
    std::map<FontResource_t, FontSpec> m_Reverse;
    std::deque<std::string> m_InstalledFiles;
    bool m_WebClamp;
};
