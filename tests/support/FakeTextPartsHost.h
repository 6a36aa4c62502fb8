// A subscription host that also answers the parts of project texts with embedded tag values. The
// subscriptions go on to a recording host; the order of adds and removals is kept as well.
#pragma once

#include "support/FakeSubscriptionHost.h"

#include <controls/CompositeText.h>
#include <controls/SubscriptionHost.h>

#include <tags/Value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Halyard::Test {

class FakeTextPartsHost final : public Controls::SubscriptionHostAbs
{
public:
    explicit FakeTextPartsHost(FakeSubscriptionHost& subscriptions) : m_Subscriptions(subscriptions)
    {}

    void AddSubscription(Tag::Value* value, Tag::UpdateObserver* observer) override
    {
        events.push_back(Event{true, value});
        m_Subscriptions.AddSubscription(value, observer);
    }
    void RemoveSubscription(Tag::Value* value, Tag::UpdateObserver* observer) override
    {
        events.push_back(Event{false, value});
        m_Subscriptions.RemoveSubscription(value, observer);
    }
    std::shared_ptr<Controls::CompositeText> GetTextParts(uint32_t textId) override
    {
        const auto it = texts.find(textId);
        return it != texts.end() ? it->second : nullptr;
    }

    struct Event
    {
        bool added;
        Tag::Value* value;
        bool operator==(const Event&) const = default;
    };

    std::map<uint32_t, std::shared_ptr<Controls::CompositeText>> texts;
    std::vector<Event> events;

private:
    FakeSubscriptionHost& m_Subscriptions;
};

} // namespace Halyard::Test
