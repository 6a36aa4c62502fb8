/*
 * Maps the project's font ids to files and styles and turns font specs into kit fonts. ReadXml
 * fills the table from the project's font file and preloads every entry; Load registers further
 * sizes and styles on demand and remembers them in a cache and a reverse map. FreeResources
 * empties all of it, both before a new file is read and on destruction.
 */
#include <runner/FontTable.h>

#include <kit/GUIResourceManager.h>
#include <project/ProjectXmlReader.h>
#include <render/GraphicsFacade.h>
#include <services/SystemMessages.h>

#include <algorithm>

FontTable::FontTable(std::string projectDirectory, std::function<double()> printFontScale,
                     bool webClamp)
    : m_ProjectDirectory(std::move(projectDirectory)), m_PrintFontScale(std::move(printFontScale)),
      m_WebClamp(webClamp)
{}

FontTable::~FontTable()
{
    FreeResources();
}

const FontTable::Record* FontTable::FindRecord(int32_t fontId) const
{
    const auto it = m_Fonts.find(fontId);
    return it == m_Fonts.end() ? nullptr : &it->second;
}

// An id without a record gets the fallback file, so Load still has a path to register.
std::string FontTable::GetFileName(int32_t fontId) const
{
    const Record* record = FindRecord(fontId);
    return record ? record->file : FallbackFile;
}

std::string FontTable::GetFamily(int32_t fontId) const
{
    const Record* record = FindRecord(fontId);
    return record ? record->family : FallbackFamily;
}

bool FontTable::IsBold(const FontSpec& spec) const
{
    const Record* record = FindRecord(spec.fontId);
    return record && record->bold;
}

bool FontTable::IsItalic(const FontSpec& spec) const
{
    const Record* record = FindRecord(spec.fontId);
    return record && record->italic;
}

uint32_t FontTable::GetScaledSize(const FontSpec& spec) const
{
    const Record* record = FindRecord(spec.fontId);
    if (!record)
        return spec.size;
    // The factor is a percentage: size 15 at 90 gives 1350 / 100 = 13, rounded down. The 64-bit
    // product cannot overflow, and a negative factor ends up as 0.
    const int64_t scaled = int64_t{spec.size} * record->sizeFactor / 100;
    return static_cast<uint32_t>(std::max<int64_t>(scaled, 0));
}

bool FontTable::IsFileInstalled(const std::string& path) const
{
    return std::find(m_InstalledFiles.begin(), m_InstalledFiles.end(), path) !=
           m_InstalledFiles.end();
}

void FontTable::AddFont(int32_t id, const std::string& family, const std::string& file,
                        int32_t sizeFactor, bool regular, bool bold, bool italic)
{
    // emplace does not overwrite: if an id occurs twice, its first record stays.
    m_Fonts.emplace(
        id, Record{family, file, sizeFactor, uint8_t(regular), uint8_t(bold), uint8_t(italic)});
}

// A kit font that Load did not create yields a default FontSpec.
FontSpec FontTable::Find(FontResource_t kitFont) const
{
    const auto it = m_Reverse.find(kitFont);
    return it == m_Reverse.end() ? FontSpec{} : it->second;
}

FontResource_t FontTable::Load(const FontSpec& requested)
{
    FontSpec spec = requested;
    // Clamping comes before the key is built, so all sizes above the limit share one cache entry.
    if (m_WebClamp && spec.size > WebSizeLimit)
        spec.size = WebSizeLimit;
    // A bold (or italic) file is drawn as it is; asking the kit to embolden it again would
    // double the style.
    if (spec.bold && IsBold(spec))
        spec.bold = 0;
    // This runs after the bold check, so a file that is both bold and italic loses both flags. If
    // bold is still requested, italic stays set.
    if (!spec.bold && spec.italic && IsItalic(spec))
        spec.italic = 0;

    // Style and size are packed into one number: bold italic at size 12 gives 3 * 65536 + 12 =
    // 196620. The size must stay below 65536 or it would spill into the style part.
    const uint32_t styleKey = (uint32_t{spec.italic} * 2 + uint32_t{spec.bold}) * 65536 + spec.size;
    const std::pair<int32_t, uint32_t> key{spec.fontId, styleKey};
    if (const auto it = m_Cache.find(key); it != m_Cache.end())
        return it->second;

    // The kit gets a single style: bold goes before italic, italic before underline.
    const uint32_t style = spec.bold        ? FNT_BOLD
                           : spec.italic    ? FNT_ITALIC
                           : spec.underline ? FNT_UNDERLINE
                                            : FNT_NORMAL;
    const std::string path = m_ProjectDirectory + "appl/fonts/" + GetFileName(spec.fontId);
    CGUIResourceManager& manager = CGUIResourceManager::Instance();
    const FontResource_t kitFont = manager.RegisterFontResource(path, GetScaledSize(spec), style);
    manager.RequestFontResource(kitFont);
    if (Rnd::GraphicsFacade::IsInstalled())
        Rnd::GraphicsFacade::Fnt().SelectFont(kitFont);
    m_Cache[key] = kitFont;
    // The adjusted spec is stored, so Find reports the clamped size and the cleared style flags,
    // not what the caller asked for.
    m_Reverse[kitFont] = spec;
    return kitFont;
}

// Fails just when the file cannot be opened. Without a readable version it returns true and leaves
// the current table as it was.
bool FontTable::ReadXml(const std::string& path)
{
    Project::ProjectXmlReader reader;
    if (!reader.Open(path)) {
        SystemMessage::PostFileReadError(path, SystemMessage::Action::Continue);
        return false;
    }
    uint16_t major = 0;
    uint16_t minor = 0;
    if (!reader.ReadFileVersion(major, minor))
        return true;

    int32_t printId = 0;
    int32_t printSize = 12;
    bool printBold = false;
    bool printItalic = false;
    reader.ReadTextPrint(printId, printSize, printBold, printItalic);
    // Without a scale function the print size stays as read. The result is cut to a whole number:
    // 15 at 1.25 is 18.75 and becomes 18.
    const double scale = m_PrintFontScale ? m_PrintFontScale() : 1.0;
    m_PrintFont = FontSpec{printId,
                           uint8_t(printItalic),
                           uint8_t(printBold),
                           0,
                           0,
                           static_cast<uint16_t>(static_cast<int64_t>(printSize * scale))};

    // The old records must go first, since AddFont would keep them over new ones with the same id.
    FreeResources();
    for (;;) {
        int32_t id = 0;
        std::string family;
        std::string file;
        int32_t sizeFactor = 100;
        bool regular = false;
        bool bold = false;
        bool italic = false;
        if (!reader.ReadFont(id, family, file, sizeFactor, regular, bold, italic))
            break;
        AddFont(id, family, file, sizeFactor, regular, bold, italic);
        // Load looks up the record for file name and scaling, so it has to follow AddFont.
        Load(FontSpec{id, 0, 0, 0, 0, 12});
    }
    return true;
}

// Works on an empty table too. The cache is walked before it is cleared, because it holds the kit
// fonts to give back.
void FontTable::FreeResources()
{
    CGUIResourceManager& manager = CGUIResourceManager::Instance();
    for (const auto& [key, kitFont] : m_Cache)
        manager.FreeFontResource(kitFont);
    m_Cache.clear();
    m_Fonts.clear();
    m_Reverse.clear();
    for (const std::string& file : m_InstalledFiles)
        CFntWrap::RemoveFontFile(file);
    m_InstalledFiles.clear();
}
