// A screen of 500 value fields and 200 texts with embedded tag values (two each), read from a
// file of the screen-file writer, shown by the root visualization and drawn headless by the
// OpenGL renderer. A fake communication delivers new values for 100 of the screen's tags (50 of
// the value fields, 50 of the texts) every 100 ms, as a driver's read cycle would; the GUI loop
// delivers the changes through the task queue and draws the invalidated areas.
// Prints the time from a delivery to the end of the frame that shows it, the time of those
// frames and, as the reference of the same run, a full redraw of the screen.
#include "Aims.h"
#include "BenchWindow.h"
#include "ScreenBench.h"

#include <SampleScreens.h>
#include <ScreenWriter.h>

#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <screens/ScreenBase.h>
#include <screens/ScreenFileLayout.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace Type = ScreenFile::Type;

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr uint32_t FieldCount = 500;
constexpr uint32_t TextCount = 200;
constexpr uint32_t TextTagBase = FieldCount; // the texts' own tags: 500 to 599
constexpr uint32_t TagCount = FieldCount + 100;
constexpr uint32_t ChangedPerCycle = 100;
constexpr auto Cycle = std::chrono::milliseconds(100);
constexpr int Cycles = 40;
constexpr int References = 20;
constexpr uint32_t DisplayTextId = 70;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

MgfTools::ItemRecord Sized(MgfTools::ItemRecord item, int16_t width, int16_t height)
{
    item.head.right = static_cast<int16_t>(item.head.left + width);
    item.head.bottom = static_cast<int16_t>(item.head.top + height);
    return item;
}

// Value fields in 25 columns of 40 x 18, then texts in 8 columns of 128 x 18; text i shows
// "Tag <%0> / <%1>" with tag 500 + i % 100 and value field tag i.
MgfTools::ScreenDescription BenchScreen()
{
    MgfTools::ScreenDescription screen;
    screen.head.rect = {0, 0, Width, Height};
    for (uint32_t i = 0; i < FieldCount; ++i) {
        const auto x = static_cast<int16_t>((i % 25) * 40);
        const auto y = static_cast<int16_t>((i / 25) * 18);
        screen.items.push_back(Sized(
            MgfTools::MakeItem(
                Type::ValueButton, x, y,
                MgfTools::BodyBuilder().U32(i).U16(65011).U16(0).U8(0).Zeros(3).Text({}).Take()),
            40, 18));
    }
    for (uint32_t i = 0; i < TextCount; ++i) {
        screen.texts.push_back({DisplayTextId, {{TextTagBase + i % 100, 0, 0}, {i, 0, 0}}});
        MgfTools::TextFormatFields format;
        format.formatWord = i; // the index in the screen's table
        format.formatByte = 1; // a text with embedded tag values
        const auto x = static_cast<int16_t>((i % 8) * 128);
        const auto y = static_cast<int16_t>(380 + (i / 8) * 18);
        screen.items.push_back(
            Sized(MgfTools::MakeItem(Type::Text, x, y, MgfTools::BodyBuilder().Text(format).Take()),
                  128, 18));
    }
    return screen;
}

