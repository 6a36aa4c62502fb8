// The receiver through which a control gets the touch gestures (zoom and flick) that the runtime
// window distributes, and the plain kit object control that embeds one.
#pragma once

#include <controls/ObjectControl.h>

#include <cstddef>
#include <cstdint>

class CGUIEvent;

namespace Controls {

// The payload of the kit's user event (event 14) that carries a gesture.
struct GestureMessage
{
    enum Kind : int32_t
    {
        Zoom = 1,
        Flick = 2,
    };
    int32_t x = 0; // client coordinates
    int32_t y = 0;
    uint32_t distance = 0; // between the fingers of a zoom
    int32_t direction = 0; // of a flick: 1 up, 2 right, 3 down, 4 left
    int32_t speed = 0;     // of a flick
    int32_t reserved = 0;
    int32_t kind = 0;
};
static_assert(offsetof(GestureMessage, kind) == 24);

// What a receiver hands on; its owner implements it.
class GestureHandlerAbs
{
public:
    virtual ~GestureHandlerAbs() = default;
    virtual bool OnGestureZoom(float /*x*/, float /*y*/, float /*ratio*/, float /*dx*/,
                               float /*dy*/)
    {
        return false;
    }
    // The receiver's third operation: between the zoom steps of a gesture.
    virtual void OnGestureIdle() {}
    virtual bool OnGestureFlick(float /*x*/, float /*y*/, int32_t /*direction*/, float /*speed*/)
    {
        return false;
    }
};

class GestureReceiver;

// The process's gesture distributor (the runtime window's) registers receivers through this;
// without one installed a receiver simply never hears of a gesture.
class GestureDistributorAbs
{
public:
    virtual ~GestureDistributorAbs() = default;
    virtual void Register(GestureReceiver* receiver) = 0;
    virtual void Unregister(GestureReceiver* receiver) = 0;

    static GestureDistributorAbs* Get();
    static void Install(GestureDistributorAbs* distributor);
};

class GestureReceiver
{
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;

    explicit GestureReceiver(GestureHandlerAbs& handler) : m_Handler(handler) {}
    ~GestureReceiver();
    GestureReceiver(const GestureReceiver&) = delete;
    GestureReceiver& operator=(const GestureReceiver&) = delete;

    // Remembers the kit object and registers with the distributor.
    void SetOwner(CGUIObject* owner);
    CGUIObject* GetOwner() const { return m_Owner; }

    // True when the event was consumed.
    bool HandleEvent(const CGUIEvent& event);
    void BeginGesture();
    void EndGesture();
    bool IsZooming() const { return m_Zooming; }
    bool IsInGesture() const { return m_InGesture; }
    void Idle() { m_Handler.OnGestureIdle(); }
    bool Flick(float x, float y, int32_t direction, float speed)
    {
        return m_Handler.OnGestureFlick(x, y, direction, speed);
    }

private:
    bool HandleGesture(const GestureMessage& message);

    GestureHandlerAbs& m_Handler;
    CGUIObject* m_Owner = nullptr;
    bool m_Zooming = false;
    bool m_InGesture = false;
    bool m_Registered = false;
    uint32_t m_Distance = None;
    uint32_t m_X = None;
    uint32_t m_Y = None;
};

// A plain kit object control (the image control, the trend graph) that takes gestures.
class GestureObjectControl : public ObjectControl, public GestureHandlerAbs
{
public:
    GestureObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                         const CGUIRect& rect, bool interactive);
    ~GestureObjectControl() override;

    bool DoEvent(const CGUIEvent& event) override { return m_Receiver.HandleEvent(event); }
    GestureReceiver& GetGestureReceiver() { return m_Receiver; }

private:
    GestureReceiver m_Receiver;
};

} // namespace Controls
