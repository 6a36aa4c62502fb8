// The per-installation serial port mapping: which COM port communications 0 to 7 use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class RuntimeAbs;

namespace Tiller::Utility {

// "HalyardSerialMapping.ini" in the data directory (in simulation: the simulation data path,
// the project name, then that name), section SerialMapping, keys Slot0 to Slot7.
class SerialConfiguration
{
public:
    // Reads the file. A missing file is an empty mapping; one that cannot be read or parsed
    // posts "Failed to load serial configuration", gives an empty mapping and is never
    // overwritten by this object.
    explicit SerialConfiguration(const RuntimeAbs& runtime);
    // Writes the file (replacing it whole) when the mapping changed; a failure posts "Failed to
    // write serial configuration".
    ~SerialConfiguration();
    SerialConfiguration(const SerialConfiguration&) = delete;
    SerialConfiguration& operator=(const SerialConfiguration&) = delete;

    // 0 (no override) when absent or not a number from 0 to 255.
    uint8_t GetPort(unsigned index) const;
    // Without a port nothing changes.
    void SetPort(unsigned index, std::optional<uint8_t> port);
    void Clear();
    // False when nothing changed, the load failed, or the write failed.
    bool Save();

    const std::string& GetPath() const { return m_Path; }

private:
    struct Tree;
    std::unique_ptr<Tree> m_Tree;
    std::string m_Path;
    bool m_LoadFailed = false;
};

} // namespace Tiller::Utility
