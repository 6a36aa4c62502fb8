#include "services/ProjectXmlReaderAbs.h"
#include "services/SystemMessageHub.h"
#include "services/SystemMessages.h"

#include <util/Text.h>

#include <functional>
#include <mutex>
#include <vector>

namespace SystemMessage {
namespace {

// A loaded number beyond this would make the table huge; such texts are counted but not stored.
constexpr int MaximumTextNumber = 9999;

// Messages of a load, posted once the text lock is released: an observer reads texts under the
// observer lock, so posting under the text lock would take the two locks in the other order.
using PendingPosts = std::vector<std::function<void()>>;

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
               std::vector<std::string>& table, int& count, PendingPosts& posts)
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
        posts.emplace_back(
            [number, fileName] { PostTextNumberMissing(number, fileName, Action::Continue); });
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

namespace {

void LoadTextsLocked(Hub& hub, const std::string& firstFile, const std::string& secondFile,
                     PendingPosts& posts)
{
    Tiller::Utility::ScopedCriticalSection lock(hub.Texts().Lock());

    std::vector<std::string> table(BuiltInTextCount);
    int count = 0;
    std::unique_ptr<ProjectXmlReaderAbs> first = OpenReader(firstFile);
    if (!first) {
        posts.emplace_back([firstFile] { PostFileReadError(firstFile, Action::Continue); });
        return;
    }
    int major = 0;
    int minor = 0;
    if (!first->ReadFileVersion(major, minor)) {
        return;
    }
    const bool firstRead = ReadTexts(*first, firstFile, true, table, count, posts);

    if (!secondFile.empty()) {
        if (std::unique_ptr<ProjectXmlReaderAbs> second = OpenReader(secondFile)) {
            int ignored = 0;
            ReadTexts(*second, secondFile, false, table, ignored, posts);
        } else {
            posts.emplace_back([secondFile] { PostFileReadError(secondFile, Action::Continue); });
        }
    }

    if (!firstRead) {
        return;
    }
    if (count != BuiltInTextCount) {
        posts.emplace_back([firstFile] { PostTextsMissing(firstFile, Action::Continue); });
        return;
    }
    hub.Texts().Replace(std::move(table));
}

} // namespace

void LoadTexts(const std::string& firstFile, const std::string& secondFile)
{
    PendingPosts posts;
    LoadTextsLocked(*Hub::Acquire(), firstFile, secondFile, posts);
    for (const std::function<void()>& post : posts) {
        post();
    }
}

} // namespace SystemMessage
