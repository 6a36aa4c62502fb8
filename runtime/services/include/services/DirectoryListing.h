// The entries of one directory that match wildcard patterns, and deleting files in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tiller::Utility {

class DirectoryListing
{
public:
    struct Entry
    {
        bool isDirectory = false;
        uint64_t size = 0;
        std::string name;
    };

    // Stores the directory; true when it exists and can be searched. Collects nothing.
    bool Open(const std::string& directory);
    // As above, then AddMatches for each pattern in order, stopping with false at a failure.
    bool Open(const std::string& directory, const std::vector<std::string>& patterns,
              bool includeDirectories);
    // Appends the entries that match (see MatchesWildcard) in the order the system lists them,
    // each name once; "." and ".." never. A directory that cannot be searched matches nothing.
    bool AddMatches(const std::string& pattern, bool includeDirectories);
    // Byte-wise, case-sensitive.
    bool Contains(const std::string& name) const;
    bool GetNames(std::vector<std::string>& names) const;
    // Deletes the file in the directory; a listing made by patterns also drops the entry.
    bool DeleteFile(const std::string& name);
    void Reset();

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    const std::string& GetDirectory() const { return m_Directory; }
    bool Exists() const { return m_Exists; }
    bool IsOpen() const { return m_Open; }

private:
    bool m_Exists = false;
    bool m_Open = false;
    bool m_Listable = false;
    bool m_ByPatterns = false;
    std::string m_Directory;
    std::vector<Entry> m_Entries;
};

namespace FileSystem {

// The directory can be opened for listing.
bool CanList(const std::string& directory);

} // namespace FileSystem

} // namespace Tiller::Utility
