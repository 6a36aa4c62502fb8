// The data directory of a simulation run or of a run from a temporary location.
#pragma once

#include <string>
#include <sys/types.h>

namespace Tiller::Utility {

class SimulationDataPath
{
public:
    // A temporary run: a new folder of this object below the user's temporary directory,
    // "Halyard_TEMP_", the process id, "-" and a random suffix, made with mode 0700 (the caller
    // removes it). Otherwise a private folder that lasts across runs:
    // "halyard/Halyard_SIMULATOR_DATA" below $XDG_STATE_HOME (an absolute one; else
    // ~/.local/state), made with mode 0700 where missing (see PrivateFolder). "/" separators,
    // ending in "/". Empty when the folder is unknown or refused.
    explicit SimulationDataPath(bool temporary);

    const std::string& GetPath() const { return m_Path; }
    bool IsTemporary() const { return m_Temporary; }

private:
    std::string m_Path;
    bool m_Temporary;
};

// Makes the folder (mode 0700) where it is missing and checks it without following a link: it
// must be a folder, not a symbolic link, owned by `owner` and closed to group and others. Empty
// when it is fit, else why not, after posting that reason as an error message.
std::string PrivateFolder(const std::string& path, uid_t owner);

} // namespace Tiller::Utility
