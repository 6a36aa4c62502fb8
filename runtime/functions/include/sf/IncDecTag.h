// Steps a numeric tag up or down by 1 or 10 display units without a keyboard, inside its minimum
// and maximum: 1681 down 1, 1682 down 10, 1683 up 1, 1684 up 10.
#pragma once

#include <sf/SpecialFunctions.h>

namespace Tag {
class FormatTable;
}

namespace SF {

struct IncDecTag
{
    static constexpr std::uint16_t NoFormat = 0xFFFF;

    // The project's formats; parameter 2's low 16 bits choose one as the tag formatter's
    // conversion index (NoFormat: raw units).
    const Tag::FormatTable* formats = nullptr;

    // Parameter 1: the tag id. False when there is no numeric tag, no step fits or the tag
    // refuses the new value; nothing is written then. For the PLC the completion reports only a
    // step made: for a tag of a communication once the PLC took the new value, never when the
    // step failed or the PLC refused the write.
    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;

private:
    bool StepTag(std::uint16_t id, Tag::Value* tag, const Param& second) const;
};

} // namespace SF
