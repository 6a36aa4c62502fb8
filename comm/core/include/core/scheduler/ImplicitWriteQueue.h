// The implicit-write sub-queue: at most one pending collection of writes and a processing flag.
#pragma once

#include <core/scheduler/Message.h>
#include <core/value/WriteCommand.h>

#include <manager/CoreTypes.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kc::Scheduler::MultiQueue {

// The writes collected since the last collection was handed out, one per data object, in order
// of arrival. Process belongs to the scheduler's own collection type.
class ImplicitWriteMsgCollectionAbs : public Message::Abs
{
public:
    using WritePtr = std::shared_ptr<kc::Core::WriteCommand>;

    int GetQueueIndex() const final { return 3; }

    // A write whose data object is already collected is dropped: the collection sends the value
    // the object holds when it is processed.
    void Add(const WritePtr& write)
    {
        if (!write) {
            return;
        }
        auto* data = write->GetData();
        if (std::find(m_DataList.begin(), m_DataList.end(), data) != m_DataList.end()) {
            return;
        }
        m_Writes.push_back(write);
        m_DataList.push_back(data);
    }
    void Merge(const ImplicitWriteMsgCollectionAbs& other)
    {
        for (const auto& write : other.m_Writes) {
            Add(write);
        }
    }
    void Remove(DataModel::DataAbs* data)
    {
        for (std::size_t i = 0; i < m_DataList.size(); ++i) {
            if (m_DataList[i] == data) {
                m_DataList.erase(m_DataList.begin() + static_cast<std::ptrdiff_t>(i));
                m_Writes.erase(m_Writes.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void Remove(const kc::Core::DataList& list)
    {
        for (auto* data : list) {
            Remove(data);
        }
    }
    const std::vector<WritePtr>& GetWrites() const { return m_Writes; }
    const kc::Core::DataList& GetDataList() const { return m_DataList; }
    // Set by a Process whose write failed and went back into the queue: the runner lets a
    // cyclic turn run before the retry, which is available at once.
    bool HasPushedRetry() const { return m_PushedRetry; }

protected:
    void SetPushedRetry() { m_PushedRetry = true; }

private:
    std::vector<WritePtr> m_Writes;
    kc::Core::DataList m_DataList;
    bool m_PushedRetry = false;
};

// Not locked: always used under the message queue's lock.
class ImplicitWriteQueue
{
public:
    using CollectionPtr = std::shared_ptr<ImplicitWriteMsgCollectionAbs>;

    // A pending collection is handed out only while processing is on.
    bool IsAvailable() const { return m_Processing && m_Pending != nullptr; }
    const CollectionPtr& Pending() const { return m_Pending; }
    void SetPending(CollectionPtr collection) { m_Pending = std::move(collection); }
    CollectionPtr TakePending() { return std::move(m_Pending); }
    bool IsProcessing() const { return m_Processing; }
    void SetProcessing(bool on) { m_Processing = on; }

private:
    CollectionPtr m_Pending;
    bool m_Processing = true;
};

} // namespace kc::Scheduler::MultiQueue
