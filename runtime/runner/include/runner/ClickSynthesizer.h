// Double clicks and long presses made by the runtime instead of the kit: a double click needs the
// two presses close to each other in place and time, a long press a left press held in place.
#pragma once

#include <kit/GUIEvent.h>
#include <kit/GUIInputWindows.h>

#include <cstdint>
#include <functional>
#include <memory>

class ClickSynthesizer
{
public:
    // Pointers closer than this (pixels) count as the same place.
    static constexpr int32_t Distance = 20;

    struct Hooks
    {
        std::function<void(int32_t x, int32_t y)> reportPosition; // system values 133, 134
        std::function<void()> restartTimeouts;
        std::function<void()> setCapture;
        std::function<void()> releaseCapture;
    };

    // Shares the kit's mouse state (armed flag, last press place and time) by reference.
    ClickSynthesizer(CGUIInputWindows& kit, Hooks hooks, uint32_t doubleClickTimeMs,
                     uint32_t longPressTimeMs);

    // Tracks the event (or none) and returns what goes on to the kit: the event itself, nothing,
    // or a synthesized double click or long press.
    std::unique_ptr<CGUIEvent> Process(std::unique_ptr<CGUIEvent> event);

private:
    void ReportPosition(const CGUIEvent& event);
    std::unique_ptr<CGUIEvent> Track(std::unique_ptr<CGUIEvent> event);
    std::unique_ptr<CGUIEvent> Synthesize(std::unique_ptr<CGUIEvent> event);
    void Restart();

    CGUIInputWindows& m_Kit;
    Hooks m_Hooks;
    bool m_LongPressFired = false;
    bool m_Pressed = false;
    bool m_WaitingForSecondClick = false;
    int32_t m_LastX = 0;
    int32_t m_LastY = 0;
    uint32_t m_DoubleClickTime;
    uint32_t m_LongPressTime;
    uint32_t m_PressTime = 0;
    int32_t m_UpX = 0;
    int32_t m_UpY = 0;
};
