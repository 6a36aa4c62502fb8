// The HTML viewer's page helper under Xvfb: the time from a helper's start to the first picture
// of a local page, against the time from a helper's start to its first picture of the blank
// page (the helper's own start-up), in alternating rounds; then the pictures the helper sends
// while the page is idle (aim: none). Prints the ratio of the medians (aim at most 2).
#include "VirtualDisplay.h"
#include "support/TempDir.h"

#include <controls/HtmlPageHelper.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rounds = 7;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from the start to the first picture whose centre has the colour (any picture
// when colour is negative); negative when none came.
double FirstPicture(const std::string& address, int64_t colour, uint64_t* idleFrames = nullptr)
{
    const auto start = Clock::now();
    Controls::HtmlPageHelper helper(HTMLVIEW_PROGRAM);
    if (!helper.Start(640, 480))
        return -1;
    if (!address.empty())
        helper.Navigate(address);
    CGUIImageData frame;
    const auto limit = start + std::chrono::seconds(30);
    while (Clock::now() < limit && !helper.HasFailed()) {
        if (helper.Poll(frame) &&
            (colour < 0 || (frame.GetPixel(frame.width / 2, frame.height / 2) & 0xFFFFFF) ==
                               static_cast<uint32_t>(colour))) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (idleFrames != nullptr) {
                // Let the page settle, then count what an idle page sends.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                helper.Poll(frame);
                const uint64_t before = helper.GetFramesTaken();
                const auto idleEnd = Clock::now() + std::chrono::seconds(2);
                while (Clock::now() < idleEnd) {
                    helper.Poll(frame);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                *idleFrames = helper.GetFramesTaken() - before;
            }
            return ms;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

} // namespace

int main()
{
    Halyard::Test::VirtualDisplay display("/dev/null");
    if (display.Name().empty()) {
        std::fprintf(stderr, "htmlview_bench: Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    Halyard::Test::TempDir dir;
    const std::string page = dir.Path().string() + "/page.html";
    std::ofstream(page) << "<html><body style='margin:0;background:#ff0000'><h1>Line 4</h1>"
                           "<p>Pump 1 running, tank level 73 %</p></body></html>";

    std::vector<double> blank, local;
    for (int round = 0; round < Rounds; ++round) {
        const double b = FirstPicture("", -1);
        const double l = FirstPicture("file://" + page, 0xFF0000);
        if (b < 0 || l < 0) {
            std::fprintf(stderr, "htmlview_bench: no picture in round %d\n", round);
            return 1;
        }
        blank.push_back(b);
        local.push_back(l);
    }
    uint64_t idle = 0;
    FirstPicture("file://" + page, 0xFF0000, &idle);
    const double ratio = Median(local) / Median(blank);
    std::printf("helper start to first blank picture: median %.1f ms\n", Median(blank));
    std::printf("helper start to first picture of a local page: median %.1f ms\n", Median(local));
    std::printf("ratio %.2f (aim <= 2)\n", ratio);
    std::printf("pictures sent in 2 s of an idle page: %llu (aim 0)\n",
                static_cast<unsigned long long>(idle));
    return 0;
}
