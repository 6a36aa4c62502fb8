/*
 * Locks the touch input and controls the backlight through the runtime's touch manager. Setting a
 * fixed level works with any TouchManager, while the other functions need a
 * Tiller::Touch::Manager. Without a suitable manager TouchLock and SetBacklight still return true,
 * the others false.
 */
#include <sf/BacklightFunctions.h>

#include <app/Runtime.h>
#include <app/TouchManagerImpl.h>
#include <tags/Value.h>

namespace SF {

namespace {

// Highest level taken from a parameter or tag; anything above it stands for the current level.
constexpr std::uint32_t MaximumLevel = 100;

TouchManager* TouchOf(const Runtime* runtime)
{
    return runtime != nullptr ? runtime->GetTouchManager() : nullptr;
}

// The operations beyond the level belong to the runtime's own manager.
Tiller::Touch::Manager* ManagerOf(const Runtime* runtime)
{
    // A dynamic_cast of null gives null, so one test by the caller covers a missing runtime, a
    // missing manager and one of another type.
    return dynamic_cast<Tiller::Touch::Manager*>(TouchOf(runtime));
}

} // namespace

bool TouchLock::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                           SpecialFunctions::Completion&) const
{
    if (Tiller::Touch::Manager* manager = ManagerOf(runtime)) {
        manager->TouchLockRequest();
    }
    return true;
}

bool BacklightOff::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    Tiller::Touch::Manager* manager = ManagerOf(runtime);
    return manager != nullptr && manager->BacklightTurnOff();
}

bool BacklightLDV::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    Tiller::Touch::Manager* manager = ManagerOf(runtime);
    return manager != nullptr && manager->BacklightLearnDim();
}

bool SetBacklight::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t, Caller,
                              SpecialFunctions::Completion&) const
{
    if (TouchManager* touch = TouchOf(runtime)) {
        touch->BacklightSetValue(percent);
    }
    return true;
}

bool SetBacklightStatic::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                    Caller, SpecialFunctions::Completion&) const
{
    Tiller::Touch::Manager* manager = ManagerOf(runtime);
    if (manager == nullptr) {
        return false;
    }
    // Only the low byte counts: 336 (0x150) becomes 80. A result such as 255 is above 100, so the
    // current level is read into it instead; a level in range needs no read.
    std::uint32_t level = first.number & 0xFFu;
    if (level > MaximumLevel && !manager->BacklightGetValue(level)) {
        return false;
    }
    return manager->BacklightSetStatic(static_cast<std::uint8_t>(level));
}

bool SetBacklightDynamic::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                     Caller, SpecialFunctions::Completion&) const
{
    Tiller::Touch::Manager* manager = ManagerOf(runtime);
    std::uint32_t current = 0;
    // The current level is the fallback for both cases below, so a failed read ends the call even
    // when the tag holds a valid level.
    if (manager == nullptr || !manager->BacklightGetValue(current)) {
        return false;
    }
    // Stays at the current level without a tag, or when the tag holds more than 100: with 60 now,
    // a tag value of 120 gives 60.
    std::uint32_t level = current;
    if (const Tag::Value* tag = first.GetTag()) {
        level = tag->AsUInt8();
        if (level > MaximumLevel) {
            level = current;
        }
    }
    return manager->BacklightSetDynamic(static_cast<std::uint8_t>(level));
}

} // namespace SF
