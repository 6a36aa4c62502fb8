/*
 * Turns two-finger zoom and flick messages into handler calls for one owner object. The receiver
 * registers itself with the installed distributor when it gets an owner and unregisters on
 * destruction. Between BeginGesture and EndGesture user events are read as gesture messages; after
 * the first real zoom step other pointer events are swallowed until the gesture ends.
 */
#include <controls/GestureReceiver.h>

#include <kit/GUI.h>
#include <kit/GUIEvent.h>

namespace Controls {

namespace {

GestureDistributorAbs* g_Distributor = nullptr;

} // namespace

GestureDistributorAbs* GestureDistributorAbs::Get()
{
    return g_Distributor;
}

void GestureDistributorAbs::Install(GestureDistributorAbs* distributor)
{
    g_Distributor = distributor;
}

GestureReceiver::~GestureReceiver()
{
    if (m_Registered && g_Distributor != nullptr)
        g_Distributor->Unregister(this);
}

void GestureReceiver::SetOwner(CGUIObject* owner)
{
    m_Owner = owner;
    // Registers once only; later calls just change the owner. Without a distributor the flag stays
    // false, so the next call tries again.
    if (!m_Registered && g_Distributor != nullptr) {
        g_Distributor->Register(this);
        m_Registered = true;
    }
}

bool GestureReceiver::HandleGesture(const GestureMessage& message)
{
    switch (message.kind) {
    case GestureMessage::Zoom: {
        const auto x = static_cast<uint32_t>(message.x);
        const auto y = static_cast<uint32_t>(message.y);
        // The first message of a gesture has no predecessor, so it only stores distance and
        // position. From the second on, the ratio is old distance over new: from 100 to 200 gives
        // 0.5.
        if (m_Distance != None && message.distance != 0) {
            const float ratio =
                message.distance == m_Distance
                    ? 1.0f
                    : static_cast<float>(m_Distance) / static_cast<float>(message.distance);
            // Both positions are unsigned, so they become float before subtracting; a move to the
            // left then gives a negative dx.
            const float dx = static_cast<float>(x) - static_cast<float>(m_X);
            const float dy = static_cast<float>(y) - static_cast<float>(m_Y);
            m_Handler.OnGestureZoom(static_cast<float>(x), static_cast<float>(y), ratio, dx, dy);
            m_Zooming = true;
        }
        // A distance of 0 cannot divide the next one; it starts the gesture over.
        m_Distance = message.distance == 0 ? None : message.distance;
        m_X = x;
        m_Y = y;
        return true;
    }
    case GestureMessage::Flick:
        Flick(static_cast<float>(message.x), static_cast<float>(message.y), message.direction,
              static_cast<float>(message.speed));
        return true;
    default:
        return false;
    }
}

bool GestureReceiver::HandleEvent(const CGUIEvent& event)
{
    // The event's value is taken as a pointer to a GestureMessage, which holds only for user
    // events sent during a gesture, hence the m_InGesture test.
    if (event.GetType() == ET_USER && m_InGesture) {
        const auto& user = static_cast<const CGUIUserEvent&>(event);
        const auto* message = reinterpret_cast<const GestureMessage*>(user.GetValue());
        return message != nullptr && HandleGesture(*message);
    }
    // While fingers zoom, the pointer events they cause must not act as presses; moves and the
    // release still go through so that the kit's press ends.
    return m_Zooming && event.GetType() != ET_MOUSEMOVE_ARMED && event.GetType() != ET_LBUTTONUP;
}

void GestureReceiver::BeginGesture()
{
    m_InGesture = true;
    if (m_Owner == nullptr)
        return;
    // The owner is focusable only while a gesture lasts: it is made so before it is given the
    // focus, and EndGesture takes it back.
    m_Owner->SetFocusable(true);
    if (CGUI* root = CGUI::Instance())
        root->SetFocus(m_Owner);
}

void GestureReceiver::EndGesture()
{
    m_Distance = None;
    m_X = None;
    m_Y = None;
    m_Zooming = false;
    m_InGesture = false;
    if (m_Owner != nullptr)
        m_Owner->SetFocusable(false);
}

GestureObjectControl::GestureObjectControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                           const CGUIRect& rect, bool interactive)
    : ObjectControl(parent, host, rect, interactive, false, false), m_Receiver(*this)
{
    SetFocusable(false);
    SetPassThrough(false);
    m_Receiver.SetOwner(this);
}

GestureObjectControl::~GestureObjectControl() = default;

} // namespace Controls
