// The front screen (the open dialog screen, else the current screen) as the alarm, graph and
// screenshot functions reach it: each operation looks at the screen in front at the time of the
// call. GUI thread.
#pragma once

#include <cstdint>
#include <string>

namespace Alarm {
class WindowAbs;
}

namespace Graphs {
class GraphControl;
}

namespace SF {

class FrontScreenAbs
{
public:
    virtual ~FrontScreenAbs() = default;

    // Null without a front screen or when it shows no alarm list.
    virtual Alarm::WindowAbs* FindAlarmList() = 0;
    // The graph control of that item id on the front screen; null when none is shown.
    virtual Graphs::GraphControl* FindGraph(std::uint32_t id) = 0;
    // False without a front screen; otherwise its size in pixels.
    virtual bool GetFrontScreenSize(std::uint32_t& width, std::uint32_t& height) = 0;
    // Captures the screen into a bitmap file at an absolute path that the caller has confined.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

} // namespace SF
