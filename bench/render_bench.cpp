// The panel screen of the kit's benchmark (1280x800: 500 rectangles, 200 texts, 20 images) as an
// object tree, redrawn through the tree's partial redraw, once on the kit's own OpenGL wrapper
// and once through the renderer's graphics adaptor, in one run. Prints the times and the ratios
// the renderer is held to: its full frame against the kit's, and a frame in which 20 value texts
// change against its full frame. The two paths take turns for a few rounds, so that a machine
// that speeds up or slows down during the run weighs on both alike; the medians of the rounds
// are compared.
//
//   render_bench [frames [rounds]]      (SDL_VIDEODRIVER=offscreen unless a display is wanted)
#include "Aims.h"

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <kit/FntWrapFreeTypeGL.h>
#include <kit/GUI.h>
#include <kit/GfxWrapOGL.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include "BenchWindow.h"

#include "PanelResources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 800;

// How an object draws: straight on the kit's wrappers, or through the graphics facade as the
// runtime's controls do.
bool g_ThroughFacade = false;

void FillRect(const CGUIRect& r, uint32_t colour)
{
    if (g_ThroughFacade) {
        Rnd::GraphicsFacade::Gfx().DrawFilledRect(r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(),
                                                  colour, 1);
    } else {
        CGfxWrap::GetInstance()->SetForegroundColor(colour);
        CGfxWrap::GetInstance()->FilledRect(r);
    }
}

class Box : public CGUIObject
{
public:
    Box(CGUICompositeObject* parent, const CGUIRect& r, uint32_t colour)
        : CGUIObject(parent, r), m_Colour(colour)
    {}
    bool DoDraw() override
    {
        FillRect(GetAbsRect(), m_Colour);
        return true;
    }

private:
    uint32_t m_Colour;
};

class Label : public CGUIObject
{
public:
    Label(CGUICompositeObject* parent, const CGUIRect& r, FontResource_t font, std::string text)
        : CGUIObject(parent, r), m_Font(font), m_Text(std::move(text))
    {}
    void SetText(std::string text)
    {
        m_Text = std::move(text);
        InvalidateArea();
    }
    bool DoDraw() override
    {
        const CGUIRect r = GetAbsRect();
        // A value text draws its own background, so that a change covers the old digits.
        FillRect(r, 0xFFE0E0E0u);
        if (g_ThroughFacade) {
            Rnd::GraphicsFacade::Fnt().Text(r.GetX1(), r.GetY1(), m_Text, m_Font, 0xFF101010u);
        } else {
            CFntWrap::GetInstance()->SetFont(m_Font);
            CGfxWrap::GetInstance()->SetForegroundColor(0xFF101010u);
            CFntWrap::GetInstance()->Text(r.GetX1(), r.GetY1(), m_Text);
        }
        return true;
    }

private:
    FontResource_t m_Font;
    std::string m_Text;
};

class Picture : public CGUIObject
{
public:
    Picture(CGUICompositeObject* parent, const CGUIRect& r, ImageResource_t id)
        : CGUIObject(parent, r), m_Id(id)
    {}
    bool DoDraw() override
    {
        const CGUIRect r = GetAbsRect();
        if (g_ThroughFacade)
            Rnd::GraphicsFacade::Gfx().BlitImgRect(m_Id, r, false, 255);
        else
            CGfxWrap::GetInstance()->BlitImg(m_Id, r.GetX1(), r.GetY1());
        return true;
    }

private:
    ImageResource_t m_Id;
};

struct Screen
{
    Screen()
    {
        root = std::make_unique<CGUI>(0, 0, static_cast<eC_Value>(kWidth),
                                      static_cast<eC_Value>(kHeight));
        new Box(root.get(), CGUIRect(0, 0, kWidth, kHeight), 0xFFE0E0E0u);
        uint32_t state = 12345;
        const auto next = [&](uint32_t range) {
            state = state * 1103515245u + 12345u;
            return static_cast<eC_Value>((state >> 8) % range);
        };
        for (int i = 0; i < 500; ++i) {
            const uint32_t colour = i % 5 == 0 ? 0x8040A040u : 0xFF000000u | (state & 0xFFFFFFu);
            const eC_Value x = next(kWidth - 80), y = next(kHeight - 40);
            new Box(root.get(), CGUIRect(x, y, x + 20 + next(60), y + 10 + next(30)), colour);
        }
        for (int i = 0; i < 200; ++i) {
            const eC_Value x = next(kWidth - 200), y = next(kHeight - 24);
            labels.push_back(new Label(root.get(), CGUIRect(x, y, x + 190, y + 22),
                                       i % 4 == 0 ? 2 : 1,
                                       "Tank " + std::to_string(i) + " level 73.4 %"));
        }
        for (ImageResource_t id = 3; id < 23; ++id) {
            const eC_Value x = next(kWidth - 64), y = next(kHeight - 64);
            new Picture(root.get(), CGUIRect(x, y, x + 64, y + 64), id);
        }
    }

    std::unique_ptr<CGUI> root;
    std::vector<Label*> labels;
    int round = 0;
};

