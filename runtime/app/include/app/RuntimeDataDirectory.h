// The machine's data directory of a run: from the registry file, the panel PC or the simulation.
#pragma once

#include <string>

// The registry value "RuntimeDataPath" of [Software\Vossberg\Corvin]; true when it was read.
bool ReadRuntimeDataPath(std::string& value);

// Creates every missing directory of the path. The hidden attribute of the Windows design has
// no counterpart here; true when the path exists afterwards.
bool CreateHiddenPath(const std::string& path);

class RuntimeDataDirectory
{
public:
    // fallbackPath: the runtime's data directory. panelPc: the machine is the panel PC.
    RuntimeDataDirectory(bool simulation, const std::string& fallbackPath, bool panelPc = false);
    // In simulation removes the temporary directory, but only when this object created it.
    ~RuntimeDataDirectory();
    RuntimeDataDirectory(const RuntimeDataDirectory&) = delete;
    RuntimeDataDirectory& operator=(const RuntimeDataDirectory&) = delete;

    // "/" separators and a trailing "/"; empty when none could be created.
    const std::string& GetPath() const { return m_Path; }
    // The run's own simulation folder; empty when the run does not use one.
    const std::string& GetSimulationPath() const { return m_SimulationPath; }
    bool WillRemoveAtEnd() const;

    // The panel PC's data directory.
    static constexpr const char* PanelDataPath = "d:\\data";

private:
    bool UseIfUsable(const std::string& candidate);

    std::string m_Path;
    std::string m_SimulationPath;
    bool m_Simulation;
    bool m_RemoveAtEnd = true;
    bool m_CreatedSimulationPath = false;
};
