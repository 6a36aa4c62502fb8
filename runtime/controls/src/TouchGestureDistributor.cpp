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
    : m_Messages(messages)
{
    Install(this);
}

TouchGestureDistributor::~TouchGestureDistributor()
{
    for (auto& [receiver, entry] : m_Entries)
        m_Messages.Unregister(entry.get());
    if (Get() == this)
        Install(nullptr);
}

void TouchGestureDistributor::Register(GestureReceiver* receiver)
{
    if (receiver == nullptr || m_Entries.count(receiver) != 0)
        return;
    auto entry = std::make_unique<Entry>(*receiver);
    m_Messages.Register(entry.get());
    m_Entries.emplace(receiver, std::move(entry));
}

void TouchGestureDistributor::Unregister(GestureReceiver* receiver)
{
    const auto found = m_Entries.find(receiver);
    if (found == m_Entries.end())
        return;
    m_Messages.Unregister(found->second.get());
    m_Entries.erase(found);
}

std::size_t TouchGestureDistributor::DeliverPendingZooms()
{
    std::size_t delivered = 0;
    TouchGestureMessages::Gesture gesture;
    while (m_Messages.TakeZoom(gesture)) {
        auto* active = dynamic_cast<Entry*>(m_Messages.GetActiveReceiver());
        if (active == nullptr || !gesture.dataValid)
            continue;
        GestureMessage message;
        message.kind = GestureMessage::Zoom;
        message.x = gesture.x;
        message.y = gesture.y;
        message.distance = gesture.halfDistance * 2;
        const CGUIUserEvent event(reinterpret_cast<intptr_t>(&message), 0);
        active->Receiver().HandleEvent(event);
        ++delivered;
    }
    return delivered;
}

} // namespace Controls
