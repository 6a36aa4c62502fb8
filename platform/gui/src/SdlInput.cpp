/*
 * Translates SDL events into Windows-shaped messages and hands each to the caller's sink before
 * returning. Translate picks the branch by event type and uses the buttons, modifiers and contacts
 * remembered from earlier events, so events must arrive in order. Touch positions come as
 * fractions and are scaled by the size from SetSize. Translate does not call Track: the caller
 * passes finger events there as well, or Gesture has no points to measure.
 */
#include "SdlInput.h"

#include <algorithm>
#include <cmath>

namespace Platform::Gui {
namespace {

constexpr int kWheelDelta = 120;

uintptr_t ButtonFlag(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseKey::Left;
    case SDL_BUTTON_RIGHT:
        return MouseKey::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseKey::Middle;
    default:
        return 0;
    }
}

// Msg::Null marks buttons without a message; Translate drops those before it touches the button
// state.
uint32_t ButtonMessage(uint8_t button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return down ? Msg::LButtonDown : Msg::LButtonUp;
    case SDL_BUTTON_RIGHT:
        return down ? Msg::RButtonDown : Msg::RButtonUp;
    case SDL_BUTTON_MIDDLE:
        return down ? Msg::MButtonDown : Msg::MButtonUp;
    default:
        return Msg::Null;
    }
}

// Keys whose press a Windows message loop also reports as a character.
uintptr_t ControlCharacterOf(uintptr_t vk)
{
    switch (vk) {
    case Vk::Back:
    case Vk::Tab:
    case Vk::Return:
    case Vk::Escape:
        return vk;
    default:
        return 0;
    }
}

// Code points from 0x10000 up become a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
// give D83D and lower ten bits DE00.
void PutUnit(char32_t cp, std::basic_string<char16_t>& out)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

} // namespace

uintptr_t VirtualKeyOf(SDL_Keycode key)
{
    // SDL names letter keys by their lower-case character, while virtual-key codes use the
    // capital: SDLK_c becomes 'C'.
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + static_cast<uintptr_t>(key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + static_cast<uintptr_t>(key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return Vk::F1 + static_cast<uintptr_t>(key - SDLK_F1);
    }
    // SDL's codes for F13 to F24 do not follow on from F12, so they need their own range: F15
    // becomes Vk::F1 + 12 + 2.
    if (key >= SDLK_F13 && key <= SDLK_F24) {
        return Vk::F1 + 12 + static_cast<uintptr_t>(key - SDLK_F13);
    }
    // SDL places keypad 0 after 9, so it is outside this range and handled in the switch.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return Vk::Numpad0 + 1 + static_cast<uintptr_t>(key - SDLK_KP_1);
    }
    switch (key) {
    case SDLK_BACKSPACE:
        return Vk::Back;
    case SDLK_TAB:
        return Vk::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Vk::Return;
    // Left and right keys share one code here, so a receiver cannot tell the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return Vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return Vk::Control;
    case SDLK_LALT:
    case SDLK_RALT:
        return Vk::Menu;
    case SDLK_PAUSE:
        return Vk::Pause;
    case SDLK_CAPSLOCK:
        return Vk::Capital;
    case SDLK_ESCAPE:
        return Vk::Escape;
    case SDLK_SPACE:
        return Vk::Space;
    case SDLK_PAGEUP:
        return Vk::Prior;
    case SDLK_PAGEDOWN:
        return Vk::Next;
    case SDLK_END:
        return Vk::End;
    case SDLK_HOME:
        return Vk::Home;
    case SDLK_LEFT:
        return Vk::Left;
    case SDLK_UP:
        return Vk::Up;
    case SDLK_RIGHT:
        return Vk::Right;
    case SDLK_DOWN:
        return Vk::Down;
    case SDLK_PRINTSCREEN:
        return Vk::Snapshot;
    case SDLK_INSERT:
        return Vk::Insert;
    case SDLK_DELETE:
        return Vk::Delete;
    case SDLK_LGUI:
        return Vk::LWin;
    case SDLK_RGUI:
        return Vk::RWin;
    case SDLK_APPLICATION:
        return Vk::Apps;
    case SDLK_KP_0:
        return Vk::Numpad0;
    case SDLK_KP_MULTIPLY:
        return Vk::Multiply;
    case SDLK_KP_PLUS:
        return Vk::Add;
    case SDLK_KP_MINUS:
        return Vk::Subtract;
    case SDLK_KP_PERIOD:
    case SDLK_KP_COMMA:
        return Vk::Decimal;
    case SDLK_KP_DIVIDE:
        return Vk::Divide;
    case SDLK_NUMLOCKCLEAR:
        return Vk::NumLock;
    case SDLK_SCROLLLOCK:
        return Vk::Scroll;
    case SDLK_SEMICOLON:
        return Vk::Oem1;
    case SDLK_EQUALS:
    case SDLK_PLUS:
        return Vk::OemPlus;
    case SDLK_COMMA:
        return Vk::OemComma;
    case SDLK_MINUS:
        return Vk::OemMinus;
    case SDLK_PERIOD:
        return Vk::OemPeriod;
    case SDLK_SLASH:
        return Vk::Oem2;
    case SDLK_BACKQUOTE:
        return Vk::Oem3;
    case SDLK_LEFTBRACKET:
        return Vk::Oem4;
    case SDLK_BACKSLASH:
        return Vk::Oem5;
    case SDLK_RIGHTBRACKET:
        return Vk::Oem6;
    case SDLK_QUOTE:
        return Vk::Oem7;
    default:
        return 0;
    }
}

