// Binds one data object to its place in a tag and knows its storage size.
#pragma once

#include <core/value/StorageSize.h>

#include <cstdint>
#include <memory>

namespace kc::Core::Value {

// Does not own the data object, which must outlive the registration. Read-only once made.
template <class StoragePolicy> class Proxy
{
public:
    using Storage = typename StoragePolicy::Storage;

    // Throws the storage policy's runtime errors for strings it cannot lay out.
    // A hold count above zero keeps received data from the data object.
    // The count lies beside the proxy: a read that copies the handle already brings in the line
    // the assigning then reads.
    static std::shared_ptr<Proxy> Create(Storage data, uint32_t holdCount = 0)
    {
        return std::make_shared<Proxy>(Made{}, data, StoragePolicy::Size(data), holdCount);
    }

    Storage GetData() const { return m_Data; }
    DataModel::BitSize GetStorageSize() const { return m_StorageSize; }
    uint32_t GetAssignerField() const { return m_AssignerField; }

private:
    // Only Create can name it.
    struct Made
    {
        explicit Made() = default;
    };

public:
    Proxy(Made, Storage data, DataModel::BitSize size, uint32_t holdCount)
        : m_Data(data), m_StorageSize(size), m_AssignerField(holdCount)
    {}

private:
    Storage m_Data;
    DataModel::BitSize m_StorageSize;
    uint32_t m_AssignerField = 0;
};

} // namespace kc::Core::Value