// The tags a delivery changes: the first 50 value fields' and the first 50 texts' own tags.
uint32_t ChangedTag(uint32_t k)
{
    return k < ChangedPerCycle / 2 ? k : TextTagBase + (k - ChangedPerCycle / 2);
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("embedded_text_bench", argc, argv);
    auto* pool = Tag::ValueManager::Instance();
    pool->AddBucket(0, TagCount);
    for (uint32_t id = 0; id < TagCount; ++id)
        pool->SetValue(id, Tag::Value::Create<int32_t>(0));
    const Bench::ScreenFolder folder("embedded_text_bench");
    std::string error;
    if (!MgfTools::WriteScreenFile(BenchScreen(), folder.Path(1), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    Platform::MessageQueue queue;
    const auto window = Bench::OpenHiddenWindow(queue, Width, Height, "embedded_text_bench");
    if (!window)
        return 1;
    int status = 0;
    {
        Items::ItemEnvironment environment;
        environment.displayText = [](uint32_t) { return std::string("Tag <%0> / <%1>"); };
        Bench::ScreenRig rig(window, Width, Height, folder, environment);
        RootVisualization* root = rig.root;
        const auto frame = [&] { rig.Frame(); };
        if (!root->ChangeScreen(1, uint8_t{0}, true, false) || root->GetCurrentScreenId() != 1) {
            std::fprintf(stderr, "the screen was not shown\n");
            status = 1;
        }
        Tag::TagUsageRegistry::Instance().Commit();
        Tiller::Utility::TaskQueue::Instance().Run();
        rig.FullFrame();

        std::vector<double> latencies;
        std::vector<double> frameTimes;
        // The part of the frame that hands the changes to the controls.
        std::vector<double> updateTimes;
        const uint64_t flushesBefore = rig.gfx.BatchFlushes();
        Clock::time_point next = Clock::now();
        for (int cycle = 1; status == 0 && cycle <= Cycles; ++cycle) {
            std::this_thread::sleep_until(next);
            next += Cycle;
            // The communication's delivery: every changed tag gets the cycle's value.
            const Clock::time_point delivered = Clock::now();
            for (uint32_t k = 0; k < ChangedPerCycle; ++k)
                pool->Find(ChangedTag(k))->Set(int32_t{cycle * 10 + static_cast<int32_t>(k)});
            // The GUI loop's turn: deliveries, then the frame of the invalidated areas.
            const Clock::time_point start = Clock::now();
            Tiller::Utility::TaskQueue::Instance().Run();
            const Clock::time_point updated = Clock::now();
            frame();
            const Clock::time_point end = Clock::now();
            latencies.push_back(Ms(end - delivered));
            frameTimes.push_back(Ms(end - start));
            updateTimes.push_back(Ms(updated - start));
        }

        const uint64_t changeFlushes = rig.gfx.BatchFlushes() - flushesBefore;

        // The first text shows the last delivery: tag 500 and value field tag 0.
        std::string shown;
        if (auto* screen = dynamic_cast<Screens::ScreenBase*>(root->GetCurrentScreen()))
            screen->GetRegistry().ForEachOf(Type::Text, [&shown](Controls::ControlBase& control) {
                if (auto* text = dynamic_cast<Controls::TextControl*>(&control); shown.empty())
                    shown = text != nullptr ? text->GetTextElement()->GetText() : "";
            });
        const std::string expected =
            "Tag " + std::to_string(Cycles * 10 + 50) + " / " + std::to_string(Cycles * 10);
        if (status == 0 && shown != expected) {
            std::fprintf(stderr, "the first text shows \"%s\", not \"%s\"\n", shown.c_str(),
                         expected.c_str());
            status = 1;
        }

        Clock::duration full{};
        const uint64_t fullBefore = rig.gfx.BatchFlushes();
        for (int i = 0; status == 0 && i < References; ++i) {
            const Clock::time_point start = Clock::now();
            rig.FullFrame();
            full += Clock::now() - start;
        }
        const uint64_t fullFlushes = rig.gfx.BatchFlushes() - fullBefore;
        if (status == 0) {
            const auto mean = [](const std::vector<double>& v) {
                double sum = 0;
                for (double x : v)
                    sum += x;
                return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
            };
            const auto most = [](const std::vector<double>& v) {
                return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
            };
            const double reference = Ms(full) / References;
            std::printf("%u value fields, %u texts with embedded tags, %dx%d; %u tags changed "
                        "every %lld ms, %d cycles\n",
                        FieldCount, TextCount, Width, Height, ChangedPerCycle,
                        static_cast<long long>(Cycle.count()), Cycles);
            std::printf("change to its frame:     mean %8.2f ms, max %8.2f ms\n", mean(latencies),
                        most(latencies));
            std::printf("frame with the changes:  mean %8.2f ms, max %8.2f ms (aim below 16)\n",
                        mean(frameTimes), most(frameTimes));
            std::printf("  of which the updates:  mean %8.2f ms\n", mean(updateTimes));
            std::printf("reference, full redraw: %8.2f ms; ratio frame/full %.2f\n", reference,
                        reference > 0 ? mean(frameTimes) / reference : 0.0);
            std::printf("batch draw calls a frame: %.1f with the changes, %.1f full\n",
                        static_cast<double>(changeFlushes) / Cycles,
                        static_cast<double>(fullFlushes) / References);
            aims.AtMost("change frame", mean(frameTimes), "ms", 16);
            aims.Shown("change frame against full", mean(frameTimes), reference, "ms");
        }
    }
    Tiller::Utility::TaskQueue::Instance().Run();
    aims.Check("the screen shows every change", status == 0);
    return aims.Exit();
}
