// A project XML reader over texts held in memory, for the system-message text loader.
#pragma once

#include <services/ProjectXmlReaderAbs.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

// The "files" a test describes; installs a factory of readers over them for its lifetime.
class FakeProjectXmlFiles
{
public:
    // One described file. Its texts are handed out in list order; the numbers are neither sorted
    // nor checked for duplicates.
    struct File
    {
        bool hasVersion = true;
        std::vector<std::pair<int, std::string>> systemTexts;
        // Reading fails (end flag clear) after this many texts; -1: never.
        int failAfter = -1;
    };

    FakeProjectXmlFiles()
    {
        // The factory captures this object's address and its readers hold a reference to it, so
        // the object must stay in place and outlive them.
        SystemMessage::SetProjectXmlReaderFactory(
            [this] { return std::make_unique<Reader>(*this); });
    }
    // Leaves an empty factory, not the one found at construction, so the lifetimes of two such
    // objects should not overlap.
    ~FakeProjectXmlFiles() { SystemMessage::SetProjectXmlReaderFactory({}); }
    FakeProjectXmlFiles(const FakeProjectXmlFiles&) = delete;
    FakeProjectXmlFiles& operator=(const FakeProjectXmlFiles&) = delete;

    // Replaces a file of the same name.
    void Add(const std::string& name, File file) { m_Files[name] = std::move(file); }

    // A file with the texts numbered from..to, each "text <n> %1".
    static File Numbered(int from, int to)
    {
        File file;
        // Both ends are included: 3 to 5 gives three texts, the first "text 3 %1". With from
        // greater than to, the file has none.
        for (int n = from; n <= to; ++n) {
            file.systemTexts.emplace_back(n, "text " + std::to_string(n) + " %1");
        }
        return file;
    }

private:
    class Reader final : public SystemMessage::ProjectXmlReaderAbs
    {
    public:
        explicit Reader(FakeProjectXmlFiles& files) : m_Files(files) {}

        bool Open(const std::string& fileName) override
        {
            const auto found = m_Files.m_Files.find(fileName);
            if (found == m_Files.m_Files.end()) {
                return false;
            }
            // Points into the map, whose elements stay where they are when other files are added.
            m_File = &found->second;
            return true;
        }
        bool ReadFileVersion(int& major, int& minor) override
        {
            major = 1;
            minor = 0;
            return m_File != nullptr && m_File->hasVersion;
        }
        bool ReadNextText(int textClass, int& number, std::string& text, bool& end) override
        {
            // Tells the two kinds of false apart: end set means there is nothing more to read, end
            // clear means that reading broke off.
            end = false;
            if (m_File == nullptr || textClass != SystemClass) {
                end = true;
                return false;
            }
            // Tested before the end of the list, so a failAfter equal to the number of texts gives
            // a failure instead of a normal end. With failAfter 2 and three texts, two calls
            // deliver and the third returns false with end clear.
            if (m_File->failAfter >= 0 && m_Next >= static_cast<std::size_t>(m_File->failAfter)) {
                return false;
            }
            if (m_Next >= m_File->systemTexts.size()) {
                end = true;
                return false;
            }
            number = m_File->systemTexts[m_Next].first;
            text = m_File->systemTexts[m_Next].second;
            ++m_Next;
            return true;
        }

    private:
        FakeProjectXmlFiles& m_Files;
        const File* m_File = nullptr;
        std::size_t m_Next = 0;
    };

    std::map<std::string, File> m_Files;
};

} // namespace Halyard::Test
