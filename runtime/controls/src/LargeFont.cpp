#include <controls/LargeFont.h>

#include <runner/FontTable.h>

#include <services/PathMapper.h>

#include <kit/FntWrap.h>

namespace Controls {

namespace {

class KitFontSource final : public FontSourceAbs
{
public:
    bool IsFamilyInstalled(const std::string& family) override
    {
        return CFntWrap::IsFamilyInstalled(family);
    }
    bool AddFontFile(const std::string& path) override { return CFntWrap::AddFontFile(path); }
};

// The family a large font is drawn with, after its file was added when needed.
std::string ResolveFamily(FontTable* table, int32_t fontId, const std::string& projectDirectory,
                          FontSourceAbs& fonts)
{
    std::string family = table != nullptr ? table->GetFamily(fontId) : "Arial";
    if (table == nullptr || fonts.IsFamilyInstalled(family))
        return family;
    std::string folder = projectDirectory;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "appl/fonts";
    const auto path =
        Tiller::Utility::PathMapper::Instance()->ConfinedPath(table->GetFileName(fontId), folder);
    // A rooted or drive name is confined to its own root, not to the font folder.
    if (!path || path->rfind(folder + "/", 0) != 0)
        return "Arial";
    if (table->IsFileInstalled(*path))
        return family;
    if (!fonts.AddFontFile(*path))
        return "Arial";
    table->AddInstalledFile(*path);
    return family;
}

} // namespace

FontSourceAbs& FontSourceAbs::Kit()
{
    static KitFontSource source;
    return source;
}

uint32_t LargeFont::AlignmentBits(int32_t horizontal, int32_t vertical)
{
    uint32_t bits = 0;
    if (horizontal == 1)
        bits |= 1u;
    else if (horizontal != 0)
        bits |= 2u;
    if (vertical == 1)
        bits |= 4u;
    else if (vertical != 0)
        bits |= 8u;
    return bits;
}

std::optional<FontDescription> LargeFont::Describe(int32_t kitFont, uint32_t size, FontTable* table,
                                                   const std::string& projectDirectory,
                                                   FontSourceAbs& fonts)
{
    if (size <= Threshold)
        return std::nullopt;
    FontSpec spec;
    if (table != nullptr)
        spec = table->Find(kitFont);
    FontDescription description;
    description.height = -static_cast<int32_t>(size);
    description.weight =
        table != nullptr && table->IsBold(spec) ? FontDescription::Bold : FontDescription::Normal;
    description.italic = table != nullptr && table->IsItalic(spec);
    std::string family = ResolveFamily(table, spec.fontId, projectDirectory, fonts);
    description.face = family.size() <= FontDescription::MaxFaceLength ? family : "Arial";
    return description;
}

} // namespace Controls
