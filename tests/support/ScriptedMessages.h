// Scripted input for headless tests: presses, moves, keys and text posted into a message queue
// as a window would post them, with waits that advance the injected clock.
#pragma once

#include "support/ManualClock.h"

#include <platform/MessageQueue.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Halyard::Test {

// Builds a script, then plays it step by step or whole. Mouse messages carry the button and
// modifier flags the script has held down so far, key messages the flags of a real key event.
class ScriptedMessages
{
public:
    ScriptedMessages(Platform::MessageQueue& queue, Platform::WindowHandle window,
                     ManualClock& clock)
        : m_Queue(queue), m_Window(window), m_Clock(clock)
    {}

    ScriptedMessages& Press(int x, int y)
    {
        return Button(Platform::Msg::LButtonDown, Platform::MouseKey::Left, true, x, y);
    }
    ScriptedMessages& Release(int x, int y)
    {
        return Button(Platform::Msg::LButtonUp, Platform::MouseKey::Left, false, x, y);
    }
    ScriptedMessages& RightPress(int x, int y)
    {
        return Button(Platform::Msg::RButtonDown, Platform::MouseKey::Right, true, x, y);
    }
    ScriptedMessages& RightRelease(int x, int y)
    {
        return Button(Platform::Msg::RButtonUp, Platform::MouseKey::Right, false, x, y);
    }
    ScriptedMessages& Move(int x, int y)
    {
        return Add(Platform::Msg::MouseMove, Flags(m_Buttons), Platform::MakePointParam(x, y));
    }
    ScriptedMessages& Click(int x, int y) { return Press(x, y).Release(x, y); }
    // A press, a move in steps to the end point, a release.
    ScriptedMessages& Drag(int x0, int y0, int x1, int y1, int steps = 4)
    {
        Press(x0, y0);
        for (int i = 1; i <= steps; ++i) {
            Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        }
        return Release(x1, y1);
    }
    ScriptedMessages& Wheel(int x, int y, int notches)
    {
        const auto delta = static_cast<uintptr_t>(static_cast<uint16_t>(notches * 120)) << 16;
        return Add(Platform::Msg::MouseWheel, delta | Flags(m_Buttons),
                   Platform::MakePointParam(x, y));
    }
    // wParam: the number of contacts, as a window reports them.
    ScriptedMessages& Touch(uintptr_t contacts, int x, int y)
    {
        return Add(Platform::Msg::Touch, contacts, Platform::MakePointParam(x, y));
    }

    ScriptedMessages& KeyDown(uintptr_t vk)
    {
        HoldModifier(vk, true);
        return Add(Platform::Msg::KeyDown, vk, 1);
    }
    ScriptedMessages& KeyUp(uintptr_t vk)
    {
        HoldModifier(vk, false);
        return Add(Platform::Msg::KeyUp, vk,
                   1 | Platform::KeyFlag::WasDown | Platform::KeyFlag::Released);
    }
    ScriptedMessages& Key(uintptr_t vk) { return KeyDown(vk).KeyUp(vk); }
    // One WM_CHAR per UTF-16 code unit.
    ScriptedMessages& Text(std::u16string_view text)
    {
        for (char16_t unit : text) {
            Add(Platform::Msg::Char, unit, 1);
        }
        return *this;
    }

    ScriptedMessages& Close() { return Add(Platform::Msg::Close, 0, 0); }
    ScriptedMessages& Message(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return Add(message, wParam, lParam);
    }
    // The time between the messages before and after.
    ScriptedMessages& Wait(uint32_t ms)
    {
        m_Steps.push_back(Step{true, ms, {}});
        return *this;
    }

    // Posts the messages up to the next wait and lets that wait's time pass. False when nothing
    // was left to play.
    bool Next()
    {
        if (m_Next >= m_Steps.size()) {
            return false;
        }
        while (m_Next < m_Steps.size()) {
            const Step& step = m_Steps[m_Next++];
            if (step.wait) {
                m_Clock.AdvanceMs(step.ms);
                break;
            }
            PostStep(step);
        }
        return true;
    }

    // Plays what is left. turn (one turn of the caller's loop) runs after every message and
    // after every slice of a wait, so that time-driven behaviour (long presses, timers) is seen
    // in between as a running loop would see it.
    void Play(const std::function<void()>& turn = {}, uint32_t sliceMs = 10)
    {
        while (m_Next < m_Steps.size()) {
            const Step& step = m_Steps[m_Next++];
            if (!step.wait) {
                PostStep(step);
                if (turn) {
                    turn();
                }
                continue;
            }
            for (uint32_t left = step.ms; left > 0;) {
                const uint32_t slice = turn && sliceMs > 0 ? std::min(left, sliceMs) : left;
                m_Clock.AdvanceMs(slice);
                left -= slice;
                if (turn) {
                    turn();
                }
            }
        }
    }

    bool Done() const { return m_Next >= m_Steps.size(); }

private:
    struct Step
    {
        bool wait = false;
        uint32_t ms = 0;
        Platform::Message message;
    };

    ScriptedMessages& Add(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        m_Steps.push_back(Step{false, 0, Platform::Message{m_Window, message, wParam, lParam, 0}});
        return *this;
    }
    ScriptedMessages& Button(uint32_t message, uintptr_t button, bool down, int x, int y)
    {
        m_Buttons = down ? (m_Buttons | button) : (m_Buttons & ~button);
        return Add(message, Flags(m_Buttons), Platform::MakePointParam(x, y));
    }
    void HoldModifier(uintptr_t vk, bool down)
    {
        uintptr_t flag = 0;
        if (vk == Platform::Vk::Shift) {
            flag = Platform::MouseKey::Shift;
        } else if (vk == Platform::Vk::Control) {
            flag = Platform::MouseKey::Control;
        }
        m_Modifiers = down ? (m_Modifiers | flag) : (m_Modifiers & ~flag);
    }
    uintptr_t Flags(uintptr_t buttons) const { return buttons | m_Modifiers; }
    void PostStep(const Step& step)
    {
        m_Queue.Post(step.message.window, step.message.message, step.message.wParam,
                     step.message.lParam);
    }

    Platform::MessageQueue& m_Queue;
    Platform::WindowHandle m_Window;
    ManualClock& m_Clock;
    std::vector<Step> m_Steps;
    std::size_t m_Next = 0;
    uintptr_t m_Buttons = 0;
    uintptr_t m_Modifiers = 0;
};

} // namespace Halyard::Test
