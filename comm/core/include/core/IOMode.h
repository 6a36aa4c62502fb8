// How a communication serves a registered tag: the IO mode bit set.
#pragma once

#include <cstdint>

namespace kc::Core::IO {

enum Mode : uint32_t
{
    None = 0,
    // Read requests include the tag.
    Read = 1,
    // Write requests may write it; others fail with "Tag not declared writable".
    Write = 2,
    // Read in the cyclic turns while subscribed.
    CyclicRead = 4,
    // Written in the cyclic turns while subscribed.
    CyclicWrite = 8,
};

inline bool Has(uint32_t mode, Mode bit)
{
    return (mode & bit) != 0;
}

} // namespace kc::Core::IO
