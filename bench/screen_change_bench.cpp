// Screen changes between two cached screens of 1000 items (lines, rectangles, texts, bit buttons
// bound to a tag) with their tag usage committed: the change alone, and the change with its first
// frame drawn headless by the OpenGL renderer; then changes to screens read from their files.
// Beside them, as the reference of the same run, a redraw of the shown screen without a change.
// Prints the mean times in milliseconds and the ratios to the reference.
#include "Aims.h"
#include "BenchWindow.h"
#include "ScreenBench.h"

#include <SampleScreens.h>
#include <ScreenWriter.h>

#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t ItemCount = 1000;
// A round times two changes and one redraw, each into its own sum, so every sum is divided by this
// count.
constexpr int Rounds = 40;
// These screens get the ids 3 to 22, after the cached pair 1 and 2.
constexpr int FileScreens = 20;
constexpr int Width = 800;
constexpr int Height = 480;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("screen_change_bench", argc, argv);
    auto* pool = Tag::ValueManager::Instance();
    // The tag's value is set up before a screen is loaded, because the bit buttons are bound to a
    // tag.
    pool->AddBucket(0, 1);
    pool->SetValue(0, Tag::Value::Create<int32_t>(0));
    const Bench::ScreenFolder folder("screen_change_bench");
    std::string error;
    // One description goes into all the files, so the timed screens differ in id and not in
    // content.
    const MgfTools::ScreenDescription screen = MgfTools::ManyItemsScreen(ItemCount, 0);
    for (uint16_t id = 1; id <= 2 + FileScreens; ++id) {
        if (!MgfTools::WriteScreenFile(screen, folder.Path(id), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    // Declared before the window that is opened on it, so the queue is destroyed after this
    // function's hold on the window ends.
    Platform::MessageQueue queue;
    const auto window = Bench::OpenHiddenWindow(queue, Width, Height, "screen_change_bench");
    if (!window) {
        return 1;
    }
    // Lives outside the block below, because it is still needed for the final check once the rig
    // is gone.
    int status = 0;
    {
        Bench::ScreenRig rig(window, Width, Height, folder);
        RootVisualization* root = rig.root;
        // Succeeds only if ChangeScreen reports a change and the root then shows the wanted id.
        // The commit of the tag usage is part of each timed change. The log is emptied each time
        // so that it does not grow over the rounds.
        const auto change = [&](int32_t id) {
            const bool changed = root->ChangeScreen(id, uint8_t{0}, true, false);
            Tag::TagUsageRegistry::Instance().Commit();
            rig.services.log.clear();
            return changed && root->GetCurrentScreenId() == id;
        };
        const auto draw = [&] { rig.FullFrame(); };
        // Both screens into the cache.
        if (!change(1) || !change(2)) {
            std::fprintf(stderr, "the screens were not shown\n");
            status = 1;
        }

        Clock::duration changing{};
        Clock::duration changingDrawn{};
        Clock::duration redrawing{};
        Clock::duration fromFile{};
        // A failed change sets status to 1, which ends the loop at the next test; the rest of that
        // round still runs.
        for (int round = 0; status == 0 && round < Rounds; ++round) {
            auto start = Clock::now();
            status |= change(round % 2 == 0 ? 1 : 2) ? 0 : 1;
            changing += Clock::now() - start;

            start = Clock::now();
            status |= change(round % 2 == 0 ? 2 : 1) ? 0 : 1;
            // Drawn before the clock is read, so this sum holds the change and its first frame
            // together.
            draw();
            changingDrawn += Clock::now() - start;

            // Nothing changes between the previous frame and this one, which makes it the
            // reference for the ratios.
            start = Clock::now();
            draw();
            redrawing += Clock::now() - start;
        }
        // Ids 3 to 22 are asked for here for the first time, once each, so none of them was loaded
        // by an earlier change.
        for (int id = 3; status == 0 && id < 3 + FileScreens; ++id) {
            const auto start = Clock::now();
            status |= change(id) ? 0 : 1;
            // The file figure includes a frame as well; compare it with the drawn change, not with
            // the bare one.
            draw();
            fromFile += Clock::now() - start;
        }
        // The means divide by the full round counts, which holds only when no loop stopped early;
        // hence no figures after a failure.
        if (status != 0) {
            std::fprintf(stderr, "a screen change failed\n");
        } else {
            // From here to the end of the branch this name hides the lambda of the same name. A
            // sum of 80 ms over 40 rounds gives 2.00 ms.
            const double change = Ms(changing) / Rounds;
            const double drawn = Ms(changingDrawn) / Rounds;
            const double redraw = Ms(redrawing) / Rounds;
            const double file = Ms(fromFile) / FileScreens;
            std::printf("screens of %zu items, %dx%d\n", ItemCount, Width, Height);
            std::printf("change to a cached screen:               %8.2f ms\n", change);
            std::printf("change to a cached screen, frame drawn:  %8.2f ms\n", drawn);
            std::printf("change to a screen read from its file:   %8.2f ms\n", file);
            std::printf("reference, redraw of the shown screen:   %8.2f ms\n", redraw);
            std::printf("ratios to the reference: change %.2f, with frame %.2f, from file %.2f\n",
                        change / redraw, drawn / redraw, file / redraw);
            aims.Shown("change", change, redraw, "ms");
            aims.Shown("change drawn", drawn, redraw, "ms");
            aims.Shown("change from file", file, redraw, "ms");
        }
    }
    // The block above has ended, so the rig is already destroyed and work queued up to that point
    // is run here.
    Tiller::Utility::TaskQueue::Instance().Run();
    // A failure in the rounds reaches the caller through this check and Exit, unlike the early
    // returns of 1 during set-up.
    aims.Check("every screen change", status == 0);
    return aims.Exit();
}
