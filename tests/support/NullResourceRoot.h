// A root visualization for the resource manager with no current screen and no history: loaded
// screens land in an 800 x 480 container.
#pragma once

#include <resources/ResourceManager.h>

#include <kit/GUICompositeObject.h>

namespace Halyard::Test {

class NullResourceRoot final : public Resource::ResourceRootAbs
{
public:
    CGUICompositeObject& GetContainer() override { return container; }
    Screens::ScreenAbs* GetCurrentScreen() const override { return nullptr; }
    uint16_t GetRequestedScreenId() const override { return 0xFFFF; }
    std::vector<uint16_t> GetScreenHistory() const override { return {}; }
    void LeaveScreen(Screens::ScreenAbs&) override {}

    CGUICompositeObject container{nullptr, CGUIRect(0, 0, 800, 480)};
};

} // namespace Halyard::Test
