// Fuzzes the whole project read as the start-up does it: any bytes named like a project file go
// through the file's head and the project reader into a runtime and a value pool, and end in the
// documented messages, a refused head (ShutDownError), a load that fails or a complete load, never
// in a crash or a read past the end of the file.
#include "../tests/support/FakeConfiguration.h"
#include "../tests/support/FakeLoadServices.h"

#include <app/RuntimeImpl.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>

#include <services/RuntimeExceptions.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Offset of the head's size field, which must hold the file's size.
constexpr size_t SizeField = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = Directory().Path;
    std::vector<uint8_t> bytes(data, data + size);
    // The size field set to the real size lets cut and grown inputs past the head's check into
    // the sections behind it; the check itself has its unit tests.
    if (bytes.size() >= SizeField + 4) {
        for (size_t i = 0; i < 4; ++i) {
            bytes[SizeField + i] = static_cast<uint8_t>(size >> (8 * i));
        }
    }
    {
        std::ofstream file(dir + "appl/Fuzz@Local.gfx", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    try {
        Project::ProjectFile file(dir, "Local");
        if (!file.Open()) {
            return 0;
        }
        // A simulation run: its data directory comes from the configuration, not from a text of
        // the input, so no input makes directories outside the fuzz folder.
        RuntimeImpl runtime(false, true, false, false);
        runtime.SetVisualizationName("Local");
        runtime.SetVisualizationGroup("Local");
        Halyard::Test::FakeLoadServices services;
        services.makeConfiguration = [&dir](Runtime&, const std::string&) {
            auto configuration = std::make_shared<Halyard::Test::FakeConfiguration>();
            configuration->simulationDataPath = dir + "data/";
            return configuration;
        };
        Project::ProjectReader reader(dir, file.GetHeader(), file.GetStream(), services);
        reader.Read(runtime);
    } catch (const ShutDownError&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