// Needs zero-terminated text. Each turn reads one lead byte and its continuation bytes and always
// moves forward by at least one byte.
void AppendUtf16(const char* utf8, std::basic_string<char16_t>& out)
{
    // Unsigned, so that bytes from 0x80 up compare as such where char is signed.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        const unsigned char lead = *p;
        int extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this many bytes; anything below was encoded too long. C0
        // 80 decodes to 0, under 0x80, and becomes U+FFFD.
        char32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            PutUnit(0xFFFD, out);
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test too, so a cut-off sequence never reads past the
            // end. The offending byte is not consumed and starts the next turn.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
        }
        PutUnit(cp, out);
    }
}

void SdlInput::SetSize(int width, int height)
{
    // At least 1, so the size - 1 used for scaling cannot be negative.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

// Sends no message, so a zoom under way is dropped without its end being told.
void SdlInput::Reset()
{
    m_Buttons = 0;
    m_Contacts.clear();
    m_Points.clear();
    m_Zooming = false;
}

// Maps 0 to the first pixel and 1 to the last: at width 800, 0.5 gives 399.5, rounded to 400, and
// 1.0 gives 799. Values outside the window are clamped to its edge.
std::pair<int, int> SdlInput::Point(float x, float y) const
{
    return {static_cast<int>(std::lround(std::clamp(x, 0.0f, 1.0f) * (m_Width - 1))),
            static_cast<int>(std::lround(std::clamp(y, 0.0f, 1.0f) * (m_Height - 1)))};
}

void SdlInput::Track(const SDL_TouchFingerEvent& finger, const Sink& sink)
{
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    // Down and motion both store the newest point, so a finger first seen moving is tracked too.
    if (finger.type != SDL_FINGERUP) {
        m_Points[key] = {finger.x, finger.y};
        return;
    }
    // Removed before the count below, so lifting one of two fingers leaves 1 and ends the zoom.
    m_Points.erase(key);
    // A zoom ends when one of its two fingers lifts; the press is released where it lifted.
    if (m_Zooming && m_Points.size() < 2) {
        m_Zooming = false;
        const auto [x, y] = Point(finger.x, finger.y);
        sink(Msg::Gesture, 2, MakePointParam(x, y));
    }
}

void SdlInput::Gesture(const SDL_MultiGestureEvent& gesture, const Sink& sink)
{
    // SDL's finger count and the tracked points must both be two; otherwise the distance would be
    // taken between the wrong points.
    if (gesture.numFingers != 2 || m_Points.size() != 2)
        return;
    const auto first = Point(m_Points.begin()->second.first, m_Points.begin()->second.second);
    const auto second = Point(m_Points.rbegin()->second.first, m_Points.rbegin()->second.second);
    // Measured in pixels after scaling, as the fractions of width and height are different units.
    const double dx = first.first - second.first;
    const double dy = first.second - second.second;
    const auto distance = static_cast<uintptr_t>(std::lround(std::sqrt(dx * dx + dy * dy)));
    const auto [x, y] = Point(gesture.x, gesture.y);
    // Set only when a step is really sent, so Track reports an end only after at least one step.
    m_Zooming = true;
    // The distance sits above the low byte, which is 3 for a step and 2 for the end sent by Track.
    // Points 300 and 400 pixels apart give 500, so wParam is 500 * 256 + 3 = 128003.
    sink(Msg::Gesture, distance << 8 | 3, MakePointParam(x, y));
}

// Combines the held buttons with Shift and Control as they stood at the last key event given to
// Translate.
uintptr_t SdlInput::KeyFlags() const
{
    uintptr_t flags = m_Buttons;
    if ((m_Modifiers & KMOD_SHIFT) != 0) {
        flags |= MouseKey::Shift;
    }
    if ((m_Modifiers & KMOD_CTRL) != 0) {
        flags |= MouseKey::Control;
    }
    return flags;
}

void SdlInput::Translate(const SDL_Event& event, const Sink& sink)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        sink(Msg::MouseMove, KeyFlags(), MakePointParam(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const uint32_t message = ButtonMessage(event.button.button, down);
        if (message == Msg::Null) {
            break;
        }
        // As on Windows, wParam tells the buttons held after this change.
        const uintptr_t flag = ButtonFlag(event.button.button);
        m_Buttons = down ? (m_Buttons | flag) : (m_Buttons & ~flag);
        sink(message, KeyFlags(), MakePointParam(event.button.x, event.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int dy = event.wheel.y;
        int dx = event.wheel.x;
        // Flipped means that the system reversed the values, so negating them restores the wheel's
        // own direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dy = -dy;
            dx = -dx;
        }
        const intptr_t at = MakePointParam(event.wheel.mouseX, event.wheel.mouseY);
        auto param = [this](int notches) {
            // The signed distance goes into the upper 16 bits: one notch down is -120, or FF88.
            // Without the unsigned step its sign would spread over the higher bits of wParam.
            const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * kWheelDelta));
            return (static_cast<uintptr_t>(delta) << 16) | KeyFlags();
        };
        if (dy != 0) {
            sink(Msg::MouseWheel, param(dy), at);
        }
        if (dx != 0) {
            sink(Msg::MouseHWheel, param(dx), at);
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        Touch(event.tfinger, sink);
        break;
    case SDL_MULTIGESTURE:
        Gesture(event.mgesture, sink);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        // Stored before the key is looked up, so keys without a virtual-key code still update the
        // modifiers.
        m_Modifiers = event.key.keysym.mod;
        const uintptr_t vk = VirtualKeyOf(event.key.keysym.sym);
        if (vk == 0) {
            break;
        }
        intptr_t flags = 1;
        // A release always counts as previously down; a press does so only when SDL marks it as a
        // repeat of a held key.
        if (!down) {
            flags |= KeyFlag::WasDown | KeyFlag::Released;
        } else if (event.key.repeat != 0) {
            flags |= KeyFlag::WasDown;
        }
        sink(down ? Msg::KeyDown : Msg::KeyUp, vk, flags);
        // Text input brings no characters for these keys; editing relies on them.
        if (down && ControlCharacterOf(vk) != 0) {
            sink(Msg::Char, ControlCharacterOf(vk), flags);
        }
        break;
    }
    case SDL_TEXTINPUT: {
        std::basic_string<char16_t> units;
        AppendUtf16(event.text.text, units);
        // One message per UTF-16 unit, so a character above U+FFFF arrives as two, high surrogate
        // first.
        for (char16_t unit : units) {
            sink(Msg::Char, unit, 1);
        }
        break;
    }
    default:
        break;
    }
}

void SdlInput::Touch(const SDL_TouchFingerEvent& finger, const Sink& sink)
{
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    if (finger.type == SDL_FINGERDOWN) {
        // Only a press adds a contact. After Reset, a finger still moving is not in the set, and
        // the minimum of 1 below covers it.
        m_Contacts.insert(key);
    }
    // The lifting contact counts in its own message.
    const auto count = static_cast<uintptr_t>(std::max<std::size_t>(m_Contacts.size(), 1));
    // Erased after counting: when one of two fingers lifts, its message says 2 and the next one
    // from the other finger says 1.
    if (finger.type == SDL_FINGERUP) {
        m_Contacts.erase(key);
    }
    const int x = static_cast<int>(std::lround(std::clamp(finger.x, 0.0f, 1.0f) * (m_Width - 1)));
    const int y = static_cast<int>(std::lround(std::clamp(finger.y, 0.0f, 1.0f) * (m_Height - 1)));
    sink(Msg::Touch, count, MakePointParam(x, y));
}

} // namespace Platform::Gui
