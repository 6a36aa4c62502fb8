// A gesture distributor that records its receivers and hands them gesture messages the way the
// runtime window's would: begin, one kit user event per message, end.
#pragma once

#include <controls/GestureReceiver.h>

#include <kit/GUIEvent.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Halyard::Test {

// Installs itself as the gesture distributor for as long as it lives and lists the receivers that
// register. Zoom and Flick build messages, and Send passes one straight to a receiver as a user
// event. Send does not look at the list, so registration is checked separately, with IsRegistered.
class FakeGestureDistributor final : public Controls::GestureDistributorAbs
{
public:
    FakeGestureDistributor() { Install(this); }
    // Installs null instead of an earlier distributor, so the lifetimes of two fakes should not
    // overlap.
    ~FakeGestureDistributor() override { Install(nullptr); }
    FakeGestureDistributor(const FakeGestureDistributor&) = delete;
    FakeGestureDistributor& operator=(const FakeGestureDistributor&) = delete;

    void Register(Controls::GestureReceiver* receiver) override { receivers.push_back(receiver); }
    // Removes one entry, so a receiver registered twice stays registered; an unknown one is
    // ignored.
    void Unregister(Controls::GestureReceiver* receiver) override
    {
        const auto found = std::find(receivers.begin(), receivers.end(), receiver);
        if (found != receivers.end())
            receivers.erase(found);
    }
    bool IsRegistered(const Controls::GestureReceiver* receiver) const
    {
        return std::find(receivers.begin(), receivers.end(), receiver) != receivers.end();
    }

    static bool Send(Controls::GestureReceiver& receiver, const Controls::GestureMessage& message)
    {
        // The event carries the message's address as an integer. A temporary message lives only
        // until Send returns, so a receiver must not keep the pointer.
        const CGUIUserEvent event(reinterpret_cast<intptr_t>(&message), 0);
        return receiver.HandleEvent(event);
    }
    static Controls::GestureMessage Zoom(int32_t x, int32_t y, uint32_t distance)
    {
        Controls::GestureMessage message;
        message.x = x;
        message.y = y;
        message.distance = distance;
        message.kind = Controls::GestureMessage::Zoom;
        return message;
    }
    static Controls::GestureMessage Flick(int32_t x, int32_t y, int32_t direction, int32_t speed)
    {
        Controls::GestureMessage message;
        message.x = x;
        message.y = y;
        message.direction = direction;
        message.speed = speed;
        message.kind = Controls::GestureMessage::Flick;
        return message;
    }

    std::vector<Controls::GestureReceiver*> receivers;
};

} // namespace Halyard::Test
