// A kit root on a manual clock with the controls' recording services, and helpers that send the
// kit's pointer events and build buttons from item heads.
#pragma once

#include "ControlFixture.h"
#include "support/FakeControlServices.h"
#include "support/ManualClock.h"

#include <controls/Button.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GUIEvent.h>
#include <kit/GUITimer.h>

#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

// Writes its name into the log when run.
class LogAction final : public Controls::ItemAction
{
public:
    LogAction(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name))
    {}
    void Execute() override { m_Log.push_back(m_Name); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

class ButtonTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        clock.SetTickMs(StartTick);
    }
    void TearDown() override
    {
        // The buttons go before the tags they are bound to.
        root.RemoveAllObjects();
        CGUICommandHandler::Instance().Execute();
        ControlTest::TearDown();
    }

    static constexpr uint32_t StartTick = 100'000;

    // A 100 x 50 button at (10, 10).
    static Controls::ItemHead Head(uint16_t type = 1000, uint8_t inputByte = 0)
    {
        Controls::ItemHead head = Controls::ItemHead::FromRect(10, 10, 110, 60, 0, 0);
        head.itemType = type;
        head.inputByte = inputByte;
        return head;
    }
    static std::unique_ptr<Tag::ValueFormatter> BindingOf(Tag::Value* value)
    {
        return std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(value), 0);
    }
    // The root owns the button.
    Controls::Button* MakeButton(const Controls::ItemHead& head, bool pressAction = true,
                                 bool releaseAction = true)
    {
        auto* button = new Controls::Button(&root, &host, head, BindingOf(TagAt(0)));
        if (pressAction)
            button->SetPressAction(std::make_unique<LogAction>(actions, "press"));
        if (releaseAction)
            button->SetReleaseAction(std::make_unique<LogAction>(actions, "release"));
        return button;
    }

    void Send(EventType_t type, float x, float y)
    {
        root.HandleEvent(CGUIMouseEvent(type, x, y, GUIModifier::LeftButton, clock.TickMs()));
    }
    void Down(float x = 50, float y = 30) { Send(ET_LBUTTONDOWN, x, y); }
    void Up(float x = 50, float y = 30) { Send(ET_LBUTTONUP, x, y); }
    void Drag(float x, float y) { Send(ET_MOUSEMOVE_ARMED, x, y); }
    void LongPress(float x = 50, float y = 30) { Send(ET_LONGPRESS, x, y); }
    void DoubleClick(float x = 50, float y = 30) { Send(ET_LBUTTONDBLCLK, x, y); }
    // Advances the clock in 1 ms steps, running the kit timer at each.
    void RunTimersFor(uint32_t ms, const std::function<void()>& afterStep = {})
    {
        for (uint32_t i = 0; i < ms; ++i) {
            clock.AdvanceMs(1);
            CGUITimer::Instance().Process();
            if (afterStep)
                afterStep();
        }
    }
    uint32_t Elapsed() { return clock.TickMs() - StartTick; }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    CGUI root{0, 0, 800, 480};
    FakeControlServices services;
    std::vector<std::string> actions;
};

} // namespace Halyard::Test
