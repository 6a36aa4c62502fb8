/*
 * Builds a whole project file in memory from a Description and writes it to the appl directory,
 * followed by visu.cnf when there are web visualisations. The buffer starts with room for the
 * header, and each section is appended behind it while its position is noted in a separate
 * ProjectHeader. That header is copied over the reserved bytes last, when the positions and the
 * total size are known. Because the buffer begins with the header, a buffer position is also the
 * offset in the file.
 */
#include "ProjectWriter.h"

#include <project/HeaderLayout.h>
#include <project/ProjectHeader.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace PrjTools {
namespace {

// A growing byte buffer that writes numbers with the low byte first, whatever the host's byte
// order. The constructor fills the reserved bytes with zeros, and appends go behind them.
class Bytes
{
public:
    explicit Bytes(std::size_t reserved) : m_Data(reserved, 0) {}

    // Also the offset of the next byte appended, which is why callers take it before they write a
    // section.
    uint32_t Size() const { return static_cast<uint32_t>(m_Data.size()); }
    void U8(uint8_t value) { m_Data.push_back(value); }
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void Raw(const void* bytes, std::size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        m_Data.insert(m_Data.end(), p, p + n);
    }
    void Zeros(std::size_t n) { m_Data.insert(m_Data.end(), n, 0); }
    // Gives write access to the vector itself, for the section writers that append to a plain
    // vector and for moving the result out.
    std::vector<uint8_t>& Data() { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};

// The entry table followed by the texts, each with its terminating zero byte.
Project::SectionRef WriteTexts(Bytes& out, const std::vector<TextEntry>& entries)
{
    Project::SectionRef ref{out.Size(), static_cast<uint32_t>(entries.size())};
    // The texts begin right after the table of 12-byte entries: with 2 entries at offset 1000 the
    // first text is at 1024, and if it is "abc" the second is at 1028.
    uint32_t textOffset = out.Size() + static_cast<uint32_t>(entries.size()) * 12;
    for (const TextEntry& entry : entries) {
        out.U32(entry.id);
        out.U32(textOffset);
        out.U16(static_cast<uint16_t>(entry.text.size() + 1));
        out.U16(0);
        textOffset += static_cast<uint32_t>(entry.text.size() + 1);
    }
    // Must run in the same order as the loop above, which has already fixed the offsets.
    for (const TextEntry& entry : entries) {
        out.Raw(entry.text.data(), entry.text.size());
        out.U8(0);
    }
    return ref;
}

// Writes the fixed record and then a tail whose length depends on the kind: 4 bytes for Bool,
// Duration and the system kinds, 20 for Alarm, 24 for Numeric, 8 for String and none for Internal.
void WriteTag(Bytes& out, const Tag::TagDefinition& tag)
{
    uint8_t record[Tag::TagDefinition::RecordSize];
    // The stored record is the base and the separate fields are laid over it, so bytes that no
    // field covers are written as they were. Where both hold a value, the field wins.
    std::memcpy(record, tag.record.data(), sizeof record);
    record[4] = tag.typeCode;
    record[5] = tag.flags;
    record[6] = static_cast<uint8_t>(tag.helpId);
    record[7] = static_cast<uint8_t>(tag.helpId >> 8);
    for (int i = 0; i < 4; ++i) {
        record[16 + i] = static_cast<uint8_t>(tag.nameIndex >> (8 * i));
    }
    out.Raw(record, sizeof record);
    // Without a type the kind of tail is unknown, so the tag ends after its fixed record.
    if (tag.type == nullptr) {
        return;
    }
    switch (tag.type->kind) {
    case Tag::TagKind::Bool:
        out.U8(tag.initialBool ? 1 : 0);
        out.Zeros(3);
        break;
    case Tag::TagKind::Alarm:
        out.U32(tag.alarm.alarmRef);
        out.U32(tag.alarm.alarmParam);
        out.U32(tag.alarm.alarmNumber);
        out.U32(tag.alarm.startupReadRef);
        out.U8(tag.alarm.alarmFlags);
        out.U8(tag.alarm.alarmCode);
        out.Zeros(2);
        break;
    case Tag::TagKind::Numeric:
        out.U8(tag.numeric.limitFlags);
        out.Zeros(3);
        out.U32(tag.numeric.maximum);
        out.U32(tag.numeric.highLimit);
        out.U32(tag.numeric.initial);
        out.U32(tag.numeric.lowLimit);
        out.U32(tag.numeric.minimum);
        break;
    case Tag::TagKind::String:
        // The termination code takes the two low bits and the encoding the bits above: code 2 with
        // encoding 1 gives 2 | 4 = 6.
        out.U8(static_cast<uint8_t>((tag.string.terminationCode & 3) | (tag.string.encoding << 2)));
        out.U8(0);
        out.U16(tag.string.bufferSize);
        out.U32(tag.string.textId);
        break;
    case Tag::TagKind::Duration:
        out.Zeros(4);
        break;
    case Tag::TagKind::SystemBool:
    case Tag::TagKind::SystemUInt32:
    case Tag::TagKind::SystemText:
        out.U32(tag.systemValueId);
        break;
    case Tag::TagKind::Internal:
        break;
    }
}

// A missing section yields a shared empty list, static so that the returned reference stays valid.
// WriteTexts then appends nothing and records a count of 0.
const std::vector<TextEntry>& TextsOf(const Description& description, const std::string& name)
{
    static const std::vector<TextEntry> none;
    const auto found = description.texts.find(name);
    return found == description.texts.end() ? none : found->second;
}

} // namespace

std::string ProjectFileName(const Description& description)
{
    return description.group + "@" + description.visualization + ".gfx";
}

std::vector<uint8_t> BuildProjectFile(const Description& description)
{
    Project::ProjectHeader header;
    // Done before the sections, so a position or count set below replaces a value given here for
    // the same field. Names without a header field are skipped.
    for (const auto& [name, value] : description.header) {
        if (const Project::HeaderField* field = Project::FindHeaderField(name)) {
            header.Set(*field, value);
        }
    }
    Bytes out(Project::ProjectHeader::Size);

    header.SetSection(Project::SectionId::ProjectTexts,
                      WriteTexts(out, TextsOf(description, "project")));
    header.SetSection(Project::SectionId::TagNameTexts,
                      WriteTexts(out, TextsOf(description, "tagNames")));
    header.SetSection(Project::SectionId::ImageFiles,
                      WriteTexts(out, TextsOf(description, "images")));
    header.SetSection(Project::SectionId::VideoFiles,
                      WriteTexts(out, TextsOf(description, "videos")));

    // The offset is taken before the first record is appended; each record takes 12 bytes.
    header.SetSection(Project::SectionId::TagNameTable,
                      {out.Size(), static_cast<uint32_t>(description.tagNameTable.size())});
    for (const TagNameRecord& record : description.tagNameTable) {
        out.U32(static_cast<uint32_t>(record.element));
        out.U32(static_cast<uint32_t>(record.textId));
        out.U32(record.parent);
    }

    // 16-byte records: id, name offset, name length with its zero byte, link count, link offset.
    header.SetSection(Project::SectionId::ScreenFiles,
                      {out.Size(), static_cast<uint32_t>(description.screenFiles.size())});
    // The names follow all the records: 3 records at offset 2000 put the first name at 2048.
    uint32_t nameOffset = out.Size() + static_cast<uint32_t>(description.screenFiles.size()) * 16;
    for (const ScreenFileRecord& record : description.screenFiles) {
        out.U32(record.id);
        out.U32(nameOffset);
        out.U16(static_cast<uint16_t>(record.name.size() + 1));
        out.U16(record.links);
        out.U32(record.linkOffset);
        nameOffset += static_cast<uint32_t>(record.name.size() + 1);
    }
    for (const ScreenFileRecord& record : description.screenFiles) {
        out.Raw(record.name.data(), record.name.size());
        out.U8(0);
    }

    // The count is in tags, not bytes. Since the records differ in length and no offsets are
    // stored for them, a tag is found only by going through those before it.
    header.SetSection(Project::SectionId::TagDefinitions,
                      {out.Size(), static_cast<uint32_t>(description.tags.size())});
    for (const Tag::TagDefinition& tag : description.tags) {
        WriteTag(out, tag);
    }

    // The stored length counts the zero byte, so "Demo" is written as 5. An empty name appends
    // nothing and leaves both fields as they are.
    if (!description.projectName.empty()) {
        header.SetU16(228, static_cast<uint16_t>(description.projectName.size() + 1));
        header.SetU32(232, out.Size());
        out.Raw(description.projectName.data(), description.projectName.size());
        out.U8(0);
    }

    if (description.users.present) {
        // Notes the current end of the buffer in the header field and then appends, so the field
        // points at the block's first byte.
        const auto place = [&out, &header](std::size_t field, const std::vector<uint8_t>& bytes) {
            header.SetU32(field, out.Size());
            out.Raw(bytes.data(), bytes.size());
        };
        place(168, BuildSettingsBlock(description.users));
        place(176, BuildGroupsSection(description.users));
        if (description.users.hasDynamicSection) {
            place(172, BuildDynamicPasswordSection(description.users));
        }
    }

    if (!description.recipes.empty()) {
        header.SetU32(184, out.Size());
        header.SetU16(188, static_cast<uint16_t>(description.recipes.size()));
        const std::vector<uint8_t> recipes = BuildRecipeSection(description.recipes);
        out.Raw(recipes.data(), recipes.size());
    }
    if (!description.graphBlocks.empty()) {
        header.SetSection(Project::SectionId::GraphBlocks,
                          {out.Size(), static_cast<uint32_t>(description.graphBlocks.size())});
        const std::vector<uint8_t> blocks = BuildGraphBlockSection(description.graphBlocks);
        out.Raw(blocks.data(), blocks.size());
    }
    if (!description.parameters.empty()) {
        header.SetSection(Project::SectionId::ParameterLists,
                          {out.Size(), static_cast<uint32_t>(description.parameters.size())});
        const std::vector<uint8_t> parameters = BuildParameterSection(description.parameters);
        out.Raw(parameters.data(), parameters.size());
    }
    if (description.plc.present) {
        AppendPlcSections(description.plc, out.Data(), header);
    }
    if (description.scripts.present) {
        AppendScriptSections(description.scripts, out.Data(), header);
    }
    // Called without a check for content, unlike the optional sections above.
    AppendSystemMessageSection(description.systemMessages, out.Data(), header);
    AppendHelpSections(description.helpTable, description.imageSequences, out.Data(), header);

    // The literal's own terminating zero is the eighth byte copied. The total size is set next, so
    // anything appended after this point would be missing from it.
    std::memcpy(header.Data(), "PRJGF1\0", 8);
    header.SetU32(8, out.Size());
    // The buffer's address is taken only now, because earlier appends may have moved its storage.
    std::memcpy(out.Data().data(), header.Data(), Project::ProjectHeader::Size);
    // Data() returns a reference to a member, so without the move the whole file would be copied.
    return std::move(out.Data());
}

// Returns false with a reason in error at the first step that fails. Files already written stay,
// so the project file may exist although visu.cnf failed.
bool WriteProject(const Description& description, const std::string& outDir, std::string& error)
{
    const std::filesystem::path appl = std::filesystem::path(outDir) / "appl";
    std::error_code code;
    // With an error code the call reports failure without throwing, and a directory that already
    // exists is no error.
    std::filesystem::create_directories(appl, code);
    if (code) {
        error = "cannot create " + appl.string() + ": " + code.message();
        return false;
    }
    const std::vector<uint8_t> bytes = BuildProjectFile(description);
    const std::filesystem::path path = appl / ProjectFileName(description);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after the close, so that a failed open, a failed write and a failed final flush all
    // show up in this one test.
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    if (!description.webVisualisations.empty()) {
        std::string content;
        // The content is built before the file is opened, so a failure here leaves an existing
        // visu.cnf untouched.
        if (!BuildVisuConfig(description.webVisualisations, content, error)) {
            return false;
        }
        const std::filesystem::path visuPath = appl / "visu.cnf";
        std::ofstream visu(visuPath, std::ios::binary | std::ios::trunc);
        visu.write(content.data(), static_cast<std::streamsize>(content.size()));
        visu.close();
        if (!visu) {
            error = "cannot write " + visuPath.string();
            return false;
        }
    }
    return true;
}

} // namespace PrjTools
