// The OpenGL renderer over one hidden window for a control GUI suite: the window lives for the
// suite, the renderer model for one test.
#pragma once

#include "ControlFixture.h"
#include "support/HiddenWindow.h"

#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <gtest/gtest.h>

#include <memory>

namespace Halyard::Test {

class ControlGuiTest : public ControlTest
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    static void SetUpTestSuite() { s_Hidden.Open(kWidth, kHeight); }
    static void TearDownTestSuite() { s_Hidden.Close(); }

    // A derived SetUp calls this through ASSERT_NO_FATAL_FAILURE: without a window there is
    // nothing to draw on.
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(s_Hidden.window && s_Hidden.window->Surface()) << s_Hidden.error;
        model = std::make_unique<Rnd::RendererModelPlatform>(s_Hidden.window, Rnd::FrameSettings{},
                                                             true, false);
        gfx = model->Wrapper();
        ASSERT_NE(nullptr, gfx);
    }
    void TearDown() override
    {
        gfx = nullptr;
        model.reset();
        ControlTest::TearDown();
    }

    inline static HiddenWindow s_Hidden;
    std::unique_ptr<Rnd::RendererModelPlatform> model;
    Rnd::OpenGLGraphicsWrapper* gfx = nullptr;
};

} // namespace Halyard::Test
