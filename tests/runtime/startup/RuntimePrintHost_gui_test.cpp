// The printer's host draws a report page as the running program does: the page's screen file
// read through the root visualization and drawn by the OpenGL renderer in an offscreen window,
// at the page's own size, larger than the display, into a picture of its own.
#include "runtime/controls/GuiFixture.h"
#include "support/TempDir.h"

#include <startup/RuntimePrintHost.h>

#include <app/RuntimeImpl.h>
#include <runner/RootVisualizationAbs.h>
#include <util/StringMap.h>
#include <visualization/RuntimeVisualizationServices.h>

#include <SampleScreens.h>
#include <ScreenWriter.h>

#include <kit/GUICompositeObject.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The GL driver keeps allocations until exit.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace Halyard::Test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A filled rectangle with a frame of its own colour.
MgfTools::ItemRecord Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t fill)
{
    return MgfTools::FilledRectangle(x1, y1, x2, y2, fill, 1, fill);
}

class ReportPageGui : public OffscreenGui<ReportPageGui, kWidth, kHeight>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        if (HasFatalFailure())
            return;
        runtime.SetProjectDirectory(dir.File("project") + "/");
        runtime.SetVisualizationGroup("Local");
        runtime.SetDisplayWidth(kWidth);
        runtime.SetDisplayHeight(kHeight);
        runtime.GetScreenFileTable().Insert(7, "report.mgf");
        const std::string mgf = dir.File("project/appl/mgf/Local/");
        std::filesystem::create_directories(mgf);
        // A page of 900 x 700, beyond the 320 x 240 display: a blue box at its top left, a red
        // one at its bottom right.
        MgfTools::ScreenDescription page;
        page.head.name = "Report";
        page.head.rect = {0, 0, 900, 700};
        page.items.push_back(Rectangle(10, 10, 60, 50, 0xFF0000FFu));
        page.items.push_back(Rectangle(800, 600, 880, 680, 0xFFFF0000u));
        std::string error;
        ASSERT_TRUE(MgfTools::WriteScreenFile(page, mgf + "report.mgf", error)) << error;
        kitRoot = std::make_unique<CGUICompositeObject>(nullptr, CGUIRect(0, 0, kWidth, kHeight));
        owner = CreateRuntimeRootVisualization(*kitRoot, runtime);
    }
    void TearDown() override
    {
        owner.reset();
        kitRoot.reset();
        OffscreenGui::TearDown();
    }

    TempDir dir;
    RuntimeImpl runtime{false, false, false, false};
    std::unique_ptr<CGUICompositeObject> kitRoot;
    std::unique_ptr<RootVisualizationAbs> owner;
};

TEST_F(ReportPageGui, APageLargerThanTheDisplayIsDrawnWholeAtItsOwnSize)
{
    Startup::RuntimePrintHost host(runtime, {});
    Tiller::Print::ReportPage drawn;
    ASSERT_TRUE(host.LoadReportPage(7, 0));
    EXPECT_TRUE(host.ReadReportValues()) << "a page without values has nothing to fail";
    ASSERT_TRUE(host.DrawReportPage(drawn));
    EXPECT_FALSE(host.DrawReportPage(drawn)) << "the page went with its draw";
    const Tiller::Print::Picture& picture = drawn.picture;
    ASSERT_TRUE(picture.IsComplete());
    EXPECT_EQ(picture.width, 900);
    EXPECT_EQ(picture.height, 700);
    EXPECT_EQ(drawn.printWidthMm, 0);
    // As the driver keeps it: bottom row first, B, G, R, A.
    ASSERT_TRUE(picture.bottomUpBgra);
    const auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = picture.Row(picture.rows - 1 - y) + static_cast<std::size_t>(x) * 4;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    };
    EXPECT_EQ(at(30, 30), 0x0000FFu);
    EXPECT_EQ(at(840, 640), 0xFF0000u);
    EXPECT_EQ(at(450, 350), 0xFFFFFFu);
    EXPECT_EQ(at(890, 690), 0xFFFFFFu);
    // The next page has no file: the report ends there.
    EXPECT_FALSE(host.LoadReportPage(7, 1));
    EXPECT_FALSE(host.DrawReportPage(drawn));
}

} // namespace
} // namespace Halyard::Test
