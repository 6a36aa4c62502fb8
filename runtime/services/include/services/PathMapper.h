// Turns the Windows forms of paths in project data (drive letters, UNC names, "\\") into
// Linux paths, and finds existing names whose letter case differs.
#pragma once

#include <platform/Settings.h>

#include <memory>
#include <optional>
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
    // "//host/share") by the share's root, with ".." folded below that root. Empty for a share
    // without an entry and for a drive or share path that would leave its root. Other paths
    // only get their separators changed.
    std::string ToNative(const std::string& path) const;

    // A file name from a project, PLC, script or web client. A relative name is taken under
    // `root`; a Windows-form name (drive "X:..." or share "\\host\share...") is mapped under its
    // own mapped root; a rooted name without a drive ("\data", "/data") is taken on drive C:.
    // ".." is folded first. Empty optional when the result would leave its root, when the name
    // is empty, or when it names a share without an entry. Missing parts below the root are
    // looked up without regard to ASCII case, as Resolve does.
    std::optional<std::string> ConfinedPath(const std::string& name, const std::string& root) const;

    // ToNative, then, when nothing exists there, each missing part is looked up without regard
    // to ASCII case within its directory; parts that find no match stay as given.
    std::string Resolve(const std::string& path) const;

    const std::string& DefaultDriveRoot() const { return m_DefaultDriveRoot; }

private:
    std::string Root(const std::string& section, const std::string& key) const;
    std::string DriveRoot(char letter) const;
    // The mapped root of a drive or share path and the rest of the path below it; false for a
    // share without an entry.
    bool SplitWindowsRoot(const std::string& slashed, std::string& root, std::string& rest) const;

    Platform::Settings m_Settings;
    std::string m_DefaultDriveRoot;
};

} // namespace Tiller::Utility
