// The resource manager's view of a root visualization: screens are placed in the root, which
// says what it shows.
#pragma once

#include <visualization/RootVisualization.h>

#include <resources/ResourceManager.h>

#include <vector>

namespace Halyard::Test {

class RootForResources final : public Resource::ResourceRootAbs
{
public:
    // The root may be set later; it must be set before the manager loads.
    explicit RootForResources(RootVisualization*& root) : m_Root(root) {}
    CGUICompositeObject& GetContainer() override { return *m_Root; }
    Screens::ScreenAbs* GetCurrentScreen() const override { return m_Root->GetCurrentScreen(); }
    uint16_t GetRequestedScreenId() const override { return m_Root->GetChangingToId(); }
    std::vector<uint16_t> GetScreenHistory() const override { return {}; }
    void LeaveScreen(Screens::ScreenAbs& screen) override { m_Root->LeaveScreen(screen); }

private:
    RootVisualization*& m_Root;
};

} // namespace Halyard::Test
