// The root visualization as the screen objects reach it: the panel their lookups ask first, the
// press that ends before a screen is hidden, the draw test of their background and the frame-time
// tag. The root installs it while it lives; it does nothing once the root is gone.
#pragma once

#include <screens/ScreenRoot.h>

#include <kit/GUIObject.h>

class RootVisualization;

class RootScreenHost final : public Screens::ScreenRootAbs
{
public:
    explicit RootScreenHost(RootVisualization& root);

    Screens::ScreenAbs* GetSlideInPanel() const override;
    uint16_t GetCurrentScreenId() const override;
    void ReleasePressedButtons(Screens::ScreenAbs& screen) override;
    bool CheckScreenSize(const Screens::ScreenAbs& screen) const override;
    void MarkSystemValue137Used(uint32_t tagId) override;
    void SetScreenFlag(const Screens::ScreenAbs& screen, bool flag) override;
    void ArmScreenTimeout(uint32_t milliseconds, uint16_t timeoutScreen) override;
    void ArmSecondTimeout(uint32_t milliseconds) override;

private:
    RootVisualization* Root() const;

    CGUIObjectHandle m_Root;
};
