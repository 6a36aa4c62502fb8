// The process around a daemon client, as a test sets it: a fixed clip, screen and display, images
// and fonts from tables, and a record of invalidations and of the GUI's shut-down.
#pragma once

#include <hws/DaemonClientHostAbs.h>

#include <map>

namespace Halyard::Test {

class FakeDaemonClientHost final : public WebInterface::DaemonClientHostAbs
{
public:
    std::array<float, 4> clip{0, 0, 800, 480};
    uint32_t screenWidth = 800;
    uint32_t screenHeight = 480;
    uint32_t displayWidth = 800;
    uint32_t displayHeight = 480;
    std::map<uint32_t, std::vector<uint8_t>> images;
    std::map<uint32_t, FontNames> fonts;
    std::vector<std::array<float, 4>> invalidated;
    int flushes = 0;
    int shutDowns = 0;

    std::array<float, 4> GetClipRect() override { return clip; }
    uint32_t GetScreenWidth() override { return screenWidth; }
    uint32_t GetScreenHeight() override { return screenHeight; }
    uint32_t GetDisplayWidth() override { return displayWidth; }
    uint32_t GetDisplayHeight() override { return displayHeight; }
    void Invalidate(float x1, float y1, float x2, float y2) override
    {
        invalidated.push_back({x1, y1, x2, y2});
    }
    std::optional<std::vector<uint8_t>> GetImage(uint32_t id) override
    {
        auto found = images.find(id);
        if (found == images.end())
            return std::nullopt;
        return found->second;
    }
    FontNames GetFont(uint32_t id) override
    {
        auto found = fonts.find(id);
        return found != fonts.end() ? found->second : FontNames{"Arial.ttf", "Arial"};
    }
    void BeforeFlush() override { ++flushes; }
    void ShutDownGui() override { ++shutDowns; }
};

} // namespace Halyard::Test
