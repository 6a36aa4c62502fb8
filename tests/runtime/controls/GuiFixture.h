// What the controls' GUI suites draw with: the OpenGL render model on the offscreen window and
// a DejaVu font registered with the kit.
#pragma once

#include "support/HiddenWindow.h"

#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <kit/GUIResourceManager.h>

#include <memory>

namespace Halyard::Test {

class OffscreenDrawing
{
public:
    // The window must be open; gfx stays null when the render model has no wrapper.
    void Open(HiddenWindow& hidden)
    {
        model = std::make_unique<Rnd::RendererModelPlatform>(hidden.window, Rnd::FrameSettings{},
                                                             true, false);
        gfx = model->Wrapper();
        auto& manager = CGUIResourceManager::Instance();
        font = manager.RegisterFontResource("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16,
                                            FNT_NORMAL);
        manager.RequestFontResource(font);
    }
    void Close()
    {
        CGUIResourceManager::Instance().FreeFontResource(font);
        gfx = nullptr;
        model.reset();
    }

    std::unique_ptr<Rnd::RendererModelPlatform> model;
    Rnd::OpenGLGraphicsWrapper* gfx = nullptr;
    FontResource_t font = 0;
};

} // namespace Halyard::Test