// Median milliseconds of `frames` runs of `frame`, each ended by `sync` (waits for the GPU).
double Measure(int frames, const std::function<void()>& frame, const std::function<void()>& sync)
{
    for (int i = 0; i < 5; ++i) {
        frame();
        sync();
    }
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        sync();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void FullFrame(Screen& screen)
{
    screen.root->InvalidateArea();
    screen.root->Redraw();
}

void TwentyTexts(Screen& screen)
{
    ++screen.round;
    for (size_t i = 0; i < 20; ++i) {
        Label* label =
            screen.labels[(i * 10 + static_cast<size_t>(screen.round)) % screen.labels.size()];
        label->SetText("Value " + std::to_string(screen.round * 31 + static_cast<int>(i)));
    }
    screen.root->Redraw();
}

struct KitTimes
{
    double full = 0, texts = 0;
};

// The kit's path: one draw call per shape, the frame copied around every swap.
KitTimes MeasureKit(Platform::GLSurfaceAbs& surface, int frames)
{
    CGfxWrapOGL gfx(surface);
    CGfxWrap::SetInstance(&gfx);
    surface.SetSwapInterval(0);
    CFntWrapFreeTypeGL font;
    CFntWrap::SetInstance(&font);
    Bench::LoadPanelResources(*CFntWrap::GetInstance(), *CGfxWrap::GetInstance());
    g_ThroughFacade = false;
    KitTimes times;
    {
        Screen screen;
        const auto sync = [&] { gfx.ReadPixels(CGUIRect(0, 0, 1, 1)); };
        times.full = Measure(
            frames, [&] { FullFrame(screen); }, sync);
        times.texts = Measure(
            frames, [&] { TwentyTexts(screen); }, sync);
    }
    font.ReleaseTextures();
    CFntWrap::ClearInstance(&font);
    CGfxWrap::ClearInstance(&gfx);
    return times;
}

struct RendererTimes
{
    double full = 0, texts = 0, present = 0;
    uint64_t flushes = 0;
    bool intoWindow = false;
};

RendererTimes MeasureRenderer(const std::shared_ptr<Platform::Gui::RuntimeWindowAbs>& window,
                              int frames, bool onlyPartial)
{
    Rnd::RendererModelPlatform model(window, Rnd::FrameSettings{}, true, false);
    window->Surface()->SetSwapInterval(0);
    Bench::LoadPanelResources(*CFntWrap::GetInstance(), *CGfxWrap::GetInstance());
    g_ThroughFacade = true;
    Screen screen;
    Rnd::OpenGLGraphicsWrapper& gfx = *model.Wrapper();
    const auto sync = [&] { gfx.ReadFrame(CGUIRect(0, 0, 1, 1)); };
    RendererTimes times;
    if (!onlyPartial)
        times.full = Measure(
            frames, [&] { FullFrame(screen); }, sync);
    const uint64_t before = gfx.BatchFlushes();
    FullFrame(screen);
    times.flushes = gfx.BatchFlushes() - before;
    times.texts = Measure(
        frames, [&] { TwentyTexts(screen); }, sync);
    times.present = Measure(
        frames, [&] { gfx.RefreshImpl(); }, sync);
    times.intoWindow = gfx.DrawsIntoWindow();
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("render_bench", argc, argv);
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : aims.Quick() ? 10 : 40;
    // Single rounds of the full frame's ratio spread from a quarter to above a half on a shared
    // machine: nine rounds make their median steady.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : aims.Quick() ? 1 : 9;
    Platform::MessageQueue queue;
    const std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window = Bench::OpenHiddenWindow(
        queue, static_cast<int>(kWidth), static_cast<int>(kHeight), "render_bench");
    if (!window) {
        return 1;
    }
    // RENDER_BENCH_ONLY_RENDERER=1: the renderer's partial frames alone (for profiling).
    if (std::getenv("RENDER_BENCH_ONLY_RENDERER") != nullptr) {
        std::printf("renderer: 20 texts changed %.2f ms\n",
                    MeasureRenderer(window, frames, true).texts);
        return 0;
    }

    std::vector<double> kitFull, kitTexts, full, texts, present, fullRatios, textRatios;
    RendererTimes last;
    for (int round = 0; round < rounds; ++round) {
        const KitTimes kit = MeasureKit(*window->Surface(), frames);
        last = MeasureRenderer(window, frames, false);
        kitFull.push_back(kit.full);
        kitTexts.push_back(kit.texts);
        full.push_back(last.full);
        texts.push_back(last.texts);
        present.push_back(last.present);
        fullRatios.push_back(last.full / kit.full);
        textRatios.push_back(last.texts / last.full);
    }
    const auto range = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        char text[64];
        std::snprintf(text, sizeof text, "%.2f .. %.2f", values.front(), values.back());
        return std::string(text);
    };
    std::printf("medians of %d rounds of %d frames each\n", rounds, frames);
    std::printf("kit wrapper:     full frame %.2f ms, 20 texts changed %.2f ms\n", Median(kitFull),
                Median(kitTexts));
    std::printf("renderer:        full frame %.2f ms, 20 texts changed %.2f ms "
                "(the batch went out %llu time(s) per full frame)\n",
                Median(full), Median(texts), static_cast<unsigned long long>(last.flushes));
    std::printf("renderer present of a frame: %.2f ms (%s)\n", Median(present),
                last.intoWindow ? "drawn into the window, the swap alone" : "copy and swap");
    std::printf("ratio full frame renderer / kit:          %.2f (goal at most 0.50; rounds %s)\n",
                Median(full) / Median(kitFull), range(fullRatios).c_str());
    std::printf("ratio 20-text frame / full frame:         %.2f (goal at most 0.25; rounds %s)\n",
                Median(texts) / Median(full), range(textRatios).c_str());
    std::printf("20-text frame:                            %.2f ms (aim below 4 ms)\n",
                Median(texts));
    aims.RatioAtMost("full frame", Median(full), Median(kitFull), "ms", 0.5);
    aims.RatioAtMost("20 texts", Median(texts), Median(full), "ms", 0.25);
    aims.AtMost("20-text frame", Median(texts), "ms", 4);
    return aims.Exit();
}
