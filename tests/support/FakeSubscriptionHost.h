// The screen's side of control subscriptions, recorded; and a tag usage registry that only counts,
// installed while it lives.
#pragma once

#include <controls/SubscriptionHost.h>

#include <tags/Subscriptions.h>
#include <tags/TagUsageRegistry.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Halyard::Test {

class FakeSubscriptionHost final : public Controls::SubscriptionHostAbs
{
public:
    void AddSubscription(Tag::Value* value, Tag::UpdateObserver* observer) override
    {
        subscriptions.emplace_back(value, observer);
    }
    void RemoveSubscription(Tag::Value* value, Tag::UpdateObserver* observer) override
    {
        const auto it =
            std::find(subscriptions.begin(), subscriptions.end(), std::make_pair(value, observer));
        if (it != subscriptions.end())
            subscriptions.erase(it);
        else
            ++unknownRemovals;
    }
    size_t CountFor(const Tag::Value* value) const
    {
        return static_cast<size_t>(
            std::count_if(subscriptions.begin(), subscriptions.end(),
                          [value](const auto& s) { return s.first == value; }));
    }

    std::vector<std::pair<Tag::Value*, Tag::UpdateObserver*>> subscriptions;
    int unknownRemovals = 0;
};

class ScopedUsageCounting
{
public:
    ScopedUsageCounting()
    {
        Tag::TagUsageRegistry::Instance().SetImplementation(std::make_unique<Counter>());
    }
    ~ScopedUsageCounting()
    {
        Tag::TagUsageRegistry::Instance().SetImplementation(std::make_unique<Counter>());
    }
    ScopedUsageCounting(const ScopedUsageCounting&) = delete;
    ScopedUsageCounting& operator=(const ScopedUsageCounting&) = delete;

private:
    class Counter final : public Tag::SubscriptionsBase
    {
        void Commit() override {}
        void OnFirstUse(Tag::Value*) override {}
        void OnLastUse(Tag::Value*) override {}
    };
};

} // namespace Halyard::Test
