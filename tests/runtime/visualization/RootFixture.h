// A root visualization under a kit root with fake services and popup services, showing screen 1
// of the display size, with the kit's command handler open.
#pragma once

#include "FakePopupServices.h"
#include "FakeVisualizationServices.h"
#include "support/FakeSubscriptionHost.h"

#include <visualization/RootVisualization.h>

#include <gtest/gtest.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

namespace Halyard::Test {

class RootFixture : public testing::Test
{
protected:
    RootFixture()
    {
        services.parent = root;
        root->SetPopupServices(&popups);
        EXPECT_TRUE(root->ChangeScreen(1, uint8_t{0}, true, false));
        CGUICommandHandler::Instance().Open();
        services.log.clear();
    }
    // The root uses the services while it goes.
    ~RootFixture() override { delete root; }

    ScopedUsageCounting usage;
    CGUI gui{0, 0, 800, 480};
    FakeVisualizationServices services;
    RootVisualization* root = new RootVisualization(&gui, services, 1);
    FakePopupServices popups{*root, services.log};
};

} // namespace Halyard::Test
