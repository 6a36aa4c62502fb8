// Puts the input focus on the field of a tag on the front screen: 202 a text field, 203 a
// numeric one.
#pragma once

#include <sf/SpecialFunctions.h>

namespace SF {

class KeyboardHostAbs;

struct TagSelection
{
    KeyboardHostAbs* root = nullptr;

    // Parameter 1: the tag id. The field being edited closes its keyboard instead.
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
using SelectASCIITag = TagSelection;
using SelectNumTag = TagSelection;

} // namespace SF
