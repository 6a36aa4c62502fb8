// One text of 494 characters measured and drawn (rasterised, without a GL context) at growing
// font sizes, next to the same text at 24 pixels, so that the cost of the largest size a font
// may have compares by the ratio to the small one. The largest size is what the font wrapper
// clamps to; a frame at 60 Hz is 16.7 ms. Aim: the text at the largest size drawn within one such
// frame, the physical bound of a screen that shows it; the first draws and the measuring are shown
// against the 24-pixel text.
#include "GoogleAims.h"

#include <kit/FntWrapFreeType.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Rasterises as the GL wrapper does and reads each glyph's coverage once, as an upload would.
class RasterFont final : public CFntWrapFreeType
{
public:
    uint64_t sum = 0;

protected:
    void DrawGlyph(const GlyphBitmap& glyph, int32_t, int32_t) override
    {
        for (uint32_t row = 0; row < glyph.height; ++row)
            sum += glyph.coverage[row * static_cast<uint32_t>(glyph.pitch)];
    }
};

// Opens the face at the benchmark's size (its argument) as the current font; a machine without
// the face ends the benchmark with an error instead of measuring nothing.
bool OpenFont(RasterFont& font, benchmark::State& state)
{
    if (!font.CreateFont(1, kFace, static_cast<uint32_t>(state.range(0)), FNT_NORMAL)) {
        state.SkipWithError("no DejaVu Sans");
        return false;
    }
    font.SetFont(1);
    return true;
}

std::string LongText()
{
    std::string text;
    while (text.size() < 494) {
        text += "Pump 12 overload: check the motor protection switch, ";
    }
    return text.substr(0, 494);
}

void Measure(benchmark::State& state)
{
    RasterFont font;
    if (!OpenFont(font, state))
        return;
    const std::string text = LongText();
    for (auto _ : state) {
        eC_Value width = 0, height = 0;
        font.GetTextExtent(text, width, height);
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(Measure)
    ->Arg(24)
    ->Arg(CFntWrapFreeType::kMaxFontSize)
    ->Arg(2160)
    ->Unit(benchmark::kMillisecond);

// 494 different glyphs (Latin, Greek and Cyrillic letters and more), each rasterised once: the
// worst a text can cost on its first draw.
std::string DistinctText()
{
    std::string text;
    for (char32_t c = 0x21; text.size() < 2000 && c < 0x500; ++c) {
        if ((c >= 0x7F && c < 0xA1) || c == 0xAD)
            continue;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

void DrawDistinctOnce(benchmark::State& state)
{
    const std::string text = DistinctText();
    for (auto _ : state) {
        state.PauseTiming();
        RasterFont font;
        if (!OpenFont(font, state))
            return;
        state.ResumeTiming();
        font.Text(0, 0, text);
        benchmark::DoNotOptimize(font.sum);
    }
}
BENCHMARK(DrawDistinctOnce)
    ->Arg(24)
    ->Arg(CFntWrapFreeType::kMaxFontSize)
    ->Unit(benchmark::kMillisecond);

void Draw(benchmark::State& state)
{
    RasterFont font;
    if (!OpenFont(font, state))
        return;
    const std::string text = LongText();
    for (auto _ : state) {
        font.Text(0, 0, text);
    }
    benchmark::DoNotOptimize(font.sum);
}
BENCHMARK(Draw)
    ->Arg(24)
    ->Arg(128)
    ->Arg(CFntWrapFreeType::kMaxFontSize)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("font_size_bench", argc, argv);
    auto times = Halyard::Bench::RunCases(aims, argc, argv);
    aims.Check("the face and every case", times.size() == 8);
    const std::string largest = "/" + std::to_string(CFntWrapFreeType::kMaxFontSize);
    aims.AtMost("draw largest", times["Draw" + largest].real, "ms", 1000.0 / 60);
    aims.Shown("draw largest against 24", times["Draw" + largest].real, times["Draw/24"].real,
               "ms");
    aims.Shown("first draw largest", times["DrawDistinctOnce" + largest].real,
               times["DrawDistinctOnce/24"].real, "ms");
    aims.Shown("measure largest", times["Measure" + largest].real, times["Measure/24"].real, "ms");
    return aims.Exit();
}
