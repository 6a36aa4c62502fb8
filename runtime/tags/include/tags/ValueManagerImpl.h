// The one implementation of the value pool: buckets of slots, adopted objects and a data index.
#pragma once

#include <tags/ValueManager.h>

#include <list>
#include <unordered_map>
#include <vector>

namespace Tag {

// Finds a slot through the bucket whose id range covers the tag id, and an id through a map keyed
// by the data object's address. Buckets own the values, so an index entry must go before its data
// object does.
class ValueManagerImpl final : public ValueManager
{
public:
    ValueManagerImpl();
    ~ValueManagerImpl() override;

    void AddBucket(std::uint32_t firstId, std::uint32_t count) override;
    void InsertBucket(int position, std::uint32_t firstId, std::uint32_t count) override;
    void SetValue(std::uint32_t id, Value::OwnedPtr value) override;
    void ClearBuckets() override;
    void Adopt(std::unique_ptr<void, void (*)(void*)> object) override;
    using ValueManager::Adopt;
    Value* FindByData(const DataModel::DataAbs* data) const override;
    Value* Find(std::uint32_t id) const override;
    std::pair<bool, std::uint32_t> GetTagId(const DataModel::DataAbs* data) const override;
    std::uint32_t GetBucketCount() const override;
    void AddReleaseCallback(std::function<void()> callback) override;

private:
    struct Bucket
    {
        std::uint32_t firstId;
        std::vector<Value::OwnedPtr> slots;

        // Testing firstId first keeps the unsigned subtraction from wrapping, and subtracting
        // avoids an overflowing end id. A bucket from 100 with 10 slots covers 100 to 109.
        bool Covers(std::uint32_t id) const { return firstId <= id && id - firstId < slots.size(); }
    };

    const Bucket* FindBucket(std::uint32_t id) const;
    void ForgetOwnedData(const Value::OwnedPtr& slot, std::uint32_t id);

    // Members left after the destructor body are destroyed in reverse order: callbacks, index,
    // adopted objects, then values.
    std::vector<Bucket> m_Buckets;
    std::list<std::unique_ptr<void, void (*)(void*)>> m_Adopted;
    std::unordered_map<const DataModel::DataAbs*, std::uint32_t> m_DataIndex;
    std::vector<std::function<void()>> m_ReleaseCallbacks;
};

} // namespace Tag
