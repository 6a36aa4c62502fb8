// The main loop on a headless window: a scripted click travels from the window's message queue
// through the input media and the kit to an object, and the frame is drawn again.
#include "RunnerFixture.h"

#include <runner/InputMedia.h>

#include <kit/GfxWrapRec.h>

#include <gtest/gtest.h>

using namespace Halyard::Test;

namespace {

class ClickTarget final : public CGUIObject
{
public:
    using CGUIObject::CGUIObject;

    bool DoButtonDown(eC_Value, eC_Value) override { return true; }
    bool DoClick(eC_Value x, eC_Value y) override
    {
        clicks.emplace_back(int(x), int(y));
        pressedLook = true;
        InvalidateArea();
        return true;
    }
    bool DoDraw() override
    {
        ++draws;
        drawnPressed = pressedLook;
        return true;
    }

    std::vector<std::pair<int, int>> clicks;
    bool pressedLook = false;
    bool drawnPressed = false;
    int draws = 0;
};

class MainLoopTest : public ::testing::Test, public RunnerFixture
{
};

} // namespace

TEST_F(MainLoopTest, AScriptedClickReachesItsObjectAndTheFrameIsRedrawn)
{
    AddLanguage(0);
    auto runner = Create();
    ET::ModelGUI input(services, *window);
    ASSERT_EQ(&input, CGUIInputWindows::Instance());
    auto* target = new ClickTarget(runner.get(), 40, 30, 100, 50);

    int passes = 0;
    int drawsBeforeClick = -1;
    runner->AddPeriodicJob(
        [&] {
            ++passes;
            if (passes == 2) {
                drawsBeforeClick = target->draws;
                gfx.ClearRecords();
                const auto at = Platform::MakePointParam(60, 45);
                queue.Post(window->Handle(), Platform::Msg::LButtonDown, Platform::MouseKey::Left,
                           at);
                queue.Post(window->Handle(), Platform::Msg::LButtonUp, 0, at);
            }
            // A few turns after the click has been drawn, or a bound in case it never comes.
            if ((target->drawnPressed && passes > 6) || passes > 200)
                runner->Quit();
        },
        0);
    runner->Run();

    EXPECT_EQ((std::vector<std::pair<int, int>>{{60, 45}}), target->clicks);
    EXPECT_GE(drawsBeforeClick, 1); // the first frame drew the whole window
    EXPECT_TRUE(target->drawnPressed);
    EXPECT_FALSE(gfx.GetRecords(GfxRecord::Kind::Present).empty());
    // The kit drew the root too: the frame counter saw the frames.
    EXPECT_GT(runner->GetFrameCount(), 0u);
    EXPECT_LE(passes, 200);
    // The click's position went to the pointer system values; the release reset them.
    ASSERT_FALSE(services.pointer.empty());
    EXPECT_EQ((std::pair<int32_t, int32_t>{60, 45}), services.pointer.front());
    EXPECT_EQ((std::pair<int32_t, int32_t>{-1, -1}), services.pointer.back());
}
