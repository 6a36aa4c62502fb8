#include "util/SimulationDataPath.h"

#include "util/TextHelpers.h"

#include <util/FileSystem.h>

#include <platform/Process.h>

#include <stdexcept>

namespace Tiller::Utility {

SimulationDataPath::SimulationDataPath(bool temporary) : m_Temporary(temporary)
{
    try {
        m_Path = TmpDirPath();
    } catch (const std::runtime_error&) {
        m_Path.clear();
    }
    if (m_Path.empty()) {
        return;
    }
    if (temporary) {
        // A module handle tells processes apart on Windows; here the process id does.
        m_Path += "Halyard_TEMP_" + std::to_string(Platform::CurrentProcessId()) + "/";
    } else {
        m_Path += "Halyard_SIMULATOR_DATA/";
    }
    m_Path = Text::ReplaceAll(m_Path, "\\", "/");
}

} // namespace Tiller::Utility
