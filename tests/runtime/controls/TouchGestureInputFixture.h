// The program's input path for two-finger gestures: the runtime window's queue, the input media
// of the GUI mode, the distributor and image controls under a kit root.
#pragma once

#include "ControlFixture.h"
#include "support/FakeRunnerServices.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/HalfSecondTicker.h>
#include <controls/ImageControl.h>
#include <controls/TouchGestureDistributor.h>
#include <runner/InputMedia.h>
#include <runner/TouchGestures.h>

#include <app/RuntimeImpl.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>
#include <services/TaskQueue.h>

#include <kit/GUI.h>

#include <memory>
#include <vector>

namespace Halyard::Test {

class TouchGestureInputTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        Controls::HalfSecondTicker::Shared().Clear();
        clock.SetTickMs(80'000);
        graphics.adaptor->imageSizes[7] = {4000, 3000};
        window = MakeWindow();
        ASSERT_NE(nullptr, window);
    }
    void TearDown() override
    {
        media.reset();
        distributor.reset();
        root.RemoveAllObjects();
        TouchGestureMessages::DestroyInstance();
        Tiller::Utility::TaskQueue::Destroy();
        Controls::HalfSecondTicker::Shared().Clear();
        ControlTest::TearDown();
    }

    virtual std::unique_ptr<Platform::Gui::RuntimeWindowAbs> MakeWindow()
    {
        return Platform::Gui::CreateHeadlessWindow(queue, {"test", 800, 480, true, false});
    }
    // The image control as a screen builds it: under the root, after the distributor.
    Controls::ImageControl* MakeImage(float x, float y,
                                      uint8_t flags = Controls::ImageControl::InteractiveFlag)
    {
        auto head = Controls::ItemHead::FromRect(x, y, x + 200, y + 100, 0, 0);
        auto* control = new Controls::ImageControl(&root, &host, runtime, head, flags);
        Controls::PictureRecord record;
        record.imageId = 7;
        record.flags = 0x04; // no background
        control->Create(record, appearance);
        control->GetPicture()->Draw();
        return control;
    }
    void StartProgram()
    {
        distributor =
            std::make_unique<Controls::TouchGestureDistributor>(TouchGestureMessages::Instance());
        media = std::make_unique<ET::ModelGUI>(services, *window);
    }
    // Two fingers `distance` apart, centred at (x, y), as the window system reports them.
    void Pinch(int x, int y, uintptr_t distance)
    {
        queue.Post(window->Handle(), Platform::Msg::Gesture, distance << 8 | 3,
                   Platform::MakePointParam(x, y));
    }
    void Lift(int x, int y)
    {
        queue.Post(window->Handle(), Platform::Msg::Gesture, 2, Platform::MakePointParam(x, y));
    }
    // Runs the main loop's turns until the queue is empty; the events the kit would get.
    std::vector<int> RunQueued()
    {
        std::vector<int> events;
        Platform::Message next;
        while (queue.Peek(next, 0, 0, 0, Platform::PeekMode::NoRemove) &&
               next.message != Platform::Msg::Timer) {
            if (auto event = media->GetEvent(0))
                events.push_back(int(event->GetType()));
        }
        return events;
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    ScopedRecordingGraphics graphics;
    RuntimeImpl runtime{false, false, false, false};
    Controls::AppearanceSettings appearance;
    CGUI root{0, 0, 800, 480};
    Platform::MessageQueue queue;
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window;
    FakeRunnerServices services;
    std::unique_ptr<Controls::TouchGestureDistributor> distributor;
    std::unique_ptr<ET::InputMediaBase> media;
};

} // namespace Halyard::Test
