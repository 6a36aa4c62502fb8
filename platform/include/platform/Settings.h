// The installation's settings file in INI form, the counterpart of the registry.
#pragma once

#include <memory>
#include <string>

namespace Platform {

// Sections and keys as the file has them. A section name is taken whole: backslashes and dots
// in "Software\\Vossberg\\Corvin" are part of the name. Names are looked up exactly first, then
// without regard to ASCII case, as registry names are. Comments are not kept when saving.
class Settings
{
public:
    Settings();
    ~Settings();
    Settings(Settings&&) noexcept;
    Settings& operator=(Settings&&) noexcept;

    // HALYARD_REGISTRY when set and not empty, else /etc/halyard/registry.ini.
    static std::string DefaultPath();

    // Reads the file; returns 0 or an errno value (ENOENT for a missing file, EBADMSG for one
    // that is not valid INI text, EFBIG beyond 1 MiB). On failure the settings are empty; the
    // path is kept either way, so a missing file can be created by Save.
    int Load(const std::string& path);
    const std::string& Path() const { return m_Path; }

    bool HasSection(const std::string& section) const;
    bool GetString(const std::string& section, const std::string& key, std::string& value) const;

    // False, changing nothing, for a name or value that would not read back the same from the
    // file (line breaks, "]" in a section, "=" in a key, blanks at either end, empty names).
    bool AddSection(const std::string& section);
    bool SetString(const std::string& section, const std::string& key, const std::string& value);

    // Writes the file at Path() through a temporary file in the same folder, synced and renamed
    // over it, so a reader sees the old or the new file, never a part. Returns 0 or an errno.
    int Save() const;

private:
    struct Tree;
    std::unique_ptr<Tree> m_Tree;
    std::string m_Path;
};

} // namespace Platform
