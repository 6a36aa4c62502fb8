// The process-wide pool that holds every tag and internal value by its 32-bit tag id.
#pragma once

#include <tags/Value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace DataModel {
class DataAbs;
}

namespace Tag {

// Structural changes happen during start-up before other threads run; afterwards Find,
// FindByData and GetTagId are read from every thread and change nothing.
class ValueManager
{
public:
    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;

    // Created on first use; never null.
    static ValueManager* Instance();
    static std::shared_ptr<ValueManager> SharedInstance();
    // Drops the process-wide owner; the pool goes when no other owner is left.
    static void Release();

    virtual ~ValueManager() = default;
    virtual void AddBucket(std::uint32_t firstId, std::uint32_t count) = 0;
    // A position at or past the end appends.
    virtual void InsertBucket(int position, std::uint32_t firstId, std::uint32_t count) = 0;
    // Takes ownership. Throws std::logic_error ("Cannot find bucket for tagID=<id>") when no
    // bucket covers the id; the value is released then.
    virtual void SetValue(std::uint32_t id, Value::OwnedPtr value) = 0;
    virtual void ClearBuckets() = 0;
    // Deleted when the pool is destroyed, after the release callbacks and the data index.
    virtual void Adopt(std::unique_ptr<void, void (*)(void*)> object) = 0;
    virtual Value* FindByData(const DataModel::DataAbs* data) const = 0;
    virtual Value* Find(std::uint32_t id) const = 0;
    // (false, NoTag) for a data object that was never stored.
    virtual std::pair<bool, std::uint32_t> GetTagId(const DataModel::DataAbs* data) const = 0;
    virtual std::uint32_t GetBucketCount() const = 0;
    // Run in registration order when the pool is destroyed, before any value is deleted.
    virtual void AddReleaseCallback(std::function<void()> callback) = 0;

    // Adopts any object with a virtual destructor.
    template <typename T> void Adopt(std::unique_ptr<T> object)
    {
        Adopt(std::unique_ptr<void, void (*)(void*)>(object.release(),
                                                     [](void* p) { delete static_cast<T*>(p); }));
    }
};

} // namespace Tag
