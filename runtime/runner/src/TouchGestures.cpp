/*
 * Carries pinch gestures from window messages to the GUI object under the contact point.
 * TouchGestureHandler decodes a gesture message, queues the zoom step, activates a receiver and
 * posts a GestureMessage; when that message reaches HandleMessage(), Deliver() runs the installed
 * callback. Steps wait in the shared TouchGestureMessages until TakeZoom() fetches them, oldest
 * first. The handler's destructor drops that shared object along with its registrations, and the
 * next Instance() call starts with an empty one.
 */
#include "runner/TouchGestures.h"

#include <kit/GUICompositeObject.h>
#include <kit/GUIObject.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TouchGestureMessages> g_Instance;

// Climbs the parent chain from object, so an object also contains itself; a null on either side
// gives false.
bool Contains(CGUIObject* outer, CGUIObject* object)
{
    for (CGUIObject* o = object; o != nullptr; o = o->GetParent())
        if (o == outer)
            return true;
    return false;
}

// The GUI reads gestures only as fast as it runs; older steps of a long pinch are dropped.
constexpr size_t MaxPendingZooms = 64;

} // namespace

TouchGestureMessages& TouchGestureMessages::Instance()
{
    if (!g_Instance)
        g_Instance = std::make_unique<TouchGestureMessages>();
    return *g_Instance;
}

void TouchGestureMessages::DestroyInstance()
{
    g_Instance.reset();
}

void TouchGestureMessages::Register(TouchGestureReceiverAbs* receiver)
{
    m_Receivers.push_back(receiver);
}

void TouchGestureMessages::Unregister(TouchGestureReceiverAbs* receiver)
{
    const auto it = std::find(m_Receivers.begin(), m_Receivers.end(), receiver);
    if (it != m_Receivers.end())
        m_Receivers.erase(it);
    // Forgetting the active receiver here keeps a later SetActive(false) from calling GestureEnd()
    // on an object that has left.
    if (m_ActiveReceiver == receiver)
        m_ActiveReceiver = nullptr;
}

void TouchGestureMessages::SetHitTest(std::function<CGUIObject*(float, float)> hitTest)
{
    m_HitTest = std::move(hitTest);
}

void TouchGestureMessages::SetActive(bool active, const float* x, const float* y)
{
    // Further steps of a running pinch stop here, so the receiver chosen at the first step keeps
    // the gesture even when the point moves over another object.
    if (active == m_Active)
        return;
    if (active) {
        if (!x || !y)
            return;
        CGUIObject* object = m_HitTest ? m_HitTest(*x, *y) : nullptr;
        if (object) {
            // Registration order decides: the first receiver whose object contains the hit wins,
            // even if a later one is nested deeper.
            for (TouchGestureReceiverAbs* receiver : m_Receivers) {
                if (Contains(receiver->GetGestureObject(), object)) {
                    receiver->GestureBegin();
                    m_ActiveReceiver = receiver;
                    break;
                }
            }
        }
        // Set even when nothing was hit, so the search is not repeated until the gesture ends.
        m_Active = true;
        return;
    }
    if (m_ActiveReceiver) {
        TouchGestureReceiverAbs* receiver = m_ActiveReceiver;
        // Cleared before the call, so a receiver that unregisters itself or ends the gesture again
        // from GestureEnd() is not called twice.
        m_ActiveReceiver = nullptr;
        receiver->GestureEnd();
    }
    m_Active = false;
}

void TouchGestureMessages::PushZoom(const Gesture& gesture)
{
    m_Last = gesture;
    if (m_Pending.size() >= MaxPendingZooms)
        m_Pending.pop_front();
    m_Pending.push_back(gesture);
}

bool TouchGestureMessages::TakeZoom(Gesture& gesture)
{
    if (m_Pending.empty())
        return false;
    gesture = m_Pending.front();
    m_Pending.pop_front();
    return true;
}

void TouchGestureMessages::SetDelivery(const void* owner, std::function<void()> deliver)
{
    m_DeliveryOwner = owner;
    m_Delivery = std::move(deliver);
}

void TouchGestureMessages::ClearDelivery(const void* owner)
{
    // Only the owner that installed the callback can remove it; a late call from a previous owner
    // leaves its successor's delivery in place.
    if (m_DeliveryOwner != owner)
        return;
    m_DeliveryOwner = nullptr;
    m_Delivery = nullptr;
}

void TouchGestureMessages::Deliver()
{
    if (m_Delivery)
        m_Delivery();
}

TouchGestureHandler::TouchGestureHandler(Platform::MessageQueue& queue,
                                         Platform::WindowHandle window)
    : m_Queue(queue), m_Window(window)
{
    TouchGestureMessages::Instance().SetActive(false, nullptr, nullptr);
}

TouchGestureHandler::~TouchGestureHandler()
{
    TouchGestureMessages::DestroyInstance();
}

void TouchGestureHandler::OnZoom(int x, int y, uint32_t distance)
{
    TouchGestureMessages& messages = TouchGestureMessages::Instance();
    // The step is queued before activation, so it is already waiting when GestureBegin() runs.
    // Halving is integer division: a distance of 101 is stored as 50.
    messages.PushZoom({x, y, distance / 2, true});
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    messages.SetActive(true, &fx, &fy);
    m_Queue.Post(m_Window, TouchGestureMessages::GestureMessage);
}

void TouchGestureHandler::OnOtherGesture(int x, int y)
{
    TouchGestureMessages::Instance().SetActive(false, nullptr, nullptr);
    m_Queue.Post(m_Window, Platform::Msg::LButtonUp, 0x0001, Platform::MakePointParam(x, y));
    m_Queue.Post(m_Window, Platform::Msg::Paint);
}

bool TouchGestureHandler::HandleMessage(const Platform::Message& message)
{
    if (message.message == TouchGestureMessages::GestureMessage) {
        TouchGestureMessages::Instance().Deliver();
        return true;
    }
    if (message.message != Platform::Msg::Gesture)
        return false;
    // Both halves are read as signed 16-bit values, so points left of or above the origin stay
    // negative: 0xFFF6 becomes -10.
    const auto x = static_cast<int16_t>(message.lParam & 0xFFFF);
    const auto y = static_cast<int16_t>((message.lParam >> 16) & 0xFFFF);
    // The low byte selects the gesture and the bits above it carry the distance: 0x6403 is a zoom
    // with distance 100.
    if ((message.wParam & 0xFF) == 3)
        OnZoom(x, y, static_cast<uint32_t>(message.wParam >> 8));
    else
        OnOtherGesture(x, y);
    return true;
}
