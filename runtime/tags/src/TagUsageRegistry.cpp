/*
 * Tracks which tag values are in use and turns changes of use into subscribe and unsubscribe
 * lists, one pair per communication. The registry forwards to one replaceable implementation. In
 * the subscribing one, Add and Remove only adjust the value's usage count and fill the lists;
 * nothing reaches the target until Commit. The communication count has to be set before values are
 * added, because a mask bit without a list is skipped.
 */
#include <tags/PlcAccess.h>
#include <tags/Subscriptions.h>
#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>

#include <services/SystemMessages.h>

#include <manager/CommunicationProxy.h>

#include <mutex>

namespace Tag {

namespace {

// Stands in whenever no real implementation is set, so m_Implementation is never null. It accepts
// every value, null included, and keeps the communication count so that SetImplementation can pass
// it on.
class NoSubscriptions final : public TagUsageRegistry::Implementation
{
public:
    bool Add(Value*) override { return true; }
    bool Remove(Value*) override { return true; }
    void Commit() override {}
    void SetCommunicationCount(std::uint8_t count) override { m_Count = count; }
    std::uint8_t GetCommunicationCount() const override { return m_Count; }

private:
    std::uint8_t m_Count = 0;
};

class ManagerTarget final : public SubscriptionTargetAbs
{
public:
    Result Subscribe(std::size_t index, const DataList& subscribe,
                     const DataList& unsubscribe) override
    {
        // By the creation's record: after a failed creation the manager's numbers no longer
        // match the communication indices of the masks.
        const kc::CommunicationProxy proxy =
            PlcAccess::Instance().GetCommunication(static_cast<std::uint8_t>(index));
        // This result is kept apart from Failed because Commit posts an error only for Failed.
        if (!proxy)
            return Result::NoCommunication;
        return proxy.Subscribe(subscribe, unsubscribe, kc::Core::Completion()) ? Result::Done
                                                                               : Result::Failed;
    }
};

} // namespace

TagUsageRegistry::TagUsageRegistry() : m_Implementation(std::make_unique<NoSubscriptions>()) {}

TagUsageRegistry& TagUsageRegistry::Instance()
{
    static TagUsageRegistry registry;
    return registry;
}

void TagUsageRegistry::SetImplementation(std::unique_ptr<Implementation> implementation)
{
    if (!implementation)
        implementation = std::make_unique<NoSubscriptions>();
    // The count is read first because the assignment below destroys the old implementation.
    const std::uint8_t count = m_Implementation->GetCommunicationCount();
    m_Implementation = std::move(implementation);
    m_Implementation->SetCommunicationCount(count);
}

bool SubscriptionsBase::Add(Value* value)
{
    if (value == nullptr)
        return false;
    std::lock_guard guard(m_Lock);
    // The test comes before the increment, so only the step from 0 to 1 reports a first use. Three
    // Adds followed by three Removes give one OnFirstUse and one OnLastUse.
    if (value->UsageCount() == 0)
        OnFirstUse(value);
    ++value->UsageCount();
    return true;
}

bool SubscriptionsBase::Remove(Value* value)
{
    if (value == nullptr)
        return false;
    std::lock_guard guard(m_Lock);
    // A Remove without a matching Add is refused, which keeps the count from going below zero.
    if (value->UsageCount() == 0)
        return false;
    if (--value->UsageCount() == 0)
        OnLastUse(value);
    return true;
}

void SubscriptionsBase::SetCommunicationCount(std::uint8_t count)
{
    std::lock_guard guard(m_Lock);
    m_CommunicationCount = count;
}

std::uint8_t SubscriptionsBase::GetCommunicationCount() const
{
    std::lock_guard guard(m_Lock);
    return m_CommunicationCount;
}

SubscriptionsHalyard::SubscriptionsHalyard(std::shared_ptr<SubscriptionTargetAbs> target)
    : m_Target(target ? std::move(target) : std::make_shared<ManagerTarget>())
{}

void SubscriptionsHalyard::SetCommunicationCount(std::uint8_t count)
{
    std::lock_guard guard(m_Lock);
    // Both vectors must have as many lists as m_CommunicationCount, since Commit indexes them up
    // to it. Shrinking drops the entries still waiting for the removed communications.
    m_Subscribe.resize(count);
    m_Unsubscribe.resize(count);
    m_CommunicationCount = count;
}

void SubscriptionsHalyard::AppendByMask(std::vector<DataList>& lists, Value* value)
{
    // Bit i selects list i: with mask 5 and three lists, the data goes into lists 0 and 2. The
    // mask has eight bits, so lists from index 8 on get nothing.
    const std::uint8_t mask = value->GetCommunicationMask();
    for (std::size_t i = 0; i < lists.size() && i < 8; ++i) {
        if ((mask >> i) & 1u)
            lists[i].push_back(value->GetData());
    }
}

void SubscriptionsHalyard::OnFirstUse(Value* value)
{
    AppendByMask(m_Subscribe, value);
}

void SubscriptionsHalyard::OnLastUse(Value* value)
{
    AppendByMask(m_Unsubscribe, value);
}

void SubscriptionsHalyard::Commit()
{
    // The lock is held across the target calls, so an Add from another thread waits and lands in
    // the next commit. The lists are emptied whatever the results were.
    std::lock_guard guard(m_Lock);
    for (std::size_t i = 0; i < m_CommunicationCount; ++i) {
        if (m_Target->Subscribe(i, m_Subscribe[i], m_Unsubscribe[i]) ==
            SubscriptionTargetAbs::Result::Failed)
            ::SystemMessage::PostError("Internal Error when trying to update subscriptions");
    }
    for (DataList& list : m_Subscribe)
        list.clear();
    for (DataList& list : m_Unsubscribe)
        list.clear();
}

std::vector<SubscriptionsHalyard::DataList> SubscriptionsHalyard::GetSubscribeLists() const
{
    std::lock_guard guard(m_Lock);
    return m_Subscribe;
}

std::vector<SubscriptionsHalyard::DataList> SubscriptionsHalyard::GetUnsubscribeLists() const
{
    std::lock_guard guard(m_Lock);
    return m_Unsubscribe;
}

} // namespace Tag
