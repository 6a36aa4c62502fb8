// The root visualization as screen objects see it: a settable panel and current screen, and a
// record of what the screens asked of it. Installs itself while it lives.
#pragma once

#include <screens/ScreenRoot.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeScreenRoot final : public Screens::ScreenRootAbs
{
public:
    FakeScreenRoot() { Install(this); }
    ~FakeScreenRoot() override { Install(nullptr); }
    FakeScreenRoot(const FakeScreenRoot&) = delete;
    FakeScreenRoot& operator=(const FakeScreenRoot&) = delete;

    Screens::ScreenAbs* GetSlideInPanel() const override { return panel; }
    uint16_t GetCurrentScreenId() const override { return currentScreen; }
    void ReleasePressedButtons(Screens::ScreenAbs&) override { calls.push_back("release"); }
    bool CheckScreenSize(const Screens::ScreenAbs&) const override { return screenSizeFits; }
    void MarkSystemValue137Used(uint32_t tagId) override
    {
        calls.push_back("tag137 " + std::to_string(tagId));
    }
    void SetScreenFlag(const Screens::ScreenAbs&, bool flag) override
    {
        calls.push_back(std::string("flag ") + (flag ? "1" : "0"));
    }
    void ArmScreenTimeout(uint32_t milliseconds, uint16_t timeoutScreen) override
    {
        calls.push_back("timeout " + std::to_string(milliseconds) + " " +
                        std::to_string(timeoutScreen));
    }
    void ArmSecondTimeout(uint32_t milliseconds) override
    {
        calls.push_back("second " + std::to_string(milliseconds));
    }

    Screens::ScreenAbs* panel = nullptr;
    uint16_t currentScreen = 0;
    bool screenSizeFits = true;
    std::vector<std::string> calls;
};

} // namespace Halyard::Test
