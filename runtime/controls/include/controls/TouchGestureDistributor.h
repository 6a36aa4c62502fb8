// The controls' gesture receivers on the runtime window's gesture queue: each receiver becomes a
// receiver of the process's touch gesture messages, which begin and end a gesture at the one whose
// object lies under its start point; the queued zoom steps go to that receiver as gesture
// messages, which it hands on when the queue's message comes round. Installed as the process's
// gesture distributor while it lives; the queue may go first. GUI thread only.
#pragma once

#include <controls/GestureReceiver.h>

#include <map>
#include <memory>

class TouchGestureMessages;

namespace Controls {

class TouchGestureDistributor final : public GestureDistributorAbs
{
public:
    explicit TouchGestureDistributor(TouchGestureMessages& messages);
    // Withdraws every receiver from the queue and, unless another has been installed since,
    // itself as the distributor.
    ~TouchGestureDistributor() override;
    TouchGestureDistributor(const TouchGestureDistributor&) = delete;
    TouchGestureDistributor& operator=(const TouchGestureDistributor&) = delete;

    void Register(GestureReceiver* receiver) override;
    void Unregister(GestureReceiver* receiver) override;

    // Hands the queued zoom steps to the receiver of the running gesture, as kit user events;
    // without one they are dropped. The number of steps handed on.
    std::size_t DeliverPendingZooms();

private:
    class Entry;

    // The queue, or null once it has gone.
    TouchGestureMessages* Messages() const;

    TouchGestureMessages& m_Messages;
    std::weak_ptr<const void> m_MessagesLifetime;
    std::map<GestureReceiver*, std::unique_ptr<Entry>> m_Entries;
};

} // namespace Controls
