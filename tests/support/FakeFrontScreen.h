// The front screen as the alarm, graph and screenshot functions look it up: the alarm list and
// graph controls that a test shows on it, its size, and the screenshots asked of it.
#pragma once

#include <sf/FrontScreen.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeFrontScreen final : public SF::FrontScreenAbs
{
public:
    Alarm::WindowAbs* FindAlarmList() override { return shown ? alarmList : nullptr; }
    Graphs::GraphControl* FindGraph(std::uint32_t id) override
    {
        const auto found = graphs.find(id);
        return shown && found != graphs.end() ? found->second : nullptr;
    }
    bool GetFrontScreenSize(std::uint32_t& w, std::uint32_t& h) override
    {
        w = width;
        h = height;
        return shown;
    }
    bool SaveScreenshot(const std::string& path) override
    {
        shots.push_back(path);
        return captures;
    }

    // False: no screen is in front.
    bool shown = true;
    Alarm::WindowAbs* alarmList = nullptr;
    std::map<std::uint32_t, Graphs::GraphControl*> graphs;
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    bool captures = true;
    std::vector<std::string> shots;
};

} // namespace Halyard::Test
