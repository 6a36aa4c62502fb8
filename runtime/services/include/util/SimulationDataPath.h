// The data directory of a simulation run or of a run from a temporary location.
#pragma once

#include <string>

namespace Tiller::Utility {

class SimulationDataPath
{
public:
    // Below the user's temporary directory: "Halyard_TEMP_" and the process id for a temporary
    // run, else "Halyard_SIMULATOR_DATA"; "/" separators, ending in "/". Empty when the
    // temporary directory is unknown.
    explicit SimulationDataPath(bool temporary);

    const std::string& GetPath() const { return m_Path; }
    bool IsTemporary() const { return m_Temporary; }

private:
    std::string m_Path;
    bool m_Temporary;
};

} // namespace Tiller::Utility
