// The root visualization's front screen as the alarm, graph and screenshot functions reach it:
// the active popup (the open dialog screen), else the current screen.
#pragma once

#include <sf/FrontScreen.h>

#include <functional>

class RootVisualization;

namespace Screens {
class ScreenAbs;
}

class RootFrontScreen final : public SF::FrontScreenAbs
{
public:
    // Captures the display into a bitmap file at a confined path; false when it could not.
    using Capture = std::function<bool(const std::string& path)>;

    // The root may be gone (null) while the program shuts down.
    RootFrontScreen(std::function<RootVisualization*()> root, Capture capture);

    Alarm::WindowAbs* FindAlarmList() override;
    Graphs::GraphControl* FindGraph(std::uint32_t id) override;
    bool GetFrontScreenSize(std::uint32_t& width, std::uint32_t& height) override;
    bool SaveScreenshot(const std::string& path) override;

    Screens::ScreenAbs* GetFrontScreen() const;

private:
    std::function<RootVisualization*()> m_Root;
    Capture m_Capture;
};
