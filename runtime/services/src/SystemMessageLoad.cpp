#include "util/ProjectXmlReaderAbs.h"
#include "util/SystemMessageHub.h"
#include "util/SystemMessages.h"

#include <util/Text.h>

#include <mutex>

namespace SystemMessage {
namespace {

// A loaded number beyond this would make the table huge; such texts are counted but not stored.
constexpr int MaximumTextNumber = 9999;

std::mutex g_FactoryMutex;
ProjectXmlReaderFactory g_Factory;

std::unique_ptr<ProjectXmlReaderAbs> OpenReader(const std::string& fileName)
{
    ProjectXmlReaderFactory factory;
    {
        std::lock_guard lock(g_FactoryMutex);
        factory = g_Factory;
    }
    std::unique_ptr<ProjectXmlReaderAbs> reader = factory ? factory() : nullptr;
    if (!reader || !reader->Open(fileName)) {
        return nullptr;
    }
    return reader;
}

// Reads the "system" texts of one file into the table; every text starts with its own number.
// The first file grows the table and counts; the second one only fills entries that exist.
bool ReadTexts(ProjectXmlReaderAbs& reader, const std::string& fileName, bool grow,
               std::vector<std::string>& table, int& count)
{
    int number = 0;
    std::string text;
    bool end = false;
    while (reader.ReadNextText(ProjectXmlReaderAbs::SystemClass, number, text, end)) {
        if (number >= 0 && number <= MaximumTextNumber) {
            const auto index = static_cast<std::size_t>(number);
            if (index >= table.size() && grow) {
                table.resize(index + 1);
            }
            if (index < table.size()) {
                table[index] = "<" + Tiller::Utility::Text::IntToString(number) + "> " + text;
            }
        }
        ++count;
    }
    if (!end) {
        PostTextNumberMissing(number, fileName, Action::Continue);
        return false;
    }
    return true;
}

} // namespace

ProjectXmlReaderFactory SetProjectXmlReaderFactory(ProjectXmlReaderFactory factory)
{
    std::lock_guard lock(g_FactoryMutex);
    ProjectXmlReaderFactory previous = std::move(g_Factory);
    g_Factory = std::move(factory);
    return previous;
}

void LoadTexts(const std::string& firstFile, const std::string& secondFile)
{
    const std::shared_ptr<Hub> hub = Hub::Acquire();
    Tiller::Utility::ScopedCriticalSection lock(hub->Texts().Lock());

    std::vector<std::string> table(BuiltInTextCount);
    int count = 0;
    std::unique_ptr<ProjectXmlReaderAbs> first = OpenReader(firstFile);
    if (!first) {
        PostFileReadError(firstFile, Action::Continue);
        return;
    }
    int major = 0;
    int minor = 0;
    if (!first->ReadFileVersion(major, minor)) {
        return;
    }
    const bool firstRead = ReadTexts(*first, firstFile, true, table, count);

    if (!secondFile.empty()) {
        if (std::unique_ptr<ProjectXmlReaderAbs> second = OpenReader(secondFile)) {
            int ignored = 0;
            ReadTexts(*second, secondFile, false, table, ignored);
        } else {
            PostFileReadError(secondFile, Action::Continue);
        }
    }

    if (!firstRead) {
        return;
    }
    if (count != BuiltInTextCount) {
        PostTextsMissing(firstFile, Action::Continue);
        return;
    }
    hub->Texts().Replace(std::move(table));
}

} // namespace SystemMessage
