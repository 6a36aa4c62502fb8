// What keeps a control's tag subscriptions: the owning screen, or another container offering the
// same two operations.
#pragma once

namespace Tag {
class Value;
class UpdateObserver;
} // namespace Tag

namespace Controls {

class SubscriptionHostAbs
{
public:
    virtual ~SubscriptionHostAbs() = default;
    // The observer is told of every change of the value from now on.
    virtual void AddSubscription(Tag::Value* value, Tag::UpdateObserver* observer) = 0;
    virtual void RemoveSubscription(Tag::Value* value, Tag::UpdateObserver* observer) = 0;
};

} // namespace Controls
