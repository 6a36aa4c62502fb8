#include "protocols/Cip.h"

#include <cstdint>

namespace kc::Protocol::CIP {

namespace {

// The codes are 32-bit; through int32_t they stay negative in a 64-bit long.
long AsCode(uint32_t code)
{
    return static_cast<long>(static_cast<int32_t>(code));
}

} // namespace

long Convert_STS_To_ErrorCode(unsigned char status)
{
    const unsigned low = status & 0x0Fu;
    const unsigned high = (status >> 4) & 0x0Fu;
    if (low != 0) {
        return AsCode(0xC1110012u + low);
    }
    if (high != 0) {
        return AsCode(0xC111001Au + high);
    }
    return AsCode(0xC111002Au);
}

long Convert_EXT_STS_To_ErrorCode(unsigned char extendedStatus)
{
    return AsCode(0xC111002Bu + extendedStatus);
}

} // namespace kc::Protocol::CIP
