// The splash and boot error windows on the offscreen video driver: they open, draw our pictures
// and texts, and wrap long boot errors.
#include <runner/StartupWindows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

TEST(StartupWindows, PicturesAreOurOwnAndDifferPerLook)
{
    std::vector<uint32_t> boot(310 * 150);
    std::vector<uint32_t> shutdown(310 * 150);
    StartupWindows::DrawPicture(boot.data(), 310, 150, 101);
    StartupWindows::DrawPicture(shutdown.data(), 310, 150, 112);
    EXPECT_NE(boot, shutdown);
    // The version band is white, the rest is not.
    EXPECT_EQ(0xFFFFFFFFu, boot[static_cast<size_t>(150 * 55 / 100) * 310 + 200]);
    EXPECT_NE(0xFFFFFFFFu, boot[static_cast<size_t>(10) * 310 + 200]);
    const std::set<uint32_t> colours(boot.begin(), boot.end());
    EXPECT_GT(colours.size(), 10u);
    // A picture of another size is drawn whole: every pixel opaque, the same kind of picture.
    std::vector<uint32_t> small(220 * 106);
    StartupWindows::DrawPicture(small.data(), 220, 106, 108);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint32_t pixel) {
        return (pixel >> 24) == 0xFF;
    })) << "pixels left undrawn";
    EXPECT_GT(std::set<uint32_t>(small.begin(), small.end()).size(), 10u);
}

TEST(StartupWindows, SplashAndBootErrorWindowsOpenWithoutARealDisplay)
{
    const SplashLayout layout = SplashLayout::For(0, 0, 1024, 768, false);
    auto splash = StartupWindows::CreateSplashSurface(layout);
    ASSERT_NE(nullptr, splash) << "the offscreen driver has windows";
    splash->DrawPicture(layout.pictureId);
    splash->Fill(layout.status, SplashScreenModelWin::BootStatusBackground);
    splash->DrawText(layout.statusX, layout.statusY, "Reading project file...", 0xFFFFFF, false);
    splash->Present();

    auto log = StartupWindows::CreateBootErrorSurface();
    ASSERT_NE(nullptr, log);
    // Its window comes with the first message it shows.
    log->Show();
    log->Clear();
    const int one = log->DrawLine(0, "short");
    EXPECT_GT(one, 0);
    const std::string longText(60, 'x');
    const int wrapped =
        log->DrawLine(one, longText + " " + longText + " " + longText + " " + longText);
    EXPECT_GE(wrapped, 2 * one) << "a text wider than the window takes several lines";
    log->Present();
}
