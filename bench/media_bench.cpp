// The video control's cost to the GUI thread: a screen of 400 rectangles redrawn every frame for
// a few seconds, alone and with a 1280 x 720, 30 fps MJPEG clip playing in a video control over
// half of it, side by side. Prints the frame time ratio (aim at most 1.5), the pictures shown
// against the clip's rate (aim at least 0.9) and the texture uploads (one per picture shown).
// Headless on SDL's offscreen driver. Arguments: seconds per run (default 4).
#include "BenchWindow.h"

#include "support/MediaFixtures.h"
#include "support/TempDir.h"

#include <media/VideoControl.h>

#include <app/RuntimeImpl.h>
#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>
#include <util/StringMap.h>

#include <kit/GUITimer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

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

Run Measure(Rnd::OpenGLGraphicsWrapper& wrapper, Controls::VideoControl* video, double seconds)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        CGUITimer::Instance().Process();
        DrawScreen();
        if (video != nullptr)
            video->DoDraw();
        wrapper.RefreshImpl();
        ++run.frames;
    }
    wrapper.ReadFrame(CGUIRect(0, 0, 1, 1));
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.frameMs = run.seconds * 1000.0 / static_cast<double>(run.frames);
    if (video != nullptr) {
        run.uploads = video->GetTextureUploads();
        run.decoded = video->GetPlayer() != nullptr ? video->GetPlayer()->GetDecodedFrames() : 0;
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 4.0;
    Platform::MessageQueue queue;
    const auto window = Bench::OpenHiddenWindow(queue, kWidth, kHeight, "media_bench");
    if (!window)
        return 1;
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
        return 1;
    }
    const Run playing = Measure(wrapper, &video, seconds);
    video.OnScreenHiddenHook();

    const double expected = playing.seconds * 30.0;
    std::printf("media_bench: screen alone %.2f ms a frame (%llu frames), with the video %.2f ms "
                "(%llu frames)\n",
                plain.frameMs, static_cast<unsigned long long>(plain.frames), playing.frameMs,
                static_cast<unsigned long long>(playing.frames));
    std::printf("media_bench: frame time ratio %.2f (aim <= 1.5)\n",
                playing.frameMs / plain.frameMs);
    std::printf("media_bench: pictures shown %llu of %.0f at the clip's rate, ratio %.2f (aim >= "
                "0.9); decoded %llu\n",
                static_cast<unsigned long long>(playing.uploads), expected,
                static_cast<double>(playing.uploads) / expected,
                static_cast<unsigned long long>(playing.decoded));
    std::printf("media_bench: %llu texture uploads, %llu decoded pictures replaced unseen\n",
                static_cast<unsigned long long>(playing.uploads),
                static_cast<unsigned long long>(playing.decoded -
                                                std::min(playing.decoded, playing.uploads)));
    return 0;
}
