/*
 * Builds constant axis limits and brings configured spans and steps into the scales' units.
 */
#include <trend/AxisSettings.h>

#include <cstring>

namespace Graphs {

ConstDynamicNumber ConstantLimit(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return ConstDynamicNumber(TagFinder{}, bits, false, true);
}

void AxisSettings::Normalise()
{
    if (timeAxis && side == AxisSide::X) {
        // Seconds become milliseconds; a second call would multiply again.
        span *= 1000;
        fixedStep *= 1000;
        minorStep *= 1000;
        return;
    }
    span = FixAxisRange(lower, upper, wholeUnits);
}

} // namespace Graphs
