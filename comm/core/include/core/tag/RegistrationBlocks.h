// Merges the leaf records of one registration into blocks of neighbouring addresses.
#pragma once

#include <core/tag/DirectTag.h>

#include <datamodel/BitSize.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kc::Core::Blocks {

// The address type offers GetWordIdx() and GetBitIdx() (16 bits each), IsBitArea() (coils and
// discrete inputs), and GetMemoryType(), GetUnitId(), GetRemoteIp3() compared for equality.

inline constexpr int32_t Far = std::numeric_limits<int32_t>::max();
inline constexpr int32_t MaxBlockBits = 1024;

inline int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Calls visit(i) for i from 0 on while it returns true, having asked by prefetch(i + ahead) for
// what a later visit reads: objects that lie apart in memory then have several of their cache
// misses under way at once. false when a visit ended the pass.
template <class Prefetch, class Visit>
bool VisitPrefetchingAhead(std::size_t count, std::size_t ahead, Prefetch prefetch, Visit visit)
{
    for (std::size_t i = 0; i < std::min(ahead, count); ++i) {
        prefetch(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            prefetch(i + ahead);
        }
        if (!visit(i)) {
            return false;
        }
    }
    return true;
}

template <class Address> int32_t BitPosition(const Address& address)
{
    const uint32_t word = address.GetWordIdx();
    const uint32_t bit = address.GetBitIdx();
    if (address.IsBitArea()) {
        const uint32_t position = word + bit;
        return position > 0xFFFF ? Far : static_cast<int32_t>(position);
    }
    return Saturate(int64_t{word} * 16 + bit);
}

// Far unless both lie in the same memory area of the same device.
template <class Address> int32_t Distance(const Address& a, const Address& b)
{
    if (a.GetUnitId() != b.GetUnitId() || a.GetRemoteIp3() != b.GetRemoteIp3() ||
        a.GetMemoryType() != b.GetMemoryType()) {
        return Far;
    }
    const int64_t aWord = a.GetWordIdx();
    const int64_t bWord = b.GetWordIdx();
    if (a.IsBitArea()) {
        return Saturate((bWord + b.GetBitIdx()) - (aWord + a.GetBitIdx()));
    }
    return Saturate((bWord - aWord) * 16 + b.GetBitIdx() - a.GetBitIdx());
}

// Replaces the leaves by blocks: same cycle rate, same area, at most 1024 bits of span and of
// gap. A block takes cycle rate, IO mode and address of its first leaf; its value list holds the
// leaves' proxies at absolute bit positions.
template <class Record> void MergeIntoBlocks(std::vector<Record>& leaves)
{
    using List = typename Record::Value::element_type;
    if (leaves.empty()) {
        return;
    }
    std::stable_sort(leaves.begin(), leaves.end(), [](const Record& a, const Record& b) {
        if (a.GetCycleRate() != b.GetCycleRate()) {
            return a.GetCycleRate() < b.GetCycleRate();
        }
        if (a.GetAddress()->GetWordIdx() != b.GetAddress()->GetWordIdx()) {
            return a.GetAddress()->GetWordIdx() < b.GetAddress()->GetWordIdx();
        }
        return a.GetAddress()->GetBitIdx() < b.GetAddress()->GetBitIdx();
    });

    std::vector<Record> blocks;
    const Record* first = nullptr;
    std::shared_ptr<List> list;
    int32_t span = 0;
    auto start = [&](const Record& leaf) {
        first = &leaf;
        list = std::make_shared<List>();
        if (leaf.GetValue()) {
            list->Append(*leaf.GetValue(), BitPosition(*leaf.GetAddress()));
        }
        span = leaf.GetSize();
    };
    auto emit = [&] {
        blocks.emplace_back(first->GetCycleRate(), first->GetIOMode(), first->GetAddress(), list);
    };

    start(leaves.front());
    for (std::size_t i = 1; i < leaves.size(); ++i) {
        const Record& previous = leaves[i - 1];
        const Record& leaf = leaves[i];
        const int32_t distance = previous.GetCycleRate() == leaf.GetCycleRate()
                                     ? Distance(*previous.GetAddress(), *leaf.GetAddress())
                                     : Far;
        const int32_t gap = Saturate(int64_t{distance} - previous.GetSize());
        const int32_t grow = Saturate(int64_t{leaf.GetSize()} + gap);
        if (grow > 0) {
            span = Saturate(int64_t{span} + grow);
        }
        if (span <= MaxBlockBits && gap <= MaxBlockBits) {
            if (leaf.GetValue()) {
                list->Append(*leaf.GetValue(), BitPosition(*leaf.GetAddress()));
            }
        } else {
            emit();
            start(leaf);
        }
    }
    emit();
    leaves = std::move(blocks);
}

// A record of a list read with where it lies: its device and memory area, its bit position.
template <class Record> struct Placed
{
    uint32_t area;
    int32_t position;
    int32_t size;
    const Record* record;

    explicit Placed(const Record* of)
        : area(AreaOf(*of->GetAddress())), position(BitPosition(*of->GetAddress())),
          size(of->GetSize()), record(of)
    {}

    template <class Address> static uint32_t AreaOf(const Address& address)
    {
        return uint32_t{address.GetRemoteIp3()} << 16 | uint32_t{address.GetUnitId()} << 8 |
               uint32_t{address.GetMemoryType()};
    }

    // The order of a list read: device, memory area, bit position; records at the same place
    // in the order of their identity, so that the order never depends on the list's.
    bool operator<(const Placed& other) const
    {
        if (area != other.area) {
            return area < other.area;
        }
        if (position != other.position) {
            return position < other.position;
        }
        return kc::Adapter::Direct::IdentityLess()(*record, *other.record);
    }
};

