// Byte-wise order of the constant key texts of a tag-address property bag.
#pragma once

#include <manager/CoreTypes.h>

#include <cstring>

namespace kc::Core::TagAddress::detail {

struct Less
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

} // namespace kc::Core::TagAddress::detail
