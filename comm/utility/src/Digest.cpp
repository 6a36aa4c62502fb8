#include "util/Digest.h"

#include <cstdint>
#include <cstring>

namespace Tiller::Utility {

bool Digest16Equal(const void* first, const void* second)
{
    uint32_t a[4];
    uint32_t b[4];
    std::memcpy(a, first, sizeof a);
    std::memcpy(b, second, sizeof b);
    uint32_t difference = 0;
    for (int i = 0; i < 4; ++i) {
        difference |= a[i] ^ b[i];
    }
    return difference == 0;
}

} // namespace Tiller::Utility