// One request of a list read: neighbouring records of one device and memory area, in read order.
// Its bounds and proxy count are those of one list holding every member's proxies where they are.
// A client that assigns an answer member by member reads the block as it is; one that reads
// single records takes AsRecord(). Lives for one visit of ForEachReadBlock.
template <class Record> class ReadBlock
{
public:
    using List = typename Record::Value::element_type;

    // Reads the members' value lists.
    explicit ReadBlock(std::span<const Record* const> members) : m_Members(members)
    {
        int64_t end = std::numeric_limits<int64_t>::min();
        VisitPrefetchingAhead(
            members.size(), 8,
            [&members](std::size_t i) { __builtin_prefetch(members[i]->GetValue().get()); },
            [&](std::size_t i) {
                const auto& value = members[i]->GetValue();
                if (value && !value->Empty()) {
                    m_Count += value->Count();
                    m_Offset = std::min(m_Offset, value->GetOffset());
                    end = std::max(end, value->GetEnd());
                }
                return true;
            });
        if (m_Count > 0) {
            m_Size = Saturate(end - m_Offset);
        }
    }
    ReadBlock(const ReadBlock&) = delete;
    ReadBlock& operator=(const ReadBlock&) = delete;

    std::span<const Record* const> Members() const { return m_Members; }
    const Record& Lowest() const { return *m_Members.front(); }
    // The lowest offset of the members' proxies (List::NoOffset without any), the bit span from
    // there to their highest end, and their number.
    DataModel::BitSize GetOffset() const { return m_Offset; }
    DataModel::BitSize GetSize() const { return m_Size; }
    std::size_t ValueCount() const { return m_Count; }

    // A record alone is itself; a group's record is made on the first call: its value list holds
    // every member's proxies where they are, with the address and IO mode of its lowest member.
    const Record& AsRecord() const
    {
        if (m_Members.size() == 1) {
            return Lowest();
        }
        if (!m_Merged) {
            m_Merged.emplace(0, Lowest().GetIOMode(), Lowest().GetAddress(), MergedList());
        }
        return *m_Merged;
    }

private:
    std::shared_ptr<List> MergedList() const
    {
        auto list = std::make_shared<List>();
        list->Reserve(m_Count);
        for (const Record* member : m_Members) {
            if (member->GetValue()) {
                list->Append(*member->GetValue(), 0);
            }
        }
        return list;
    }

    std::span<const Record* const> m_Members;
    DataModel::BitSize m_Offset = List::NoOffset;
    DataModel::BitSize m_Size = 0;
    std::size_t m_Count = 0;
    mutable std::optional<Record> m_Merged;
};

// Groups the registered records of one list read (blocks already, their value lists at absolute
// bit positions, each record once) into requests by the limits of the registration blocks: same
// device and memory area, at most 1024 bits of span and of gap; the cycle rate plays no part.
// The records are the caller's (the registry's own): the list holds pointers to them, is put in
// read order in place, and loses the records without an address.
//
// visit(const ReadBlock<Record>& block) is called per request in read order and returns false to
// end the read (false is returned then).
template <class Record, class Visit>
bool ForEachReadBlock(std::vector<const Record*>& records, Visit visit)
{
    std::erase_if(records, [](const Record* record) { return !record->GetAddress(); });
    if (records.empty()) {
        return true;
    }
    // Each address is read once here; the ordering and grouping below work on the copies.
    // The addresses lie apart in memory: those some records ahead are asked for.
    std::vector<Placed<Record>> placed;
    placed.reserve(records.size());
    VisitPrefetchingAhead(
        records.size(), 16,
        [&records](std::size_t i) { __builtin_prefetch(records[i]->GetAddress().get()); },
        [&](std::size_t i) {
            placed.emplace_back(records[i]);
            return true;
        });
    // Tags registered in address order usually come in that order: one pass tells.
    if (!std::is_sorted(placed.begin(), placed.end())) {
        std::sort(placed.begin(), placed.end());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            records[i] = placed[i].record;
        }
    }

    auto emit = [&](std::size_t first, std::size_t count) {
        const ReadBlock<Record> block(
            std::span<const Record* const>(records.data() + first, count));
        return visit(block);
    };

    std::size_t first = 0;
    int64_t start = placed.front().position;
    int64_t end = start + placed.front().size;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const int64_t position = placed[i].position;
        const int64_t recordEnd = position + placed[i].size;
        // A position out of the area's range never shares a request.
        const bool sameArea =
            placed[i].area == placed[first].area && position != Far && start != Far;
        const int64_t gap = position - end;
        const int64_t span = std::max(end, recordEnd) - start;
        if (sameArea && gap <= MaxBlockBits && span <= MaxBlockBits) {
            end = std::max(end, recordEnd);
            continue;
        }
        if (!emit(first, i - first)) {
            return false;
        }
        first = i;
        start = position;
        end = recordEnd;
    }
    return emit(first, records.size() - first);
}

} // namespace kc::Core::Blocks
