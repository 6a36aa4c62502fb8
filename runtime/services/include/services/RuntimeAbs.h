// What the service layer reads of the runtime object: project and data directories, names.
#pragma once

#include <cstdint>
#include <string>

class RuntimeAbs
{
public:
    virtual ~RuntimeAbs() = default;

    virtual bool IsSimulation() const = 0;
    // Ends with "/".
    virtual const std::string& GetProjectDirectory() const = 0;
    // Ends with a path separator.
    virtual const std::string& GetDataDirectory() const = 0;
    // The project text up to its last ".".
    virtual std::string GetProjectName() const = 0;
    virtual std::string GetImageFileName(uint32_t index) const = 0;
};

// The runtime of the runner GUI; null until the start-up has created the runner GUI. The runner
// GUI sets it and clears it again before the runtime goes.
const RuntimeAbs* GetRunnerRuntime();
void SetRunnerRuntime(const RuntimeAbs* runtime);
