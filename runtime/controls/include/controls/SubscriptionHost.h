// What keeps a control's tag subscriptions: the owning screen, or another container offering the
// same two operations. It also answers the parts of project texts with embedded tag values.
#pragma once

#include <cstdint>
#include <memory>

namespace Tag {
class Value;
class UpdateObserver;
} // namespace Tag

namespace Controls {

class CompositeText;

class SubscriptionHostAbs
{
public:
    virtual ~SubscriptionHostAbs() = default;
    // The observer is told of every change of the value from now on.
    virtual void AddSubscription(Tag::Value* value, Tag::UpdateObserver* observer) = 0;
    virtual void RemoveSubscription(Tag::Value* value, Tag::UpdateObserver* observer) = 0;
    // The parts of a project text with embedded tag values; null when the id has none (a host
    // without project texts has none at all).
    virtual std::shared_ptr<CompositeText> GetTextParts(uint32_t /*textId*/) { return nullptr; }
};

} // namespace Controls
