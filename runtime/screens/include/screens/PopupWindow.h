// The popup window over the current screen: takes the input, remembers where the operator moved
// it (the configuration's dialog positions) and keeps inside its parent when asked to.
#pragma once

#include <screens/PopupScreen.h>

class ConfigurationAbs;

namespace Screens {

class PopupWindow : public PopupScreen
{
public:
    // Without a configuration the window remembers nothing.
    PopupWindow(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                bool background, bool placeNearOwner, ConfigurationAbs* configuration);

    bool IsActive() const override { return true; }
    // Remembers who had the focus and gives it to the last focusable child.
    void TakeFocus() override;
    void OnClosePopup() override { SavePosition(); }
    bool IsOwnedByCache() const override { return false; }

    void SetKeepInside(bool keep) { m_KeepInside = keep; }
    // Moves the window back inside its parent; true when it moved.
    bool KeepInside();
    bool DoButtonDown(float absX, float absY) override;

private:
    bool m_KeepInside = false;
};

} // namespace Screens
