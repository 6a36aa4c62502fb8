// A screen as its item list builds it, with its two inactivity time-outs.
#pragma once

#include <screens/ScreenBase.h>

namespace Screens {

class StandardScreen : public ScreenBase
{
public:
    StandardScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                   uint16_t kind, CGUICompositeObject* container);

    uint32_t GetScreenTimeout() const override { return m_ScreenTimeout; }
    uint16_t GetTimeoutScreen() const override { return m_TimeoutScreen; }
    uint32_t GetSecondTimeout() const override { return m_SecondTimeout; }
    void SetScreenTimeout(uint16_t minutes) override;
    void SetSecondTimeout(uint16_t minutes) override;
    void SetTimeoutScreen(uint16_t id) override { m_TimeoutScreen = id; }
    // Both arm (or, with 0, switch off) their time-out.
    void ArmScreenTimeout() override;
    void ArmSecondTimeout() override;

private:
    uint32_t m_ScreenTimeout = 0;
    uint16_t m_TimeoutScreen = 0;
    uint32_t m_SecondTimeout = 0;
};

} // namespace Screens
