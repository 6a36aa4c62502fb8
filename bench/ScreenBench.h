// What the screen benchmarks show their screens with: a folder for the screen files they write,
// and a root visualization on the hidden window whose screens the resource manager reads from that
// folder through the control factory, drawn by the OpenGL renderer.
#pragma once

#include <runtime/visualization/FakeVisualizationServices.h>
#include <runtime/visualization/RootForResources.h>

#include <visualization/RootVisualization.h>

#include <items/ControlFactory.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <resources/ItemListLoader.h>
#include <resources/ResourceManager.h>

#include <kit/GUI.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace Bench {

// A folder of the benchmark's own under the temporary directory, removed at the end.
class ScreenFolder
{
public:
    explicit ScreenFolder(const std::string& bench)
        : m_Folder(std::filesystem::temp_directory_path() /
                   (bench + "." + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_Folder);
    }
    ~ScreenFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    ScreenFolder(const ScreenFolder&) = delete;
    ScreenFolder& operator=(const ScreenFolder&) = delete;

    // The file of screen id.
    std::string Path(uint16_t id) const
    {
        return (m_Folder / (std::to_string(id) + ".mgf")).string();
    }

private:
    std::filesystem::path m_Folder;
};

// The kit root of width x height with the root visualization over it; its screens come from the
// folder, read with the environment given. Deleting the root lets the manager's screens go first.
class ScreenRig
{
public:
    ScreenRig(const std::shared_ptr<Platform::Gui::RuntimeWindowAbs>& window, int width, int height,
              const ScreenFolder& folder, const Items::ItemEnvironment& environment = {})
        : model(window, Rnd::FrameSettings{}, true, false), gfx(*model.Wrapper()),
          gui(0, 0, width, height), m_Width(width), m_Height(height)
    {
        const auto path = [&folder](uint16_t id, uint8_t) { return folder.Path(id); };
        manager = std::make_unique<Resource::Manager>();
        root = new RootVisualization(&gui, services, 1);
        manager->Init(resourceRoot, Resource::ManagerSettings{},
                      std::make_unique<Resource::ItemListLoader>(path, factory, environment),
                      std::make_unique<Resource::ItemListLoader>(path, factory, environment),
                      nullptr, [] { return uint64_t{1} << 40; });
        services.source = [this](int32_t id) { return manager->GetScreen(uint16_t(id)); };
        root->SetOnDestroy([this] { manager.reset(); });
    }
    ~ScreenRig() { delete root; }
    ScreenRig(const ScreenRig&) = delete;
    ScreenRig& operator=(const ScreenRig&) = delete;

    // Draws the invalidated areas and waits for the GPU: the frame is really drawn.
    void Frame()
    {
        gui.Redraw();
        gfx.ReadFrame(CGUIRect(0, 0, 1, 1));
    }
    // The same for the whole root.
    void FullFrame()
    {
        gui.InvalidateRect(CGUIRect(0, 0, m_Width, m_Height));
        Frame();
    }

    Rnd::RendererModelPlatform model;
    Rnd::OpenGLGraphicsWrapper& gfx;
    CGUI gui;
    Halyard::Test::FakeVisualizationServices services;
    RootVisualization* root = nullptr;
    Halyard::Test::RootForResources resourceRoot{root};
    Items::ControlFactory factory;
    std::unique_ptr<Resource::Manager> manager;

private:
    int m_Width;
    int m_Height;
};

} // namespace Bench
