/*
 * Adapts registered gesture receivers to the runner's touch gesture queue through Entry objects,
 * and turns queued zooms into user events for the active receiver. The constructor installs the
 * object as the current distributor and gives the queue a callback that drains its zooms. A
 * lifetime token taken from the queue tells whether it still exists, so later access goes through
 * Messages().
 */
#include <controls/TouchGestureDistributor.h>

#include <runner/TouchGestures.h>

#include <kit/GUIEvent.h>

#include <cstdint>

namespace Controls {

// One receiver as the gesture queue sees it.
class TouchGestureDistributor::Entry final : public TouchGestureReceiverAbs
{
public:
    explicit Entry(GestureReceiver& receiver) : m_Receiver(receiver) {}
    CGUIObject* GetGestureObject() override { return m_Receiver.GetOwner(); }
    void GestureBegin() override { m_Receiver.BeginGesture(); }
    void GestureEnd() override { m_Receiver.EndGesture(); }
    GestureReceiver& Receiver() const { return m_Receiver; }

private:
    GestureReceiver& m_Receiver;
};

TouchGestureDistributor::TouchGestureDistributor(TouchGestureMessages& messages)
    : m_Messages(messages), m_MessagesLifetime(messages.GetLifetime())
{
    Install(this);
    m_Messages.SetDelivery(this, [this] { DeliverPendingZooms(); });
}

TouchGestureDistributor::~TouchGestureDistributor()
{
    // The queue was handed raw Entry pointers, so they are withdrawn before the map frees them. If
    // the queue went first, there is nothing to withdraw.
    if (TouchGestureMessages* messages = Messages()) {
        for (auto& [receiver, entry] : m_Entries)
            messages->Unregister(entry.get());
        messages->ClearDelivery(this);
    }
    // A distributor installed after this one stays in place.
    if (Get() == this)
        Install(nullptr);
}

TouchGestureMessages* TouchGestureDistributor::Messages() const
{
    return m_MessagesLifetime.expired() ? nullptr : &m_Messages;
}

void TouchGestureDistributor::Register(GestureReceiver* receiver)
{
    // A second registration would give the queue an Entry that the map then refuses to keep.
    if (receiver == nullptr || m_Entries.count(receiver) != 0)
        return;
    TouchGestureMessages* messages = Messages();
    if (messages == nullptr)
        return;
    auto entry = std::make_unique<Entry>(*receiver);
    messages->Register(entry.get());
    m_Entries.emplace(receiver, std::move(entry));
}

void TouchGestureDistributor::Unregister(GestureReceiver* receiver)
{
    const auto found = m_Entries.find(receiver);
    if (found == m_Entries.end())
        return;
    if (TouchGestureMessages* messages = Messages())
        messages->Unregister(found->second.get());
    m_Entries.erase(found);
}

std::size_t TouchGestureDistributor::DeliverPendingZooms()
{
    std::size_t delivered = 0;
    TouchGestureMessages* messages = Messages();
    if (messages == nullptr)
        return delivered;
    TouchGestureMessages::Gesture gesture;
    while (messages->TakeZoom(gesture)) {
        // Null for no active receiver or one that is not an Entry. The zoom is already taken, so
        // it is dropped, not retried.
        auto* active = dynamic_cast<Entry*>(messages->GetActiveReceiver());
        if (active == nullptr || !gesture.dataValid)
            continue;
        GestureMessage message;
        message.kind = GestureMessage::Zoom;
        message.x = gesture.x;
        message.y = gesture.y;
        // Half the finger distance becomes the full one: 40 is sent as 80.
        message.distance = gesture.halfDistance * 2;
        // The event carries the address of a local, so it is valid only during HandleEvent.
        const CGUIUserEvent event(reinterpret_cast<intptr_t>(&message), 0);
        active->Receiver().HandleEvent(event);
        ++delivered;
    }
    return delivered;
}

} // namespace Controls
