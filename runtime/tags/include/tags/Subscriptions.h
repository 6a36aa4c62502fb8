// The usage registry's implementations: the counting base and the one over the own communications.
#pragma once

#include <tags/TagUsageRegistry.h>

#include <platform/CriticalSection.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace Tag {

namespace Rpc {
class Client;
}

// Counts users per value. The count's test and change and the first-use and last-use calls run
// under the one lock of the object, so two threads announcing one value stay exact.
class SubscriptionsBase : public TagUsageRegistry::Implementation
{
public:
    bool Add(Value* value) override;
    bool Remove(Value* value) override;
    void SetCommunicationCount(std::uint8_t count) override;
    std::uint8_t GetCommunicationCount() const override;

protected:
    // Called with the lock held.
    virtual void OnFirstUse(Value* value) = 0;
    virtual void OnLastUse(Value* value) = 0;

    mutable Platform::CriticalSection m_Lock;
    std::uint8_t m_CommunicationCount = 0;
};

// Where the collected lists go: one communication by its index.
class SubscriptionTargetAbs
{
public:
    using DataList = std::vector<DataModel::DataAbs*>;

    enum class Result
    {
        NoCommunication,
        Done,
        Failed,
    };

    virtual ~SubscriptionTargetAbs() = default;
    virtual Result Subscribe(std::size_t index, const DataList& subscribe,
                             const DataList& unsubscribe) = 0;
};

// Subscribes at the process's own PLC communications.
class SubscriptionsHalyard final : public SubscriptionsBase
{
public:
    using DataList = SubscriptionTargetAbs::DataList;

    // The communication manager's communications when no target is given.
    explicit SubscriptionsHalyard(std::shared_ptr<SubscriptionTargetAbs> target = nullptr);

    void Commit() override;
    void SetCommunicationCount(std::uint8_t count) override;

    // Copies of the lists collected since the last Commit, for the tests of the owners.
    std::vector<DataList> GetSubscribeLists() const;
    std::vector<DataList> GetUnsubscribeLists() const;

private:
    void OnFirstUse(Value* value) override;
    void OnLastUse(Value* value) override;
    static void AppendByMask(std::vector<DataList>& lists, Value* value);

    std::shared_ptr<SubscriptionTargetAbs> m_Target;
    std::vector<DataList> m_Subscribe;
    std::vector<DataList> m_Unsubscribe;
};

// A web-server process: only shared tags (SyncWrite) are subscribed, at the daemon, which owns
// the communications; the others are local to the process.
class SubscriptionsHWS final : public SubscriptionsBase
{
public:
    using DataList = SubscriptionTargetAbs::DataList;

    explicit SubscriptionsHWS(std::shared_ptr<Rpc::Client> client);

    // Unsubscribe first, then subscribe; the lists are emptied whatever the daemon answers.
    void Commit() override;

private:
    void OnFirstUse(Value* value) override;
    void OnLastUse(Value* value) override;

    std::shared_ptr<Rpc::Client> m_Client;
    DataList m_Subscribe;
    DataList m_Unsubscribe;
};

} // namespace Tag
