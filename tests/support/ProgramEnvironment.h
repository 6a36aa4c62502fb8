// The environment the runtime program finds on a plant PC, inside a test's directory: the C:
// drive ("c"), a private folder for the instance locks ("run") and a registry file
// ("registry.ini") that names the data folder ("data") and the drive. The caller points
// HALYARD_REGISTRY (and XDG_RUNTIME_DIR) at them.
#pragma once

#include <support/TempDir.h>

#include <filesystem>
#include <fstream>

namespace Halyard::Test {

inline void WriteProgramEnvironment(const TempDir& dir)
{
    std::filesystem::create_directories(dir.File("c"));
    // The locks' folder must be private to its user.
    std::filesystem::create_directories(dir.File("run"));
    std::filesystem::permissions(dir.File("run"), std::filesystem::perms::owner_all);
    std::ofstream(dir.File("registry.ini"))
        << "[Software\\Vossberg\\Corvin]\nRuntimeDataPath=" << dir.File("data")
        << "\n[Drives]\nC=" << dir.File("c") << "\n";
}

} // namespace Halyard::Test
