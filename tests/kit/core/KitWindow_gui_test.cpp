// The kit in the runtime window with the OpenGL wrapper (offscreen video driver): a click posted
// to the window's queue reaches an object and the next frame shows its new colour.
#include <kit/GUI.h>
#include <kit/GUIInputWindows.h>
#include <kit/GfxWrapOGL.h>

#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include <gtest/gtest.h>

namespace {

// Keeps the last frame as drawn, before the buffer swap.
class CapturingGfx final : public CGfxWrapOGL
{
public:
    using CGfxWrapOGL::CGfxWrapOGL;
    bool RefreshImpl() override
    {
        frame = ReadPixels();
        ++frames;
        return CGfxWrapOGL::RefreshImpl();
    }
    CGUIImageData frame;
    int frames = 0;
};

class Filled : public CGUICompositeObject
{
public:
    Filled(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t colour)
        : CGUICompositeObject(parent, rect), colour(colour)
    {}
    bool DoDraw() override
    {
        CGfxWrap::GetInstance()->SetForegroundColor(colour);
        CGfxWrap::GetInstance()->FilledRect(GetAbsRect());
        return true;
    }
    uint32_t colour;
};

struct Toggle final : Filled
{
    using Filled::Filled;
    bool DoClick(eC_Value, eC_Value) override
    {
        colour = colour == 0xFFFF0000u ? 0xFF00FF00u : 0xFFFF0000u;
        InvalidateArea();
        return true;
    }
};

TEST(KitWindow, PostedClickChangesTheDrawnColour)
{
    Platform::MessageQueue queue;
    Platform::Gui::WindowOptions options;
    options.width = 320;
    options.height = 240;
    std::string error;
    auto window = Platform::Gui::CreateRuntimeWindow(queue, options, error);
    ASSERT_TRUE(window && window->Surface()) << error;
    CapturingGfx gfx(*window->Surface());
    ASSERT_TRUE(gfx.IsReady());
    CGfxWrap::SetInstance(&gfx);
    {
        CGUI root(0, 0, 320, 240);
        root.SetMaxWait(0);
        CGUIInputWindows input(queue, window->Handle());
        auto* background = new Filled(&root, CGUIRect(0, 0, 320, 240), 0xFFFFFFFFu);
        new Toggle(background, CGUIRect(100, 100, 200, 160), 0xFFFF0000u);
        root.InvalidateArea();
        ASSERT_TRUE(root.RunOnce());
        ASSERT_EQ(gfx.frames, 1);
        EXPECT_EQ(gfx.frame.GetPixel(150, 130), 0xFFFF0000u);
        EXPECT_EQ(gfx.frame.GetPixel(50, 50), 0xFFFFFFFFu);

        queue.Post(window->Handle(), Platform::Msg::LButtonDown, Platform::MouseKey::Left,
                   Platform::MakePointParam(150, 130));
        queue.Post(window->Handle(), Platform::Msg::LButtonUp, 0,
                   Platform::MakePointParam(150, 130));
        for (int i = 0; i < 5 && gfx.frames < 2; ++i)
            ASSERT_TRUE(root.RunOnce());
        ASSERT_EQ(gfx.frames, 2);
        EXPECT_EQ(gfx.frame.GetPixel(150, 130), 0xFF00FF00u);
        // Only the toggle's area was redrawn; the rest of the frame is what the last one showed.
        EXPECT_EQ(gfx.frame.GetPixel(99, 130) & 0xFFFFFFu, 0xFFFFFFu);
    }
    CGfxWrap::ClearInstance(&gfx);
}

} // namespace
