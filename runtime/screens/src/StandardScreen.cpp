#include <screens/ScreenRoot.h>
#include <screens/StandardScreen.h>

#include <cstdlib>

namespace Screens {

namespace {

constexpr uint32_t MillisecondsPerMinute = 60000;

// The length of a time-out minute: HALYARD_TIMEOUT_MINUTE_MS shortens it, so that a test of the
// whole program sees a screen time-out within a second; anything but a number from 1 to 60000
// keeps the real minute.
uint32_t TimeoutMinuteMs()
{
    static const uint32_t length = [] {
        const char* text = std::getenv("HALYARD_TIMEOUT_MINUTE_MS");
        if (text == nullptr || *text == '\0') {
            return MillisecondsPerMinute;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        return *end == '\0' && value >= 1 && value <= MillisecondsPerMinute
                   ? static_cast<uint32_t>(value)
                   : MillisecondsPerMinute;
    }();
    return length;
}

} // namespace

StandardScreen::StandardScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                               uint16_t id, uint16_t kind, CGUICompositeObject* container)
    : ScreenBase(parent, runtime, rect, id, kind, container)
{}

void StandardScreen::SetScreenTimeout(uint16_t minutes)
{
    m_ScreenTimeout = uint32_t{minutes} * TimeoutMinuteMs();
}

void StandardScreen::SetSecondTimeout(uint16_t minutes)
{
    m_SecondTimeout = uint32_t{minutes} * TimeoutMinuteMs();
}

void StandardScreen::ArmScreenTimeout()
{
    if (ScreenRootAbs* root = ScreenRootAbs::Instance())
        root->ArmScreenTimeout(m_ScreenTimeout, m_TimeoutScreen);
}

void StandardScreen::ArmSecondTimeout()
{
    if (ScreenRootAbs* root = ScreenRootAbs::Instance())
        root->ArmSecondTimeout(m_SecondTimeout);
}

} // namespace Screens
