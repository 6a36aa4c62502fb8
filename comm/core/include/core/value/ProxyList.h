// The value proxies of one tag by bit offset, with the tag's lowest offset and bit span.
#pragma once

#include <core/value/Proxy.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace kc::Core::Value {

template <class StoragePolicy> class ProxyList
{
public:
    using ProxyType = Proxy<StoragePolicy>;
    using ProxyPtr = std::shared_ptr<ProxyType>;
    using Entry = std::pair<DataModel::BitSize, ProxyPtr>;

    static constexpr DataModel::BitSize NoOffset = std::numeric_limits<DataModel::BitSize>::max();

    // Empty: lowest offset NoOffset, span 0.
    ProxyList() = default;
    // One proxy for the object at offset 0, lowest offset fixed at 0 from the start.
    explicit ProxyList(typename ProxyType::Storage data) : m_LowestOffset(0)
    {
        Add(0, ProxyType::Create(data));
    }

    // The span is the highest end minus the lowest offset, whatever the order of the adds.
    void Add(DataModel::BitSize offset, ProxyPtr proxy)
    {
        const int64_t end = int64_t{offset} + (proxy ? proxy->GetStorageSize() : 0);
        m_Entries.emplace_back(offset, std::move(proxy));
        m_LowestOffset = std::min(m_LowestOffset, offset);
        m_HighestEnd = std::max(m_HighestEnd, end);
        m_Span = Saturate(m_HighestEnd - m_LowestOffset);
    }

    // Adds the other list's entries in its order at base + their offsets.
    void Append(const ProxyList& other, DataModel::BitSize base)
    {
        if (base == 0 && !other.m_Entries.empty()) {
            // The other list's offsets stand as they are: its bounds are this list's news.
            m_Entries.insert(m_Entries.end(), other.m_Entries.begin(), other.m_Entries.end());
            m_LowestOffset = std::min(m_LowestOffset, other.m_LowestOffset);
            m_HighestEnd = std::max(m_HighestEnd, other.m_HighestEnd);
            m_Span = Saturate(m_HighestEnd - m_LowestOffset);
            return;
        }
        for (const auto& [offset, proxy] : other.m_Entries) {
            Add(Saturate(int64_t{base} + offset), proxy);
        }
    }

    void Reserve(std::size_t count) { m_Entries.reserve(count); }

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    std::size_t Count() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    DataModel::BitSize GetOffset() const { return m_LowestOffset; }
    DataModel::BitSize GetSize() const { return m_Span; }
    // The highest end of an entry, before the span is cut to the size's range.
    int64_t GetEnd() const { return m_HighestEnd; }
    std::vector<uint8_t>& Buffer() { return m_Buffer; }

private:
    static DataModel::BitSize Saturate(int64_t value)
    {
        return static_cast<DataModel::BitSize>(
            std::clamp<int64_t>(value, std::numeric_limits<DataModel::BitSize>::min(),
                                std::numeric_limits<DataModel::BitSize>::max()));
    }

    std::vector<Entry> m_Entries;
    DataModel::BitSize m_LowestOffset = NoOffset;
    int64_t m_HighestEnd = std::numeric_limits<int64_t>::min();
    DataModel::BitSize m_Span = 0;
    std::vector<uint8_t> m_Buffer;
};

using DefaultProxyList = ProxyList<DefaultStorage>;

} // namespace kc::Core::Value
