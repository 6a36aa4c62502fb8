// A runtime object with settable directories and names, for code that reads the runtime.
#pragma once

#include <services/RuntimeAbs.h>

#include <map>
#include <string>

namespace Halyard::Test {

class FakeRuntime final : public RuntimeAbs
{
public:
    bool IsSimulation() const override { return simulation; }
    const std::string& GetProjectDirectory() const override { return projectDirectory; }
    const std::string& GetDataDirectory() const override { return dataDirectory; }
    std::string GetProjectName() const override { return projectName; }
    std::string GetImageFileName(uint32_t index) const override
    {
        const auto found = imageFiles.find(index);
        return found == imageFiles.end() ? std::string() : found->second;
    }

    bool simulation = false;
    std::string projectDirectory;
    std::string dataDirectory;
    std::string projectName = "project";
    std::map<uint32_t, std::string> imageFiles;
};

// Makes the runtime the runner GUI's for the guard's lifetime.
class ScopedRunnerRuntime
{
public:
    explicit ScopedRunnerRuntime(const RuntimeAbs& runtime) { SetRunnerRuntime(&runtime); }
    ~ScopedRunnerRuntime() { SetRunnerRuntime(nullptr); }
    ScopedRunnerRuntime(const ScopedRunnerRuntime&) = delete;
    ScopedRunnerRuntime& operator=(const ScopedRunnerRuntime&) = delete;
};

} // namespace Halyard::Test
