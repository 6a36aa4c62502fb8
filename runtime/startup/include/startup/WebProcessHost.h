// What the daemon client of a web-server process reaches of the process around it: the graphics
// facade's clip and screen, the project's display, its images and fonts through the runner GUI,
// the configuration's application state and the GUI's shut-down. GUI thread only.
#pragma once

#include <hws/DaemonClientHostAbs.h>

#include <runner/ResourcePack.h>

#include <functional>
#include <string>

class Runtime;
class RunnerGUI;

namespace Startup {

class WebProcessHost final : public WebInterface::DaemonClientHostAbs
{
public:
    // runner: the runner GUI while one exists (null before it is made and after it went).
    WebProcessHost(Runtime& runtime, std::string projectDirectory,
                   std::function<RunnerGUI*()> runner);

    std::array<float, 4> GetClipRect() override;
    uint32_t GetScreenWidth() override;
    uint32_t GetScreenHeight() override;
    uint32_t GetDisplayWidth() override;
    uint32_t GetDisplayHeight() override;
    void Invalidate(float x1, float y1, float x2, float y2) override;
    std::optional<std::vector<uint8_t>> GetImage(uint32_t imageId) override;
    FontNames GetFont(uint32_t fontId) override;
    void BeforeFlush() override;
    void ShutDownGui() override;

private:
    Runtime& m_Runtime;
    std::string m_ProjectDirectory;
    std::function<RunnerGUI*()> m_Runner;
    ResourcePack m_Pack;
};

} // namespace Startup
