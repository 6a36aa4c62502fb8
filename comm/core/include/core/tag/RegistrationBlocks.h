// Merges the leaf records of one registration into blocks of neighbouring addresses.
#pragma once

#include <core/tag/DirectTag.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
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

// One request of a list read: the block record and the registered records it serves.
template <class Record> struct ReadBlock
{
    Record block;
    std::vector<Record> members;
};

// Groups the registered records of one list read (blocks already, their value lists at absolute
// bit positions) into requests by the limits of the registration blocks: same device and memory
// area, at most 1024 bits of span and of gap; the cycle rate plays no part. A record alone stays
// itself; a group gets a new value list holding every member's proxies where they are, and the
// address and IO mode of its lowest member.
template <class Record> std::vector<ReadBlock<Record>> MergeForRead(std::vector<Record> records)
{
    using List = typename Record::Value::element_type;
    std::vector<ReadBlock<Record>> blocks;
    std::erase_if(records, [](const Record& record) { return !record.GetAddress(); });
    if (records.empty()) {
        return blocks;
    }
    const auto inAddressOrder = [](const Record& a, const Record& b) {
        const auto& x = *a.GetAddress();
        const auto& y = *b.GetAddress();
        if (x.GetRemoteIp3() != y.GetRemoteIp3()) {
            return x.GetRemoteIp3() < y.GetRemoteIp3();
        }
        if (x.GetUnitId() != y.GetUnitId()) {
            return x.GetUnitId() < y.GetUnitId();
        }
        if (x.GetMemoryType() != y.GetMemoryType()) {
            return x.GetMemoryType() < y.GetMemoryType();
        }
        return BitPosition(x) < BitPosition(y);
    };
    // Tags registered in address order usually come in that order: one pass tells.
    if (!std::is_sorted(records.begin(), records.end(), inAddressOrder)) {
        std::stable_sort(records.begin(), records.end(), inAddressOrder);
    }

    auto emit = [&](std::vector<Record>&& members) {
        if (members.size() == 1) {
            blocks.push_back({members.front(), std::move(members)});
            return;
        }
        auto list = std::make_shared<List>();
        for (const Record& member : members) {
            if (member.GetValue()) {
                list->Append(*member.GetValue(), 0);
            }
        }
        const Record& first = members.front();
        blocks.push_back(
            {Record(0, first.GetIOMode(), first.GetAddress(), list), std::move(members)});
    };

    // The records are this call's own copies: they move into their groups.
    int64_t start = BitPosition(*records.front().GetAddress());
    int64_t end = start + records.front().GetSize();
    std::vector<Record> group;
    group.push_back(std::move(records.front()));
    for (std::size_t i = 1; i < records.size(); ++i) {
        Record& record = records[i];
        const int64_t position = BitPosition(*record.GetAddress());
        const int64_t recordEnd = position + record.GetSize();
        // A position out of the area's range never shares a request.
        const bool sameArea = Distance(*group.front().GetAddress(), *record.GetAddress()) != Far &&
                              position != Far && start != Far;
        const int64_t gap = position - end;
        const int64_t span = std::max(end, recordEnd) - start;
        if (sameArea && gap <= MaxBlockBits && span <= MaxBlockBits) {
            group.push_back(std::move(record));
            end = std::max(end, recordEnd);
            continue;
        }
        emit(std::move(group));
        group.clear();
        group.push_back(std::move(record));
        start = position;
        end = recordEnd;
    }
    emit(std::move(group));
    return blocks;
}

} // namespace kc::Core::Blocks
