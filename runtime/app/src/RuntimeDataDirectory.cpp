#include <app/RuntimeDataDirectory.h>

#include <app/Hwapi.h>

#include <services/FileOperations.h>
#include <services/LogSetup.h>
#include <services/SimulationDataPath.h>
#include <util/FileSystem.h>
#include <util/Registry.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

bool ReadRuntimeDataPath(std::string& value)
{
    Tiller::Utility::RegistryKey key;
    if (key.Open(Tiller::Utility::RegistryRoot::LocalMachine, "Software\\Vossberg\\Corvin", false,
                 false) != 0) {
        return false;
    }
    return key.QueryString("RuntimeDataPath", value);
}

bool CreateHiddenPath(const std::string& path)
{
    std::string unified = path;
    std::replace(unified.begin(), unified.end(), '\\', '/');
    return Tiller::Utility::FileSystem::CreateDirectories(unified) &&
           Tiller::Utility::FileSystem::IsDirectory(unified);
}

RuntimeDataDirectory::RuntimeDataDirectory(bool simulation, const std::string& fallbackPath,
                                           bool panelPc)
    : m_Simulation(simulation)
{
    std::string value;
    if (ReadRuntimeDataPath(value) && !value.empty()) {
        UseIfUsable(value);
    } else if (panelPc) {
        UseIfUsable(PanelDataPath);
    } else if (simulation) {
        // A fresh private folder of this run; none at all when it cannot be made: the data of
        // the run are not kept then, and nothing goes into the working directory instead.
        m_SimulationPath = Tiller::Utility::SimulationDataPath(true).GetPath();
        m_Path = m_SimulationPath;
        m_CreatedSimulationPath = !m_Path.empty();
        if (m_Path.empty()) {
            HALYARD_LOG(kc::Logger::Log::Warning, "Setup")
                << "no simulation data folder: the data of this run are not kept" << std::endl;
        }
    } else {
        m_Path = fallbackPath;
    }
    std::replace(m_Path.begin(), m_Path.end(), '\\', '/');
    if (!m_Path.empty() && m_Path.back() != '/') {
        m_Path += "/";
    }
    // The emulated non-volatile memories live below the data directory. A directory that the
    // hardware layer cannot use is not removed at the end either: it may hold what it could.
    if (Hwapi::NvmSetEmulationPath(m_Path) != Hwapi::Success) {
        m_RemoveAtEnd = false;
    }
}

bool RuntimeDataDirectory::UseIfUsable(const std::string& candidate)
{
    if (Tiller::Utility::FileSystem::PathExists(candidate) || CreateHiddenPath(candidate)) {
        m_Path = candidate + "/";
        return true;
    }
    return false;
}

bool RuntimeDataDirectory::WillRemoveAtEnd() const
{
    return m_Simulation && m_RemoveAtEnd && m_CreatedSimulationPath && !m_Path.empty() &&
           m_Path == m_SimulationPath;
}

RuntimeDataDirectory::~RuntimeDataDirectory()
{
    if (!WillRemoveAtEnd()) {
        return;
    }
    // A symlink put in the directory's place is never followed; remove_all does not follow
    // the links inside it either.
    std::error_code error;
    const std::filesystem::path directory(m_Path.substr(0, m_Path.size() - 1));
    if (std::filesystem::symlink_status(directory, error).type() !=
        std::filesystem::file_type::directory) {
        return;
    }
    std::filesystem::remove_all(directory, error);
}
