// What the communication emulation needs of the tag model: data objects by tag id and back, and
// whether a tag is shared with the web daemon.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace CommEmulH2H {

class TagIdsAbs
{
public:
    virtual ~TagIdsAbs() = default;
    // Nothing for a data object that belongs to no value.
    virtual std::optional<std::uint32_t> GetTagId(const DataModel::DataAbs* data) const = 0;
    // Null for an id without a value.
    virtual DataModel::DataAbs* GetData(std::uint32_t id) const = 0;
    // Whether the value with the id has the SyncWrite flag: only those tags travel between the
    // processes, so only those may be written to the daemon's PLC.
    virtual bool IsShared(std::uint32_t id) const = 0;
};

// Over the process's value pool.
class ValuePoolTagIds final : public TagIdsAbs
{
public:
    std::optional<std::uint32_t> GetTagId(const DataModel::DataAbs* data) const override;
    DataModel::DataAbs* GetData(std::uint32_t id) const override;
    bool IsShared(std::uint32_t id) const override;
};

// The tag exchange's synchronous function-0 request: the web-server process's current values of
// the tags go to the daemon, which applies them before it answers.
class ValuesAheadAbs
{
public:
    virtual ~ValuesAheadAbs() = default;
    // The values of the data objects (each with a tag id); true only when the daemon answered
    // with result byte 1.
    virtual bool SendValuesSync(const std::vector<DataModel::DataAbs*>& data) = 0;
};

} // namespace CommEmulH2H
