// The process font registry: font files made known at run time, found by file name or family.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace KitGfx {

class FontRegistry
{
public:
    static FontRegistry& Get();

    bool Add(const std::string& path);
    bool Remove(const std::string& path);
    // Path of a registered file whose file name equals `fileName` (case-insensitive).
    std::string FindFile(const std::string& fileName) const;
    // Path of a registered file of that family (case-insensitive); a face whose style matches
    // bold/italic is preferred.
    std::string FindFamily(const std::string& family, bool bold = false, bool italic = false) const;

    std::string DefaultPath() const;
    void SetDefaultPath(const std::string& path);

private:
    struct Entry
    {
        std::string path;
        std::string fileName;
        std::string family;
        bool bold = false;
        bool italic = false;
    };
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    std::string m_DefaultPath;
};

// The file of an installed family (fontconfig), exact family name only; empty when none.
std::string FindInstalledFamily(const std::string& family, bool bold = false, bool italic = false);

bool EqualNoCase(const std::string& a, const std::string& b);

} // namespace KitGfx
