// What the controls' GUI suites draw with: the OpenGL render model on the offscreen window and
// a DejaVu font registered with the kit, and the suite fixture that sets both up.
#pragma once

#include "support/HiddenWindow.h"

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <kit/GUICompositeObject.h>
#include <kit/GUIResourceManager.h>

#include <gtest/gtest.h>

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

// A GUI suite on a hidden window of Width x Height: the window is made once for the suite (a GL
// context for every test is slow), the drawing on it for every test. Suite is the fixture that
// derives from this, so that each suite has a window of its own. A derived SetUp goes on only
// without a fatal failure; a derived TearDown removes its objects before calling this one.
template <typename Suite, int Width, int Height, typename Base = ::testing::Test>
class OffscreenGui : public Base
{
protected:
    static void SetUpTestSuite() { s_Hidden.Open(Width, Height); }
    static void TearDownTestSuite() { s_Hidden.Close(); }

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        ASSERT_TRUE(s_Hidden.window && s_Hidden.window->Surface()) << s_Hidden.error;
        drawing.Open(s_Hidden);
        gfx = drawing.gfx;
        font = drawing.font;
        ASSERT_NE(nullptr, gfx);
    }
    void TearDown() override
    {
        gfx = nullptr;
        drawing.Close();
        Base::TearDown();
    }

    // Clears the window to white and draws each child of the root cut to the window, with its
    // post-draw pass; hidden children too unless skipHidden.
    void DrawChildren(CGUICompositeObject& root, bool skipHidden = false)
    {
        gfx->Clear(0xFFFFFFFFu);
        auto& facade = Rnd::GraphicsFacade::Gfx();
        for (size_t i = 0; i < root.GetNumberOfChildren(); ++i) {
            if (skipHidden && root.GetChild(i)->IsInvisible())
                continue;
            facade.SetCliprect(CGUIRect(0, 0, Width, Height));
            root.GetChild(i)->DoDraw();
            root.GetChild(i)->DoPostDraw();
        }
    }

    inline static HiddenWindow s_Hidden;
    OffscreenDrawing drawing;
    Rnd::OpenGLGraphicsWrapper* gfx = nullptr;
    FontResource_t font = 0;
};

} // namespace Halyard::Test
