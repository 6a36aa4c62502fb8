// Fuzzes the XML settings readers with arbitrary bytes as a language file and as a system key
// text file: every read ends in a result or a refusal, never in a crash or an endless loop.
#include <app/SystemKeyTexts.h>
#include <project/ProjectXmlReader.h>
#include <project/TextXmlReader.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One folder per process, removed at exit.
struct FuzzDirectory
{
    FuzzDirectory()
        : Path((std::filesystem::temp_directory_path() /
                ("xml_settings_fuzz." + std::to_string(getpid())))
                   .string() +
               "/")
    {
        std::filesystem::create_directories(Path);
    }
    ~FuzzDirectory() { std::filesystem::remove_all(Path); }

    std::string Path;
};

// A file cannot hold more entries than bytes; a reader that goes on longer does not advance.
void CheckBounded(std::size_t reads, std::size_t size)
{
    if (reads > size + 1) {
        std::abort();
    }
}

void ReadLanguageFile(const std::string& path, std::size_t size)
{
    Project::ProjectXmlReader reader;
    if (!reader.Open(path)) {
        return;
    }
    uint16_t major = 0;
    uint16_t minor = 0;
    reader.ReadFileVersion(major, minor);
    int32_t fontId = 0;
    int32_t fontSize = 0;
    bool bold = false;
    bool italic = false;
    reader.ReadTextPrint(fontId, fontSize, bold, italic);
    std::string keyboard;
    reader.ReadSystemKeyboard(keyboard);
    std::size_t reads = 0;
    int32_t id = 0;
    std::string fontName;
    std::string fileName;
    int32_t factor = 0;
    bool regular = false;
    while (reader.ReadFont(id, fontName, fileName, factor, regular, bold, italic)) {
        CheckBounded(++reads, size);
    }
    for (uint8_t kind = Project::ProjectXmlReader::StandardTexts;
         kind <= Project::ProjectXmlReader::SystemTexts; ++kind) {
        std::string text;
        bool end = false;
        // A faulty entry is skipped as a tolerant caller would; only entries read count, since
        // at the end of a broken file every further call is a failure.
        for (std::size_t calls = 0; !end && calls <= size; ++calls) {
            if (reader.ReadText(kind, id, text, end)) {
                CheckBounded(++reads, size);
            }
        }
    }
}

void ReadKeyTextFile(const std::string& path, std::size_t size)
{
    Project::TextXmlReader reader;
    if (!reader.Open(path)) {
        return;
    }
    std::size_t reads = 0;
    int32_t id = 0;
    std::string text;
    while (reader.ReadData(id, text)) {
        CheckBounded(++reads, size);
    }
    reader.Close();
    if (!reader.Open(path)) {
        std::abort(); // a file that opened once opens again
    }
    std::string k200, k201, k202, k203;
    while (reader.ReadKeyTexts("keysP", id, k200, k201, k202, k203)) {
        CheckBounded(++reads, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDirectory directory;
    const std::string path = directory.Path + "SYSKEYTEXT.XML";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReadLanguageFile(path, size);
    ReadKeyTextFile(path, size);
    SystemKeyTexts::Load(directory.Path);
    std::string caption;
    SystemKeyTexts::GetText(caption, 5, 0);
    SystemKeyTexts::Clear();
    return 0;
}
