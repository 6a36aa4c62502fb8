// Turns the SDL events of one window into the message queue's Windows-shaped input messages.
#pragma once

#include <platform/MessageQueue.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace Platform::Gui {

// The Windows virtual-key code of an SDL key, 0 for keys the runtime has no code for.
uintptr_t VirtualKeyOf(SDL_Keycode key);

// Appends the UTF-16 code units of UTF-8 text; a malformed sequence becomes U+FFFD.
void AppendUtf16(const char* utf8, std::basic_string<char16_t>& out);

class SdlInput
{
public:
    using Sink = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

    void SetSize(int width, int height);
    // One input event of the window (mouse, wheel, touch, key, text); anything else is ignored.
    void Translate(const SDL_Event& event, const Sink& sink);
    // Forgets pressed buttons and touch contacts, e.g. when input was dropped for a while.
    void Reset();
    // Keeps the contacts' points for the gestures, whether touch messages are on or not.
    void Track(const SDL_TouchFingerEvent& finger, const Sink& sink);

private:
    uintptr_t KeyFlags() const;
    void Touch(const SDL_TouchFingerEvent& finger, const Sink& sink);
    void Gesture(const SDL_MultiGestureEvent& gesture, const Sink& sink);
    std::pair<int, int> Point(float x, float y) const;

    int m_Width = 1;
    int m_Height = 1;
    uintptr_t m_Buttons = 0;
    uint16_t m_Modifiers = 0;
    std::set<std::pair<SDL_TouchID, SDL_FingerID>> m_Contacts;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::pair<float, float>> m_Points;
    bool m_Zooming = false;
};

} // namespace Platform::Gui
