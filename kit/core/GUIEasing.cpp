/*
 * Maps a progress t from 0 to 1 onto an eased progress, with the curve chosen by number. The
 * polynomial curves share three helpers: In raises t to a power, Out is its mirror image, and
 * InOut joins half-size copies of both at t = 0.5. The remaining curves are written out in
 * GUIEase.
 */
#include <kit/GUIEasing.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

float Power(float t, int n)
{
    float r = 1;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}
float In(float t, int n)
{
    return Power(t, n);
}
float Out(float t, int n)
{
    return 1 - Power(1 - t, n);
}
// With n = 2, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125, and t = 0.75 gives 0.5 + 0.75 / 2 = 0.875.
float InOut(float t, int n)
{
    return t < 0.5f ? In(2 * t, n) / 2 : 0.5f + Out(2 * t - 1, n) / 2;
}

} // namespace

float GUIEase(int32_t easing, float t)
{
    // Outside 0 to 1 the circular curves would take the square root of a negative number.
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (static_cast<GUIEasing>(easing)) {
    case GUIEasing::Linear:
        return t;
    case GUIEasing::QuadIn:
        return In(t, 2);
    case GUIEasing::QuadOut:
        return Out(t, 2);
    case GUIEasing::QuadInOut:
        return InOut(t, 2);
    case GUIEasing::CubicIn:
        return In(t, 3);
    case GUIEasing::CubicOut:
        return Out(t, 3);
    case GUIEasing::CubicInOut:
        return InOut(t, 3);
    case GUIEasing::QuartIn:
        return In(t, 4);
    case GUIEasing::QuartOut:
        return Out(t, 4);
    case GUIEasing::QuartInOut:
        return InOut(t, 4);
    case GUIEasing::QuintIn:
        return In(t, 5);
    case GUIEasing::QuintOut:
        return Out(t, 5);
    case GUIEasing::QuintInOut:
        return InOut(t, 5);
    case GUIEasing::SineIn:
        return 1 - std::cos(t * pi / 2);
    case GUIEasing::SineOut:
        return std::sin(t * pi / 2);
    case GUIEasing::SineInOut:
        return (1 - std::cos(t * pi)) / 2;
    // The exponential curves are pinned at both ends: 2^(-10) is not quite 0.
    case GUIEasing::ExpoIn:
        return t <= 0 ? 0 : (t >= 1 ? 1 : std::pow(2.0f, 10 * t - 10));
    case GUIEasing::ExpoOut:
        return t >= 1 ? 1 : (t <= 0 ? 0 : 1 - std::pow(2.0f, -10 * t));
    case GUIEasing::ExpoInOut:
        if (t <= 0 || t >= 1)
            return t <= 0 ? 0 : 1;
        // The halves meet at t = 0.5, where the second one gives (2 - 2^0) / 2 = 0.5.
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case GUIEasing::CircIn:
        return 1 - std::sqrt(1 - t * t);
    case GUIEasing::CircOut:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case GUIEasing::CircInOut:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    }
    // A number that matches no case is treated as linear.
    return t;
}
