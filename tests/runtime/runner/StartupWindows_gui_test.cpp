// The splash and boot error windows on the offscreen video driver: they open and show our
// pictures and texts (read back from the window system's surfaces), and wrap long boot errors.
#include <runner/StartupWindows.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <set>
#include <string>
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

namespace {

// What the window system shows of the window with the title: its surface's pixels as 0xRRGGBB
// (the alpha dropped), rows top to bottom. Empty when there is no such window.
std::vector<uint32_t> ShownPixels(const std::string& title, int& width, int& height)
{
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window == nullptr || title != SDL_GetWindowTitle(window))
            continue;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr)
            return {};
        width = surface->w;
        height = surface->h;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (SDL_ConvertPixels(width, height, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                              width * 4) != 0)
            return {};
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }
    return {};
}

bool Inside(const SplashLayout::Rect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int Brightest(uint32_t rgb)
{
    return std::max({int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)});
}

} // namespace

// The splash as the window shows it: the boot picture everywhere but where its texts are, the
// version in dark letters on the white band and the status line in white on its own background.
TEST(StartupWindows, TheSplashWindowShowsThePictureTheVersionAndTheStatus)
{
    const SplashLayout layout = SplashLayout::For(0, 0, 1024, 768, false);
    auto splash = StartupWindows::CreateSplashSurface(layout);
    ASSERT_NE(nullptr, splash) << "the offscreen driver has windows";
    splash->DrawPicture(layout.pictureId);
    splash->DrawText(layout.versionX, layout.versionY, SplashVersionText(),
                     SplashScreenModelWin::VersionColour, true);
    splash->Fill(layout.status, SplashScreenModelWin::BootStatusBackground);
    splash->DrawText(layout.statusX, layout.statusY, "Reading project file...", 0xFFFFFF, false);
    splash->Present();

    int width = 0;
    int height = 0;
    const std::vector<uint32_t> shown = ShownPixels("SplashScreen", width, height);
    ASSERT_EQ(width, layout.width);
    ASSERT_EQ(height, layout.height);
    ASSERT_EQ(shown.size(), static_cast<size_t>(width * height));
    std::vector<uint32_t> picture(shown.size());
    StartupWindows::DrawPicture(picture.data(), width, height, layout.pictureId);

    // The version's letters lie in a box of one 11 px line from their corner.
    const SplashLayout::Rect version{layout.versionX, layout.versionY, width, layout.versionY + 16};
    int otherThanPicture = 0;
    int versionInk = 0;
    int statusBackground = 0;
    int statusInk = 0;
    int statusPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = shown[static_cast<size_t>(y * width + x)];
            if (Inside(layout.status, x, y)) {
                ++statusPixels;
                statusBackground += pixel == SplashScreenModelWin::BootStatusBackground;
                statusInk += Brightest(pixel) > 0xC0;
            } else if (Inside(version, x, y)) {
                versionInk += Brightest(pixel) < 0x90;
            } else {
                otherThanPicture +=
                    pixel != (picture[static_cast<size_t>(y * width + x)] & 0xFFFFFF);
            }
        }
    EXPECT_EQ(otherThanPicture, 0) << "the boot picture is not what the window shows";
    EXPECT_GT(versionInk, 20) << "no version text";
    EXPECT_GT(statusBackground, statusPixels / 2) << "no status background";
    EXPECT_GT(statusInk, 40) << "no status text";
}

TEST(StartupWindows, TheBootErrorWindowShowsItsLinesWrapped)
{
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

    // Dark letters on white, on the lines drawn and nowhere below them.
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> shown = ShownPixels("HalyardBootErrLog", width, height);
    ASSERT_FALSE(shown.empty());
    const auto inkIn = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < std::min(bottom, height); ++y)
            for (int x = 0; x < width; ++x)
                ink += Brightest(shown[static_cast<size_t>(y * width + x)]) < 0x80;
        return ink;
    };
    EXPECT_GT(inkIn(0, one), 10) << "the first line";
    EXPECT_GT(inkIn(wrapped, one + wrapped), 10) << "the last line";
    EXPECT_EQ(inkIn(one + wrapped, height), 0);
    EXPECT_EQ(shown[static_cast<size_t>(height - 1) * static_cast<size_t>(width)], 0xFFFFFFu);
}
