// The state every creator gets from the runtime before use, and its three setters.
#pragma once

#include <linkpatchbay/CreatorAbs.h>

#include <optional>
#include <string>

namespace KCJ::detail {

class CreatorBase : public CreatorAbs
{
public:
    uint8_t SetSerialInterfaceOverride(uint8_t n) override;
    void SetBuildCount(uint32_t buildCount) override;
    void SetStoragePath(const char* path) override;

protected:
    std::optional<uint8_t> m_SerialInterfaceOverride; // zero-based
    std::optional<uint32_t> m_BuildCount;
    std::optional<std::string> m_StoragePath;
};

} // namespace KCJ::detail
