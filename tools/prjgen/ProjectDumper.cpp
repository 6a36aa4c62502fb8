/*
 * Opens the project file of one visualization and fills a Description from it section by section,
 * all through one stream over the open file. A section that cannot be read clears the running
 * result but does not stop the pass, so the description keeps whatever the other sections gave and
 * the caller gets DumpReadFailed. The project texts are read before the tags because the tag
 * reader is given them as a map.
 */
#include "ProjectDumper.h"

#include <project/HeaderLayout.h>
#include <project/ProjectFile.h>
#include <project/ScreenFiles.h>
#include <project/SectionStream.h>
#include <project/TagDefinitionContainerDeserializer.h>
#include <project/TagDefinitionSinkAbs.h>
#include <project/TagNameTable.h>
#include <project/TextSection.h>

#include <services/RuntimeExceptions.h>
#include <util/StringMap.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace PrjTools {
namespace {

// Takes the definitions that the tag deserializer delivers and appends them to the caller's vector
// in the order they arrive. It holds only a reference, so the vector must outlive the sink.
class RecordingSink final : public Tag::TagDefinitionSinkAbs
{
public:
    explicit RecordingSink(std::vector<Tag::TagDefinition>& tags) : m_Tags(tags) {}

    // A dump needs the definitions alone, so the callbacks for buckets, type counts and limits do
    // nothing.
    void InsertBucket(uint32_t) override {}
    void CountType(uint8_t, uint32_t) override {}
    void AddDefinition(const Tag::TagDefinition& definition) override
    {
        m_Tags.push_back(definition);
    }
    void ResetLimits(const Tag::TagDefinition&) override {}
    void BindLimits(const Tag::TagDefinition&) override {}

private:
    std::vector<Tag::TagDefinition>& m_Tags;
};

// The ids of a text section in file order (the map itself has no order); the texts come from
// the reader's map.
bool ReadTexts(Project::SectionStream& stream, Project::SectionRef ref, const std::string& name,
               std::vector<TextEntry>& entries)
{
    // The section is read through its own reader first; if that fails, entries is left untouched.
    Tiller::Utility::StringMap map;
    if (!Project::TextSection::Read(stream, ref, map, name)) {
        return false;
    }
    // The count is widened before the multiplication so that a large count is not multiplied in 32
    // bits.
    std::vector<uint8_t> table(static_cast<std::size_t>(ref.count) *
                               Project::TextSection::EntrySize);
    if (!stream.ReadAt(ref.offset, table.data(), table.size())) {
        return false;
    }
    // An id that occurs again is dropped, so the ids 5, 7, 5 give two entries, 5 and 7.
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < ref.count; ++i) {
        const uint32_t id = Project::Le32(table.data() + i * Project::TextSection::EntrySize);
        if (seen.insert(id).second) {
            entries.push_back({id, map.Get(id)});
        }
    }
    return true;
}

bool ReadTagNameTable(Project::SectionStream& stream, Project::SectionRef ref,
                      std::vector<TagNameRecord>& records)
{
    // Only the numbers of the records are copied, so the table is built on an empty text map.
    const Tiller::Utility::StringMap noTexts;
    Project::TagNameTable table(noTexts);
    if (!table.Read(stream, ref.offset, ref.count)) {
        Project::ReportWrongStructure("tag-name table");
        return false;
    }
    for (const Project::TagNameRecord& record : table.Records()) {
        records.push_back({record.elementNumber, record.textId, record.parent});
    }
    return true;
}

} // namespace

DumpResult DumpProject(const std::string& projectDir, const std::string& visualization,
                       Description& description)
{
    std::string directory = projectDir;
    if (directory.empty() || directory.back() != '/') {
        directory += '/';
    }
    // Whatever the caller had in the description is discarded here, even when the open below
    // fails.
    description = Description{};
    description.visualization = visualization;
    Project::ProjectFile file(directory, visualization);
    std::string fileName;
    // Both calls stand in the try block, so a ShutDownError from either becomes a result code
    // instead of leaving this function.
    try {
        if (!file.Open()) {
            return DumpOpenFailed;
        }
        fileName = Project::ProjectFile::FindProjectFile(directory, visualization);
    } catch (const ShutDownError&) {
        return DumpOpenFailed;
    }
    const std::string suffix = "@" + visualization + ".gfx";
    description.group = fileName.size() > suffix.size()
                            ? fileName.substr(0, fileName.size() - suffix.size())
                            : std::string();

    const Project::ProjectHeader& header = file.GetHeader();
    for (const Project::HeaderField& field : Project::HeaderFields()) {
        if (const uint32_t value = header.Get(field); value != 0) {
            description.header[std::string(field.name)] = value;
        }
    }
    Project::SectionStream stream(file.GetStream());
    bool ok = Project::ReadProjectName(stream, header, description.projectName);
    // Paired by index with TextSectionNames(), so both lists must keep the same order and a name
    // added there needs its section here.
    const Project::SectionId textSections[] = {
        Project::SectionId::ProjectTexts, Project::SectionId::TagNameTexts,
        Project::SectionId::ImageFiles, Project::SectionId::VideoFiles};
    for (std::size_t i = 0; i < TextSectionNames().size(); ++i) {
        const std::string& name = TextSectionNames()[i];
        std::vector<TextEntry> entries;
        // The read stands left of && so that it still runs after an earlier section has failed;
        // the same order is kept in the reads below.
        ok = ReadTexts(stream, header.Section(textSections[i]), name, entries) && ok;
        if (!entries.empty()) {
            description.texts[name] = std::move(entries);
        }
    }
    ok = ReadTagNameTable(stream, header.Section(Project::SectionId::TagNameTable),
                          description.tagNameTable) &&
         ok;
    ok = Project::ReadScreenFiles(stream, header.Section(Project::SectionId::ScreenFiles),
                                  description.screenFiles) &&
         ok;

    Tiller::Utility::StringMap projectTexts;
    for (const TextEntry& entry : description.texts["project"]) {
        projectTexts.Insert(entry.id, entry.text);
    }
    // The lookup with [] above creates an empty "project" entry when there was none; it is removed
    // again so that the description lists only sections with texts.
    if (description.texts["project"].empty()) {
        description.texts.erase("project");
    }
    const Project::SectionRef tags = header.Section(Project::SectionId::TagDefinitions);
    RecordingSink sink(description.tags);
    Tag::TagDefinitionContainerDeserializer reader(tags.count, stream, tags.offset, projectTexts,
                                                   sink);
    // Tags delivered before an exception stay in the description, since the sink appends them
    // directly.
    try {
        ok = reader.Deserialize() && ok;
    } catch (const std::runtime_error& e) {
        Project::ReportWrongStructure(e.what());
        ok = false;
    }
    if (!ReadUserSections(stream, header, description.users)) {
        Project::ReportWrongStructure("user management");
        ok = false;
    }
    if (!ReadRecipeSection(stream, header, description.recipes)) {
        Project::ReportWrongStructure("recipes");
        ok = false;
    }
    if (!ReadGraphBlockSection(stream, header, description.graphBlocks)) {
        Project::ReportWrongStructure("graph blocks");
        ok = false;
    }
    if (!ReadParameterSection(stream, header, description.parameters)) {
        Project::ReportWrongStructure("parameter lists");
        ok = false;
    }
    ok = ReadPlcSections(stream, header, description.plc) && ok;
    if (!ReadSystemMessageSection(stream, header, description.systemMessages)) {
        Project::ReportWrongStructure("system messages");
        ok = false;
    }
    return ok ? DumpOk : DumpReadFailed;
}

} // namespace PrjTools
