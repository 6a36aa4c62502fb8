// Two-finger gestures: the distributor that hands zoom gestures to the screen controls under them,
// and the handler that turns the window system's gestures into it.
#pragma once

#include <platform/MessageQueue.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CGUIObject;

// A zoomable screen control.
class TouchGestureReceiverAbs
{
public:
    virtual ~TouchGestureReceiverAbs() = default;
    virtual CGUIObject* GetGestureObject() = 0;
    virtual void GestureBegin() = 0;
    virtual void GestureEnd() = 0;
};

// One per process, GUI thread only. The data of a zoom gesture stays in this process: the window
// message that announces it carries nothing but a number, and the GUI side takes the data from
// here.
class TouchGestureMessages
{
public:
    // Posted to the runtime window for every zoom step; the main loop turns it into kit event 14.
    static constexpr uint32_t GestureMessage = Platform::Msg::App + 11;

    struct Gesture
    {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t halfDistance = 0;
        bool dataValid = false;
    };

    static TouchGestureMessages& Instance();
    static void DestroyInstance();

    void Register(TouchGestureReceiverAbs* receiver);
    void Unregister(TouchGestureReceiverAbs* receiver);
    // The kit object at a client point (the runner GUI's hit test).
    void SetHitTest(std::function<CGUIObject*(float x, float y)> hitTest);

    // Begins the gesture at the receiver whose object is at (x, y) or contains it; ends it at the
    // active receiver. A begin without coordinates changes nothing.
    void SetActive(bool active, const float* x, const float* y);
    bool IsActive() const { return m_Active; }
    TouchGestureReceiverAbs* GetActiveReceiver() const { return m_ActiveReceiver; }

    // The handler's side: a zoom step to hand to the GUI.
    void PushZoom(const Gesture& gesture);
    // The GUI's side, for the announced message: false when nothing waits.
    bool TakeZoom(Gesture& gesture);
    const Gesture& GetLast() const { return m_Last; }

    // Who hands the queued zoom steps on when their message comes round (the controls'
    // distributor); one at a time, cleared only by its owner.
    void SetDelivery(const void* owner, std::function<void()> deliver);
    void ClearDelivery(const void* owner);
    // Hands the queued steps on; without a delivery they stay queued.
    void Deliver();

    // Expires with this object: those that keep a reference to it check this before they use it.
    std::weak_ptr<const void> GetLifetime() const { return m_Lifetime; }

private:
    std::vector<TouchGestureReceiverAbs*> m_Receivers;
    TouchGestureReceiverAbs* m_ActiveReceiver = nullptr;
    bool m_Active = false;
    std::function<CGUIObject*(float, float)> m_HitTest;
    std::deque<Gesture> m_Pending;
    Gesture m_Last;
    const void* m_DeliveryOwner = nullptr;
    std::function<void()> m_Delivery;
    std::shared_ptr<const void> m_Lifetime = std::make_shared<char>(0);
};

// Feeds the distributor from the window system's multi-finger gestures (client coordinates).
class TouchGestureHandler
{
public:
    TouchGestureHandler(Platform::MessageQueue& queue, Platform::WindowHandle window);
    ~TouchGestureHandler();
    TouchGestureHandler(const TouchGestureHandler&) = delete;
    TouchGestureHandler& operator=(const TouchGestureHandler&) = delete;

    // Two fingers apart by `distance`, centred at (x, y): a zoom step.
    void OnZoom(int x, int y, uint32_t distance);
    // Any other gesture ends a zoom and releases the press at its point.
    void OnOtherGesture(int x, int y);
    // The window system's gesture message (Msg::Gesture) and the zoom step's own message, which
    // hands the queued steps on; false for any other message.
    bool HandleMessage(const Platform::Message& message);

private:
    Platform::MessageQueue& m_Queue;
    Platform::WindowHandle m_Window;
};
