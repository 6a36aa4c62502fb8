#include <screens/ScreenRoot.h>
#include <screens/StandardScreen.h>

namespace Screens {

namespace {
constexpr uint32_t MillisecondsPerMinute = 60000;
}

StandardScreen::StandardScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                               uint16_t id, uint16_t kind, CGUICompositeObject* container)
    : ScreenBase(parent, runtime, rect, id, kind, container)
{}

void StandardScreen::SetScreenTimeout(uint16_t minutes)
{
    m_ScreenTimeout = uint32_t{minutes} * MillisecondsPerMinute;
}

void StandardScreen::SetSecondTimeout(uint16_t minutes)
{
    m_SecondTimeout = uint32_t{minutes} * MillisecondsPerMinute;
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
