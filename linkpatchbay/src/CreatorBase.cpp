#include "CreatorBase.h"

namespace KCJ::detail {

uint8_t CreatorBase::SetSerialInterfaceOverride(uint8_t n)
{
    if (n == 0) {
        return 0;
    }
    m_SerialInterfaceOverride = static_cast<uint8_t>(n - 1);
    return *m_SerialInterfaceOverride;
}

void CreatorBase::SetBuildCount(uint32_t buildCount)
{
    m_BuildCount = buildCount;
}

void CreatorBase::SetStoragePath(const char* path)
{
    m_StoragePath = path != nullptr ? std::string(path) : std::string();
}

} // namespace KCJ::detail
