/*
 * Keeps one pool of values that are found by numeric id or by their data object. The values lie in
 * buckets, each covering consecutive ids from firstId, and m_DataIndex leads from a data pointer
 * back to an id. A bucket must exist before SetValue is called for its ids, otherwise it throws.
 * Slots and index have to change together, since the index holds plain pointers that do not keep a
 * value alive.
 */
#include <tags/ValueManagerImpl.h>

#include <stdexcept>
#include <string>

namespace Tag {

namespace {

class CannotFindBucket : public std::logic_error
{
public:
    explicit CannotFindBucket(std::uint32_t id)
        : std::logic_error("Cannot find bucket for tagID=" + std::to_string(id))
    {}
};

class CannotSetValueToBucket : public std::logic_error
{
public:
    explicit CannotSetValueToBucket(std::uint32_t id)
        : std::logic_error("Cannot set value to bucket for tagID=" + std::to_string(id))
    {}
};

void DeletePool(ValueManager* pool)
{
    delete pool;
}

std::shared_ptr<ValueManager>& Holder()
{
    static std::shared_ptr<ValueManager> holder;
    return holder;
}

} // namespace

std::shared_ptr<ValueManager> ValueManager::SharedInstance()
{
    std::shared_ptr<ValueManager>& holder = Holder();
    if (!holder)
        holder = std::shared_ptr<ValueManager>(new ValueManagerImpl(), &DeletePool);
    return holder;
}

ValueManager* ValueManager::Instance()
{
    // The plain pointer keeps nothing alive: it dangles once Release has run and no shared pointer
    // to the pool is left.
    return SharedInstance().get();
}

// Drops the holder's share only, so the pool lives on while others hold one. The next
// SharedInstance call creates a new, empty pool.
void ValueManager::Release()
{
    Holder().reset();
}

ValueManagerImpl::ValueManagerImpl() : m_DataIndex(11)
{
    m_DataIndex.max_load_factor(1.0f);
}

ValueManagerImpl::~ValueManagerImpl()
{
    // The callbacks run first, while buckets and index are still filled and can be searched.
    for (auto& callback : m_ReleaseCallbacks)
        callback();
    m_ReleaseCallbacks.clear();
    m_DataIndex.clear();
    while (!m_Adopted.empty())
        m_Adopted.pop_front();
    ClearBuckets();
}

void ValueManagerImpl::AddBucket(std::uint32_t firstId, std::uint32_t count)
{
    InsertBucket(static_cast<int>(m_Buckets.size()), firstId, count);
}

void ValueManagerImpl::InsertBucket(int position, std::uint32_t firstId, std::uint32_t count)
{
    Bucket bucket{firstId, std::vector<Value::OwnedPtr>(count)};
    // A negative position means the front, and one past the end means the end.
    const std::size_t at =
        position < 0 ? 0 : std::min(static_cast<std::size_t>(position), m_Buckets.size());
    m_Buckets.insert(m_Buckets.begin() + static_cast<std::ptrdiff_t>(at), std::move(bucket));
}

const ValueManagerImpl::Bucket* ValueManagerImpl::FindBucket(std::uint32_t id) const
{
    // The first match wins, so where ranges overlap the bucket order decides.
    for (const Bucket& bucket : m_Buckets) {
        if (bucket.Covers(id))
            return &bucket;
    }
    return nullptr;
}

void ValueManagerImpl::SetValue(std::uint32_t id, Value::OwnedPtr value)
{
    // Read before the move below, which leaves value empty.
    const DataModel::DataAbs* data = value ? value->GetData() : nullptr;
    Bucket* bucket = const_cast<Bucket*>(FindBucket(id));
    if (bucket == nullptr)
        throw CannotFindBucket(id);
    const std::uint32_t index = id - bucket->firstId;
    if (index >= bucket->slots.size())
        throw CannotSetValueToBucket(id);
    // Must precede Assign, which replaces the old value whose data pointer is needed for the
    // lookup.
    ForgetOwnedData(bucket->slots[index], id);
    bucket->slots[index].Assign(std::move(value));
    // emplace does not overwrite, so data that is already indexed keeps its earlier id.
    if (data != nullptr)
        m_DataIndex.emplace(data, id);
}

// A value the pool deletes takes its index entry along: a later value allocated at the same
// address would otherwise be reported under the deleted value's id.
void ValueManagerImpl::ForgetOwnedData(const Value::OwnedPtr& slot, std::uint32_t id)
{
    if (!slot.IsOwned())
        return;
    const auto it = m_DataIndex.find(slot->GetData());
    // The id is compared too, because the same data may be indexed under another id, whose entry
    // has to stay.
    if (it != m_DataIndex.end() && it->second == id)
        m_DataIndex.erase(it);
}

void ValueManagerImpl::ClearBuckets()
{
    for (const Bucket& bucket : m_Buckets) {
        for (std::size_t i = 0; i < bucket.slots.size(); ++i)
            ForgetOwnedData(bucket.slots[i], bucket.firstId + static_cast<std::uint32_t>(i));
    }
    m_Buckets.clear();
}

void ValueManagerImpl::Adopt(std::unique_ptr<void, void (*)(void*)> object)
{
    m_Adopted.push_back(std::move(object));
}

// Searches the slots and not the index, so the time grows with the number of slots.
Value* ValueManagerImpl::FindByData(const DataModel::DataAbs* data) const
{
    for (const Bucket& bucket : m_Buckets) {
        for (const Value::OwnedPtr& slot : bucket.slots) {
            if (slot && slot->GetData() == data)
                return slot.Get();
        }
    }
    return nullptr;
}

Value* ValueManagerImpl::Find(std::uint32_t id) const
{
    const Bucket* bucket = FindBucket(id);
    return bucket == nullptr ? nullptr : bucket->slots[id - bucket->firstId].Get();
}

std::pair<bool, std::uint32_t> ValueManagerImpl::GetTagId(const DataModel::DataAbs* data) const
{
    const auto it = m_DataIndex.find(data);
    if (it == m_DataIndex.end())
        return {false, NoTag};
    return {true, it->second};
}

std::uint32_t ValueManagerImpl::GetBucketCount() const
{
    return static_cast<std::uint32_t>(m_Buckets.size());
}

void ValueManagerImpl::AddReleaseCallback(std::function<void()> callback)
{
    m_ReleaseCallbacks.push_back(std::move(callback));
}

} // namespace Tag
