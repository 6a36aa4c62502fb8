// Input events of the kit: the type numbers the input media and the controls compare against.
#pragma once

#include <kit/GUIRect.h>
#include <kitcore/export.h>

#include <cstdint>

// The numbering is shared with the runtime's input media; keep the values.
enum EventType_t : int32_t
{
    ET_KEYDOWN = 0,
    ET_KEYUP = 1,
    ET_CHAR = 2,
    ET_MOUSEMOVE_ARMED = 3, // pointer moved while a left press is armed: a drag
    ET_MOUSEMOVE = 4,
    ET_MOUSEWHEEL = 5,
    ET_LBUTTONUP = 6,
    ET_LBUTTONDOWN = 7,
    ET_LBUTTONDBLCLK = 8,
    ET_RBUTTONUP = 9,
    ET_RBUTTONDOWN = 10,
    ET_LONGPRESS = 11,
    ET_USER = 14, // carries one pointer-sized value
};

// Modifier and button flags of an event.
namespace GUIModifier {
inline constexpr uint32_t LeftButton = 0x01;
inline constexpr uint32_t RightButton = 0x02;
inline constexpr uint32_t Shift = 0x04;
inline constexpr uint32_t Control = 0x08;
inline constexpr uint32_t MiddleButton = 0x10;
inline constexpr uint32_t Alt = 0x20;
} // namespace GUIModifier

class HALYARD_KIT_EXPORT CGUIEvent
{
public:
    CGUIEvent(EventType_t type, uint32_t modifiers, uint32_t timeStamp)
        : m_Type(type), m_Modifiers(modifiers), m_TimeStamp(timeStamp)
    {}
    virtual ~CGUIEvent() = default;

    EventType_t GetType() const { return m_Type; }
    uint32_t GetModifiers() const { return m_Modifiers; }
    // Kit time (CGUITimer::GetTime) at which the input arrived.
    uint32_t GetTimeStamp() const { return m_TimeStamp; }
    bool IsPointerEvent() const { return m_Type >= ET_MOUSEMOVE_ARMED && m_Type <= ET_LONGPRESS; }
    bool IsKeyEvent() const { return m_Type <= ET_CHAR; }

private:
    EventType_t m_Type;
    uint32_t m_Modifiers;
    uint32_t m_TimeStamp;
};

// Position in kit (window) coordinates; the wheel delta in notches (positive away from the user).
class HALYARD_KIT_EXPORT CGUIMouseEvent final : public CGUIEvent
{
public:
    CGUIMouseEvent(EventType_t type, eC_Value x, eC_Value y, uint32_t modifiers, uint32_t timeStamp,
                   int32_t wheelDelta = 0)
        : CGUIEvent(type, modifiers, timeStamp), m_X(x), m_Y(y), m_WheelDelta(wheelDelta)
    {}
    eC_Value GetX() const { return m_X; }
    eC_Value GetY() const { return m_Y; }
    int32_t GetWheelDelta() const { return m_WheelDelta; }

private:
    eC_Value m_X;
    eC_Value m_Y;
    int32_t m_WheelDelta;
};

// Key down and up carry the key code (the Windows virtual-key numbers); a character event
// carries the Unicode code point.
class HALYARD_KIT_EXPORT CGUIKeyboardEvent final : public CGUIEvent
{
public:
    CGUIKeyboardEvent(EventType_t type, uint32_t keyOrChar, uint32_t modifiers, uint32_t timeStamp)
        : CGUIEvent(type, modifiers, timeStamp), m_Value(keyOrChar)
    {}
    uint32_t GetKeyCode() const { return m_Value; }
    char32_t GetCharacter() const { return static_cast<char32_t>(m_Value); }

private:
    uint32_t m_Value;
};

class HALYARD_KIT_EXPORT CGUIUserEvent final : public CGUIEvent
{
public:
    CGUIUserEvent(intptr_t value, uint32_t timeStamp)
        : CGUIEvent(ET_USER, 0, timeStamp), m_Value(value)
    {}
    intptr_t GetValue() const { return m_Value; }

private:
    intptr_t m_Value;
};
