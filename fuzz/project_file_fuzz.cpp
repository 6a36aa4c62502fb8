// Fuzzes the project file reader: any bytes named like a project file end in the documented
// messages, a refused head (ShutDownError) or failed sections, never in a crash or a read past
// the end of the file.
#include <project/ProjectFile.h>
#include <project/ScreenInfoTable.h>
#include <project/SectionStream.h>
#include <project/TagDefinitionContainerDeserializer.h>
#include <project/TagDefinitionSinkAbs.h>
#include <project/TextSection.h>

#include <util/RuntimeExceptions.h>
#include <util/StringMap.h>
#include <util/SystemMessageHub.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// One project directory per process, removed at exit.
struct ProjectDirectory
{
    ProjectDirectory()
        : Path((std::filesystem::temp_directory_path() /
                ("project_file_fuzz." + std::to_string(getpid())))
                   .string() +
               "/")
    {
        std::filesystem::create_directories(Path + "appl");
    }
    ~ProjectDirectory() { std::filesystem::remove_all(Path); }

    std::string Path;
};

const ProjectDirectory& Directory()
{
    static const ProjectDirectory directory;
    return directory;
}

class CountingSink final : public Tag::TagDefinitionSinkAbs
{
public:
    void InsertBucket(uint32_t) override {}
    void CountType(uint8_t, uint32_t) override {}
    void AddDefinition(const Tag::TagDefinition&) override { ++m_Count; }
    void ResetLimits(const Tag::TagDefinition&) override {}
    void BindLimits(const Tag::TagDefinition&) override {}

private:
    uint32_t m_Count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = Directory().Path;
    {
        std::ofstream file(dir + "appl/Fuzz@Local.gfx", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        Project::ProjectFile file(dir, "Local");
        if (!file.Open()) {
            return 0;
        }
        const Project::ProjectHeader& header = file.GetHeader();
        Project::SectionStream stream(file.GetStream());
        std::string name;
        Project::ReadProjectName(stream, header, name);
        Tiller::Utility::StringMap texts;
        for (const Project::SectionId id :
             {Project::SectionId::ProjectTexts, Project::SectionId::TagNameTexts,
              Project::SectionId::ImageFiles, Project::SectionId::VideoFiles}) {
            Project::TextSection::Read(stream, header.Section(id), texts, "texts");
        }
        Project::ScreenInfoTable screenInfo;
        screenInfo.Read(stream, header.Section(Project::SectionId::ScreenInfo));
        const Project::SectionRef tags = header.Section(Project::SectionId::TagDefinitions);
        CountingSink sink;
        Tag::TagDefinitionContainerDeserializer reader(tags.count, stream, tags.offset, texts,
                                                       sink);
        reader.Deserialize();
    } catch (const ShutDownError&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
