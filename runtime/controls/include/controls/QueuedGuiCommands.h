// Actions that code on any thread (the touch manager, user management, the time-out thread) uses
// to get an operation done on the GUI thread: each packs its arguments into a kit command and
// queues it; only the command's Do, in the kit's next command pass, has an effect.
#pragma once

#include <controls/Button.h>

#include <kit/GUICommand.h>
#include <kit/GUIRect.h>

#include <cstdint>
#include <functional>

class Runtime;

namespace Tag {
class Value;
}

namespace Tiller::Touch {
class Manager;
}

namespace Controls {

// The runtime's system value of an id; null for an id the project does not define. Called on the
// GUI thread only.
using SystemValueLookup = std::function<Tag::Value*(uint32_t id)>;
SystemValueLookup SystemValuesOf(Runtime& runtime);

class SetSystemValueCommand final : public CGUICommand
{
public:
    SetSystemValueCommand(uint32_t id, uint8_t value, SystemValueLookup lookup);
    void Do() override;

private:
    uint32_t m_Id;
    uint8_t m_Value;
    SystemValueLookup m_Lookup;
};

// Posts its command already when it is made, and again at every Execute.
class SetSystemValueAction final : public ItemAction
{
public:
    SetSystemValueAction(uint32_t id, uint8_t value, SystemValueLookup lookup);
    void Execute() override;

private:
    uint32_t m_Id;
    uint8_t m_Value;
    SystemValueLookup m_Lookup;
};

// The root visualization's overlays: opened with a reference count (a cover overlay takes the
// whole root), moved, and closed with the last release.
class OpenOverlayCommand final : public CGUICommand
{
public:
    OpenOverlayCommand(uint16_t id, const CGUIRect& rect, bool cover)
        : m_Id(id), m_Rect(rect), m_Cover(cover)
    {}
    void Do() override;

private:
    uint16_t m_Id;
    CGUIRect m_Rect;
    bool m_Cover;
};

class OpenOverlayAction final : public ItemAction
{
public:
    OpenOverlayAction(uint16_t id, float x1, float y1, float x2, float y2, uint8_t cover)
        : m_Id(id), m_Rect(x1, y1, x2, y2), m_Cover(cover != 0)
    {}
    void Execute() override;

private:
    uint16_t m_Id;
    CGUIRect m_Rect;
    bool m_Cover;
};

class MoveOverlayCommand final : public CGUICommand
{
public:
    MoveOverlayCommand(uint16_t id, float x, float y) : m_Id(id), m_X(x), m_Y(y) {}
    void Do() override;

private:
    uint16_t m_Id;
    float m_X;
    float m_Y;
};

class MoveOverlayAction final : public ItemAction
{
public:
    MoveOverlayAction(uint16_t id, float x, float y) : m_Id(id), m_X(x), m_Y(y) {}
    void Execute() override;

private:
    uint16_t m_Id;
    float m_X;
    float m_Y;
};

class ReleaseOverlayCommand final : public CGUICommand
{
public:
    explicit ReleaseOverlayCommand(uint16_t id) : m_Id(id) {}
    void Do() override;

private:
    uint16_t m_Id;
};

class ReleaseOverlayAction final : public ItemAction
{
public:
    explicit ReleaseOverlayAction(uint16_t id) : m_Id(id) {}
    void Execute() override;

private:
    uint16_t m_Id;
};

// What the time-out thread's inactivity time-out enters and leaves on the GUI thread.
class InactivityHandlerAbs
{
public:
    virtual ~InactivityHandlerAbs() = default;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
};

class InactivityEnterCommand final : public CGUICommand
{
public:
    explicit InactivityEnterCommand(InactivityHandlerAbs* handler) : m_Handler(handler) {}
    void Do() override;

private:
    InactivityHandlerAbs* m_Handler;
};

class InactivityLeaveCommand final : public CGUICommand
{
public:
    explicit InactivityLeaveCommand(InactivityHandlerAbs* handler) : m_Handler(handler) {}
    void Do() override;

private:
    InactivityHandlerAbs* m_Handler;
};

// The touch manager shows its touch acknowledge overlay.
class TouchOverlayShowCommand final : public CGUICommand
{
public:
    explicit TouchOverlayShowCommand(Tiller::Touch::Manager* manager) : m_Manager(manager) {}
    void Do() override;

private:
    Tiller::Touch::Manager* m_Manager;
};

// Any thread; the handler and the manager outlive the kit's command queue.
void PostInactivityEnter(InactivityHandlerAbs* handler);
void PostInactivityLeave(InactivityHandlerAbs* handler);
void PostTouchOverlayShow(Tiller::Touch::Manager* manager);

} // namespace Controls
