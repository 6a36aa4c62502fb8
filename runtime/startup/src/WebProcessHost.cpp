#include <startup/WebProcessHost.h>

#include <hws/ProjectImageFile.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/GuiCommands.h>
#include <kit/GUIRect.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrap.h>
#include <render/GraphicsAdaptor.h>
#include <render/GraphicsFacade.h>
#include <runner/DefaultResources.h>
#include <runner/FontTable.h>
#include <runner/RunnerGUI.h>

namespace Startup {

WebProcessHost::WebProcessHost(Runtime& runtime, std::string projectDirectory,
                               std::function<RunnerGUI*()> runner)
    : m_Runtime(runtime), m_ProjectDirectory(std::move(projectDirectory)),
      m_Runner(std::move(runner)),
      m_Pack(DefaultResources::PackData(), DefaultResources::PackSize())
{}

std::array<float, 4> WebProcessHost::GetClipRect()
{
    Rnd::GraphicsAdaptor* adaptor = Rnd::GraphicsFacade::Adaptor();
    if (adaptor == nullptr) {
        return {};
    }
    CGUIRect clip;
    adaptor->GetCliprect(clip);
    return {clip.GetX1(), clip.GetY1(), clip.GetX2(), clip.GetY2()};
}

uint32_t WebProcessHost::GetScreenWidth()
{
    Rnd::GraphicsAdaptor* adaptor = Rnd::GraphicsFacade::Adaptor();
    return adaptor != nullptr ? adaptor->GetScreenWidth() : GetDisplayWidth();
}

uint32_t WebProcessHost::GetScreenHeight()
{
    Rnd::GraphicsAdaptor* adaptor = Rnd::GraphicsFacade::Adaptor();
    return adaptor != nullptr ? adaptor->GetScreenHeight() : GetDisplayHeight();
}

uint32_t WebProcessHost::GetDisplayWidth()
{
    return m_Runtime.GetDisplayWidth();
}

uint32_t WebProcessHost::GetDisplayHeight()
{
    return m_Runtime.GetDisplayHeight();
}

void WebProcessHost::Invalidate(float x1, float y1, float x2, float y2)
{
    if (CGfxWrap* wrapper = CGfxWrap::GetInstance()) {
        wrapper->InvalidateRect(CGUIRect(x1, y1, x2, y2));
    }
}

std::optional<std::vector<uint8_t>> WebProcessHost::GetImage(uint32_t imageId)
{
    RunnerGUI* runner = m_Runner();
    const int32_t index =
        runner != nullptr ? runner->GetImageIndex(static_cast<int32_t>(imageId)) : -1;
    if (index >= 0) {
        return WebInterface::ReadProjectImage(m_ProjectDirectory + "appl/bmp/",
                                              m_Runtime.GetImageName(static_cast<uint32_t>(index)));
    }
    // Not a project image: one of the runtime's own pictures, by the name the kit knows it by.
    const std::string name =
        CGUIResourceManager::Instance().GetImageName(static_cast<ImageResource_t>(imageId));
    if (name.empty()) {
        return std::nullopt;
    }
    const ResourcePack::Range bytes = m_Pack.Find(name);
    if (bytes.first == nullptr || bytes.first == bytes.second) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes.first, bytes.second);
}

WebProcessHost::FontNames WebProcessHost::GetFont(uint32_t fontId)
{
    RunnerGUI* runner = m_Runner();
    if (runner == nullptr) {
        return {FontTable::FallbackFile, FontTable::FallbackFamily};
    }
    const FontTable& fonts = runner->GetFontTable();
    const auto id = static_cast<int32_t>(fontId);
    return {fonts.GetFileName(id), fonts.GetFamily(id)};
}

void WebProcessHost::BeforeFlush()
{
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration()) {
        configuration->SaveIfChanged();
    }
}

void WebProcessHost::ShutDownGui()
{
    if (m_Runner() != nullptr) {
        Controls::ShutDownGui();
    }
}

} // namespace Startup
