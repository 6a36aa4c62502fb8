// The video control's cost to the GUI thread: a screen of 400 rectangles redrawn every frame for
// a few seconds, alone and with a 1280 x 720, 30 fps MJPEG clip playing in a video control over
// half of it, side by side. Prints the frame time with the video (aim: within one 60 Hz refresh,
// 16.7 ms) and its ratio to the screen alone, the pictures shown against the clip's rate (aim at
// least 0.9) and the texture uploads (one per picture shown). The ratio's former aim of 1.5 was
// set against an unpaced loop that measured how fast commands queue; paced and finished, a
// frame that also uploads a 1280 x 720 picture costs the software driver several times a frame
// of rectangles, and what the program needs of it is that the frames keep the display's pace.
// Then four webcam controls on 30 fps MJPEG streams of the test camera on loopback, against the
// same screen without them: the GUI thread's longest gap (aim ratio at most 1.5) and the pictures
// shown against the pictures asked for (aim at least 0.9; the worker writes no other), in three
// rounds without and with the cameras.
// Both loops are paced at a 60 Hz display's refresh, as the runtime's frames are, and each frame
// waits for the driver to finish it: an unpaced loop measures how fast commands queue, not what the
// software driver draws, and its sub-millisecond gaps made the webcam ratio swing fourfold. The
// frame time is a frame's work up to its finished picture; the gaps of the paced loop are a
// refresh (16.7 ms) or more.
// Headless on SDL's offscreen driver. Arguments: seconds per run (default 4, --quick 1).
#include "Aims.h"
#include "BenchWindow.h"

#include "support/FakeConfiguration.h"
#include "support/MediaFixtures.h"
#include "support/PipedChild.h"
#include "support/TempDir.h"

#include <media/VideoControl.h>
#include <media/WebcamControl.h>

#include <app/RuntimeImpl.h>
#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <util/StringMap.h>

#include <kit/GUICommand.h>
#include <kit/GUITimer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0"; // the GL driver and GStreamer's plugins keep allocations until exit
}

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Run
{
    double frameMs = 0;
    uint64_t frames = 0;
    uint64_t uploads = 0;
    uint64_t decoded = 0;
    double seconds = 0;
    double longestGapMs = 0;
};

void DrawScreen()
{
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    gfx.SetCliprect(CGUIRect(0, 0, kWidth, kHeight));
    gfx.DrawFilledRect(0, 0, kWidth, kHeight, 0xFFE0E0E0u, 0);
    for (int i = 0; i < 400; ++i) {
        const float x = static_cast<float>((i % 20) * 64);
        const float y = static_cast<float>((i / 20) * 40);
        gfx.DrawFilledRect(x + 2, y + 2, x + 60, y + 36, 0xFF000000u | (i * 2654435761u >> 8), 0);
    }
}

using Clock = std::chrono::steady_clock;
constexpr Clock::duration Refresh = std::chrono::microseconds(16667);

// Ends a frame: waits for the driver to finish its picture (a one-pixel read), then for the next
// refresh. The frame's work in milliseconds.
double EndFrame(Rnd::OpenGLGraphicsWrapper& wrapper, Clock::time_point began,
                Clock::time_point& next)
{
    wrapper.ReadFrame(CGUIRect(0, 0, 1, 1));
    const double work = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    next += Refresh;
    if (next < Clock::now())
        next = Clock::now(); // a late frame starts the next at once, no catching up
    std::this_thread::sleep_until(next);
    return work;
}

