// Easing curves of the kit's animations, chosen by number.
#pragma once

#include <kitcore/export.h>

#include <cstdint>

// The numbers are what callers pass; keep them stable.
enum class GUIEasing : int32_t
{
    Linear = 0,
    QuadIn = 1,
    QuadOut = 2,
    QuadInOut = 3,
    CubicInOut = 4,
    CubicIn = 5,
    CubicOut = 6,
    QuartIn = 7,
    QuartOut = 8,
    QuartInOut = 9,
    QuintIn = 10,
    QuintOut = 11,
    QuintInOut = 12,
    SineIn = 13,
    SineOut = 14,
    SineInOut = 15,
    ExpoIn = 16,
    ExpoInOut = 17,
    CircOut = 18,
    ExpoOut = 19,
    CircIn = 20,
    CircInOut = 21,
};

// progress in [0, 1] (clamped) to eased progress; f(0) = 0 and f(1) = 1 for every curve. An
// unknown number is linear.
HALYARD_KIT_EXPORT float GUIEase(int32_t easing, float progress);
