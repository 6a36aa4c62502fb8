// Turns the Windows forms of paths in project data (drive letters, UNC names, "\\") into
// Linux paths, and finds existing names whose letter case differs.
#pragma once

#include <platform/Settings.h>

#include <memory>
#include <string>

namespace Tiller::Utility {

class PathMapper
{
public:
    // Roots from the settings file's [Drives] (C=/srv/panel) and [Shares] (\\host\share=/mnt/s)
    // sections; a drive without an entry maps to the default root.
    PathMapper(Platform::Settings settings, std::string defaultDriveRoot);

    // The process-wide mapper, built on first use from the registry settings file with the
    // data directory that file names (or the simulation data path) as the default root.
    static std::shared_ptr<const PathMapper> Instance();
    // Replaces the process-wide mapper; the runtime does so once its data directory is known.
    static void Install(std::shared_ptr<const PathMapper> mapper);

    // Lexical: "\\" becomes "/", "X:" is replaced by the drive's root, "\\host\share" (or
    // "//host/share") by the share's root. Empty for a share without an entry. Other paths
    // only get their separators changed.
    std::string ToNative(const std::string& path) const;

    // ToNative, then, when nothing exists there, each missing part is looked up without regard
    // to ASCII case within its directory; parts that find no match stay as given.
    std::string Resolve(const std::string& path) const;

    const std::string& DefaultDriveRoot() const { return m_DefaultDriveRoot; }

private:
    std::string Root(const std::string& section, const std::string& key) const;

    Platform::Settings m_Settings;
    std::string m_DefaultDriveRoot;
};

} // namespace Tiller::Utility