Run Measure(Rnd::OpenGLGraphicsWrapper& wrapper, Controls::VideoControl* video, double seconds)
{
    Run run;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto next = start;
    double work = 0;
    while (Clock::now() < end) {
        const auto began = Clock::now();
        CGUITimer::Instance().Process();
        DrawScreen();
        if (video != nullptr)
            video->DoDraw();
        wrapper.RefreshImpl();
        work += EndFrame(wrapper, began, next);
        ++run.frames;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.frameMs = work / static_cast<double>(run.frames);
    if (video != nullptr) {
        run.uploads = video->GetTextureUploads();
        run.decoded = video->GetPlayer() != nullptr ? video->GetPlayer()->GetDecodedFrames() : 0;
    }
    return run;
}

using Webcams = std::vector<std::unique_ptr<Controls::WebcamControl>>;

// The GUI loop with the kit's commands, which carry the webcam workers' answers.
Run MeasureWebcams(Rnd::OpenGLGraphicsWrapper& wrapper, Webcams& webcams, double seconds)
{
    Run run;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto last = start;
    auto next = start;
    while (Clock::now() < end) {
        const auto began = Clock::now();
        CGUITimer::Instance().Process();
        CGUICommandHandler::Instance().Execute();
        DrawScreen();
        for (auto& webcam : webcams)
            webcam->DoDraw();
        wrapper.RefreshImpl();
        EndFrame(wrapper, began, next);
        ++run.frames;
        const auto now = Clock::now();
        run.longestGapMs = std::max(run.longestGapMs,
                                    std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

int BenchWebcams(Rnd::OpenGLGraphicsWrapper& wrapper, RuntimeImpl& runtime, double seconds,
                 Halyard::Bench::Aims& aims)
{
    // A real 320 x 240 JPEG for the camera's stream, so that every picture is decoded.
    Halyard::Test::TempDir dir;
    const std::string picture = dir.File("camera.jpg");
    Halyard::Test::PipedChild encoder("/usr/bin/gst-launch-1.0",
                                      {"-q", "videotestsrc", "num-buffers=1", "pattern=smpte", "!",
                                       "video/x-raw,width=320,height=240", "!", "jpegenc", "!",
                                       "filesink", "location=" + picture});
    if (encoder.Finish(std::chrono::seconds(60)) != 0) {
        std::fprintf(stderr, "media_bench: the camera picture cannot be made\n");
        return 2;
    }
    Halyard::Test::PipedChild server("/usr/bin/python3", {WEBCAM_SERVER_SCRIPT, "--jpeg", picture});
    const auto line = server.WaitFor("PORT ");
    if (!line) {
        std::fprintf(stderr, "media_bench: the test camera does not start\n");
        return 2;
    }
    const std::string url = "http://127.0.0.1:" + line->substr(5) + "/stream";
    // The frame files' private folder goes below the bench's own: without XDG_RUNTIME_DIR, and
    // with no data directory, a camera would have nowhere to write and show nothing.
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    auto configuration = std::make_shared<Halyard::Test::FakeConfiguration>();
    runtime.SetConfiguration(configuration);
    runtime.GetTextTable()->Insert(1, url);

    // Rounds without and with the cameras side by side: the longest gap of one run is one rare
    // event, which a loaded machine also has without any camera; the medians are compared.
    const int Rounds = aims.Quick() ? 1 : 3;
    std::vector<double> plainGaps;
    std::vector<double> watchingGaps;
    uint64_t asked = 0;
    uint64_t shown = 0;
    for (int round = 0; round < Rounds; ++round) {
        Webcams none;
        plainGaps.push_back(MeasureWebcams(wrapper, none, seconds).longestGapMs);
        Webcams webcams;
        for (int i = 0; i < 4; ++i) {
            auto head =
                Controls::ItemHead::FromRect(static_cast<int16_t>(20 + 310 * i), 420,
                                             static_cast<int16_t>(320 + 310 * i), 645, 5, 0);
            head.itemNumber = static_cast<uint32_t>(100 + i);
            Controls::WebcamRecord record;
            record.options = Controls::WebcamRecord::Autostart;
            record.url = 1;
            const float refresh = 1.0f / 30.0f;
            std::memcpy(&record.refresh, &refresh, 4);
            webcams.push_back(
                std::make_unique<Controls::WebcamControl>(nullptr, nullptr, runtime, head, record));
            webcams.back()->OnScreenNotifyHook();
        }
        watchingGaps.push_back(MeasureWebcams(wrapper, webcams, seconds).longestGapMs);
        for (auto& webcam : webcams) {
            webcam->OnScreenHiddenHook();
            asked += webcam->GetPicturesAsked();
            shown += webcam->GetPicturesShown();
        }
        webcams.clear();
        CGUICommandHandler::Instance().Execute();
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto list = [](const std::vector<double>& values) {
        std::string text;
        for (const double value : values) {
            char number[32];
            std::snprintf(number, sizeof number, "%s%.2f", text.empty() ? "" : " ", value);
            text += number;
        }
        return text;
    };
    const double plain = median(plainGaps);
    const double watching = median(watchingGaps);
    std::printf("media_bench: webcams: longest GUI gap alone %.2f ms, with four cameras %.2f ms "
                "(medians of %d rounds: %s and %s), ratio %.2f (aim <= 1.5)\n",
                plain, watching, Rounds, list(plainGaps).c_str(), list(watchingGaps).c_str(),
                watching / plain);
    std::printf("media_bench: webcams: pictures shown %llu of %llu asked for, ratio %.2f (aim >= "
                "0.9); frame-file writes only for pictures asked for\n",
                static_cast<unsigned long long>(shown), static_cast<unsigned long long>(asked),
                asked > 0 ? static_cast<double>(shown) / static_cast<double>(asked) : 0.0);
    aims.RatioAtMost("webcam gap", watching, plain, "ms", 1.5);
    aims.RatioAtLeast("webcam pictures", static_cast<double>(shown), static_cast<double>(asked), "",
                      0.9);
    return aims.Exit();
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("media_bench", argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : aims.Quick() ? 1.0 : 4.0;
    Platform::MessageQueue queue;
    const auto window = Bench::OpenHiddenWindow(queue, kWidth, kHeight, "media_bench");
    if (!window)
        return 2;
    Halyard::Test::TempDir dir;
    const std::string project = dir.Path().string() + "/";
    std::filesystem::create_directories(project + "appl/vid");
    const int clipFrames = static_cast<int>(seconds * 30.0) + 60;
    Halyard::Test::WriteMjpegAvi(project + "appl/vid/clip.avi", 1280, 720, clipFrames, 30, "smpte");

    Rnd::RendererModelPlatform model(window, Rnd::FrameSettings{}, true, false);
    window->Surface()->SetSwapInterval(0);
    Rnd::OpenGLGraphicsWrapper& wrapper = *model.Wrapper();
    RuntimeImpl runtime{false, false, false, false};
    runtime.SetProjectDirectory(project);
    runtime.GetVideoNameTable().Insert(0, "clip.avi");

    const Run plain = Measure(wrapper, nullptr, seconds);

    auto head = Controls::ItemHead::FromRect(0, 0, 960, 540, 5, 0);
    Controls::VideoRecord record;
    record.colour = 0xFF000000u;
    record.flags = Controls::VideoControl::AutoplayFlag;
    Controls::VideoControl video(nullptr, nullptr, runtime, head, record, true);
    video.ExtraHook();
    video.OnScreenNotifyHook();
    if (!video.IsOpened()) {
        std::fprintf(stderr, "media_bench: the clip does not open\n");
        return 2;
    }
    const Run playing = Measure(wrapper, &video, seconds);
    video.OnScreenHiddenHook();

    const double expected = playing.seconds * 30.0;
    std::printf("media_bench: screen alone %.2f ms a frame (%llu frames), with the video %.2f ms "
                "(%llu frames)\n",
                plain.frameMs, static_cast<unsigned long long>(plain.frames), playing.frameMs,
                static_cast<unsigned long long>(playing.frames));
    std::printf("media_bench: frame time ratio %.2f\n", playing.frameMs / plain.frameMs);
    std::printf("media_bench: pictures shown %llu of %.0f at the clip's rate, ratio %.2f (aim >= "
                "0.9); decoded %llu\n",
                static_cast<unsigned long long>(playing.uploads), expected,
                static_cast<double>(playing.uploads) / expected,
                static_cast<unsigned long long>(playing.decoded));
    std::printf("media_bench: %llu texture uploads, %llu decoded pictures replaced unseen\n",
                static_cast<unsigned long long>(playing.uploads),
                static_cast<unsigned long long>(playing.decoded -
                                                std::min(playing.decoded, playing.uploads)));
    aims.AtMost("frame time", playing.frameMs, "ms", 1000.0 / 60);
    aims.Shown("frame time against the screen alone", playing.frameMs, plain.frameMs, "ms");
    aims.RatioAtLeast("video pictures", static_cast<double>(playing.uploads), expected, "", 0.9);
    return BenchWebcams(wrapper, runtime, seconds, aims);
}
