#include "services/DirectoryListing.h"

#include "services/FileOperations.h"
#include "services/PathMapper.h"
#include "services/Wildcard.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

namespace Tiller::Utility {
namespace {

std::string Native(const std::string& path)
{
    return PathMapper::Instance()->Resolve(path);
}

} // namespace

bool DirectoryListing::Open(const std::string& directory)
{
    Reset();
    m_Directory = directory;
    m_Exists = FileSystem::IsDirectory(directory);
    m_Listable = m_Exists && FileSystem::CanList(directory);
    m_Open = m_Exists && m_Listable;
    return m_Open;
}

bool DirectoryListing::Open(const std::string& directory, const std::vector<std::string>& patterns,
                            bool includeDirectories)
{
    if (!Open(directory)) {
        return false;
    }
    for (const std::string& pattern : patterns) {
        if (!AddMatches(pattern, includeDirectories)) {
            return false;
        }
    }
    m_ByPatterns = true;
    return true;
}

bool DirectoryListing::AddMatches(const std::string& pattern, bool includeDirectories)
{
    const std::string native = Native(m_Directory);
    DIR* listing = native.empty() ? nullptr : opendir(native.c_str());
    if (listing == nullptr) {
        return true;
    }
    try {
        while (dirent* found = readdir(listing)) {
            const std::string name = found->d_name;
            if (name == "." || name == ".." || !FileSystem::MatchesWildcard(pattern, name)) {
                continue;
            }
            Entry entry;
            entry.name = name;
            struct stat info
            {
            };
            const std::string full = native + "/" + name;
            if (stat(full.c_str(), &info) == 0 || lstat(full.c_str(), &info) == 0) {
                entry.isDirectory = S_ISDIR(info.st_mode);
                entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
            }
            if ((!includeDirectories && entry.isDirectory) || Contains(name)) {
                continue;
            }
            m_Entries.push_back(std::move(entry));
        }
    } catch (const std::exception&) {
        closedir(listing);
        m_Entries.clear();
        return false;
    }
    closedir(listing);
    return true;
}

bool DirectoryListing::Contains(const std::string& name) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&name](const Entry& e) { return e.name == name; });
}

bool DirectoryListing::GetNames(std::vector<std::string>& names) const
{
    names.clear();
    try {
        for (const Entry& entry : m_Entries) {
            names.push_back(entry.name);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool DirectoryListing::DeleteFile(const std::string& name)
{
    if (!m_Open) {
        return false;
    }
    const std::string native = Native(m_Directory + "/" + name);
    if (native.empty() || unlink(native.c_str()) != 0) {
        return false;
    }
    if (m_ByPatterns) {
        const auto entry = std::find_if(m_Entries.begin(), m_Entries.end(),
                                        [&name](const Entry& e) { return e.name == name; });
        if (entry != m_Entries.end()) {
            m_Entries.erase(entry);
        }
    }
    return true;
}

void DirectoryListing::Reset()
{
    m_Exists = false;
    m_Open = false;
    m_Listable = false;
    m_ByPatterns = false;
    m_Directory.clear();
    m_Entries.clear();
}

namespace FileSystem {

bool CanList(const std::string& directory)
{
    const std::string native = Native(directory);
    DIR* listing = native.empty() ? nullptr : opendir(native.c_str());
    if (listing == nullptr) {
        return false;
    }
    closedir(listing);
    return true;
}

} // namespace FileSystem

} // namespace Tiller::Utility
