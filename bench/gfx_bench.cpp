// Frame time of a typical panel screen drawn through the kit's OpenGL wrapper offscreen:
// 1280x800 with 500 rectangles, 200 texts and 20 images, next to a frame that only clears and
// swaps, so later changes compare by the ratio of the two. The wall time counts: the software
// driver draws on threads of its own, so the calling thread's CPU time misses most of a frame's
// work (its ratio is shown, not judged). No aim of its own: this is the kit's unbatched path, the
// reference that render_bench holds the renderer's full frame to (at most half of it).
#include <kit/FntWrapFreeTypeGL.h>
#include <kit/GfxWrapOGL.h>

#include "OffscreenSurface.h"
#include "PanelResources.h"

#include "GoogleAims.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

// The GL driver keeps allocations until exit and is unloaded before a leak check could name
// them; in sanitizer builds they would only bury the timings.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 800;

struct Scene
{
    Scene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0); // no display needed unless one is asked for
        surface = std::make_unique<KitGfxTest::OffscreenSurface>(kWidth, kHeight);
        gfx = std::make_unique<CGfxWrapOGL>(*surface);
        CGfxWrap::SetInstance(gfx.get());
        surface->SetSwapInterval(0);
        font = std::make_unique<CFntWrapFreeTypeGL>();
        CFntWrap::SetInstance(font.get());
        Bench::LoadPanelResources(*font, *gfx);
    }
    ~Scene()
    {
        font->ReleaseTextures();
        CFntWrap::ClearInstance(font.get());
        CGfxWrap::ClearInstance(gfx.get());
    }

    bool Ready() const { return surface->IsOpen() && gfx->IsReady(); }

    // Waits until the frame is drawn: reading one pixel back synchronises with the driver.
    void Present()
    {
        gfx->ReadPixels(CGUIRect(0, 0, 1, 1));
        gfx->RefreshImpl();
    }

    void DrawScreen()
    {
        gfx->Clear(0xFFE0E0E0);
        uint32_t state = 12345;
        const auto next = [&](uint32_t range) {
            state = state * 1103515245u + 12345u;
            return static_cast<eC_Value>((state >> 8) % range);
        };
        for (int i = 0; i < 500; ++i) {
            gfx->SetForegroundColor(i % 5 == 0 ? 0x8040A040u : 0xFF000000u | (state & 0xFFFFFFu));
            const eC_Value x = next(kWidth - 80), y = next(kHeight - 40);
            gfx->FilledRect(x, y, x + 20 + next(60), y + 10 + next(30));
        }
        for (int i = 0; i < 200; ++i) {
            font->SetFont(i % 4 == 0 ? 2 : 1);
            gfx->SetForegroundColor(0xFF101010);
            font->Text(next(kWidth - 200), next(kHeight - 24),
                       "Tank " + std::to_string(i) + " level 73.4 %");
        }
        for (ImageResource_t id = 3; id < 23; ++id)
            gfx->BlitImg(id, next(kWidth - 64), next(kHeight - 64));
    }

    std::unique_ptr<KitGfxTest::OffscreenSurface> surface;
    std::unique_ptr<CGfxWrapOGL> gfx;
    std::unique_ptr<CFntWrapFreeTypeGL> font;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void ClearAndSwap(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        scene.gfx->Clear(0xFFE0E0E0);
        scene.Present();
    }
}
BENCHMARK(ClearAndSwap)->Unit(benchmark::kMillisecond);

void PanelScreen(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        scene.DrawScreen();
        scene.Present();
    }
}
BENCHMARK(PanelScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("gfx_bench", argc, argv);
    auto times = Halyard::Bench::RunCases(aims, argc, argv);
    aims.Check("an OpenGL context and both cases", times.size() == 2);
    const auto& screen = times["PanelScreen"];
    const auto& clear = times["ClearAndSwap"];
    aims.Shown("frame against clear", screen.real, clear.real, "ms");
    aims.Shown("frame cpu against clear", screen.cpu, clear.cpu, "ms");
    return aims.Exit();
}
