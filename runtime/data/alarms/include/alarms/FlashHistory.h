// The persistent alarm records as a ring of 8-byte entries over up to four non-volatile memory
// regions ("blocks"), and the do-nothing variant of processes without a history memory.
#pragma once

#include <alarms/Alarm.h>

#include <app/Hwapi.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class HalyardFlash;

namespace Alarm {

// The history's pending table: per alarm id the sequence number of its newest record while
// that record is not finished, else -1.
using PendingTable = std::vector<std::int32_t>;

class FlashHistoryAbs
{
public:
    virtual ~FlashHistoryAbs() = default;
    // Appends the ring's records, oldest first, to the container. False when the memory fails.
    virtual bool Load(AlarmContainer& container) = 0;
    // Stores a persistent record (nothing for others) before the history keeps it. The
    // container's records whose entries an erased block took along get -1, except each alarm's
    // newest pending record, which is written again and gets its new index. The rewrite list
    // stays empty: the container never has to be rebuilt.
    virtual bool Append(const Alarm& record, AlarmContainer& container, const PendingTable& pending,
                        std::int32_t& historyIndex, AlarmContainer& rewrite) = 0;
    virtual bool EraseAll() = 0;
    // Cancels the entries of the ids in the mask (bit id % 8 of byte id / 8; empty: all ids),
    // except the newest entry of each pending alarm.
    virtual void ClearHistory(const PendingTable& pending,
                              const std::vector<std::uint8_t>& mask) = 0;
    virtual void InvalidateEntry(std::int32_t index) = 0;
    virtual void ClearSystemHistory() = 0;
    virtual void SetDefinitionCount(std::uint32_t count) = 0;
    // The history gave its records new sequence numbers (a load or a rebuild).
    virtual void NoteRenumbered() {}
};

class FlashHistoryNull final : public FlashHistoryAbs
{
public:
    bool Load(AlarmContainer&) override { return true; }
    bool Append(const Alarm&, AlarmContainer&, const PendingTable&, std::int32_t& historyIndex,
                AlarmContainer& rewrite) override
    {
        historyIndex = -1;
        rewrite.Clear();
        return true;
    }
    bool EraseAll() override { return true; }
    void ClearHistory(const PendingTable&, const std::vector<std::uint8_t>&) override {}
    void InvalidateEntry(std::int32_t) override {}
    void ClearSystemHistory() override {}
    void SetDefinitionCount(std::uint32_t) override {}
};

struct FlashEntry
{
    std::uint16_t id = 0xFFFF;
    std::uint8_t kind = 0xFF;
    std::uint8_t state = 0xFF;
    std::uint32_t time = 0xFFFFFFFF; // the extra value in a continuation

    static constexpr std::uint8_t ContinuationKind = 0x80;
    bool IsErased() const { return id == 0xFFFF && kind != ContinuationKind; }
    bool IsContinuation() const { return kind == ContinuationKind; }
    void Serialise(std::uint8_t* bytes) const;
    static FlashEntry Parse(const std::uint8_t* bytes);
};

class FlashHistory final : public FlashHistoryAbs
{
public:
    static constexpr std::uint32_t FlashRegionSize = 0x10000;
    static constexpr std::uint32_t NvramRegionSize = 0x8000;

    struct Block
    {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };

    // Opens (or creates, unless told not to) the four regions; NoMemoryFound when neither
    // memory kind gives one. Alarm tags are found in the pool under first id + alarm id. Told
    // not to create, a flash block that is missing or unreadable is left out (read as erased,
    // see IsUnread) while any other flash block opens: for looking at a damaged ring.
    FlashHistory(std::shared_ptr<HalyardFlash> flash, Tag::ValueManager* values,
                 std::uint32_t firstAlarmTagId, bool createMissing = true);

    bool Load(AlarmContainer& container) override;
    bool Append(const Alarm& record, AlarmContainer& container, const PendingTable& pending,
                std::int32_t& historyIndex, AlarmContainer& rewrite) override;
    bool EraseAll() override;
    void ClearHistory(const PendingTable& pending, const std::vector<std::uint8_t>& mask) override;
    void InvalidateEntry(std::int32_t index) override;
    void ClearSystemHistory() override;
    void SetDefinitionCount(std::uint32_t count) override { m_DefinitionCount = count; }
    void NoteRenumbered() override { m_WrittenKnown = false; }

    const std::vector<Block>& GetBlocks() const { return m_Blocks; }
    bool IsUnread(std::size_t block) const { return block < m_Unread.size() && m_Unread[block]; }
    // The region id of a block (0 to 3).
    static Hwapi::Guid RegionId(std::size_t block);
    std::uint32_t GetWritePosition() const { return m_WritePosition; }
    std::uint8_t GetCurrentBlock() const { return m_CurrentBlock; }
    std::uint32_t GetOldestIndex() const { return m_OldestIndex; }
    std::uint32_t GetTotal() const { return m_Total; }
    // The block table, the write position and every entry of the ring in ring order with what
    // it reads as (for the alarmring tool). Finds the write position first.
    void Describe(std::ostream& out);

private:
    struct Snapshot;
    enum class ReadResult
    {
        Record,
        Skip,
        Stop,
    };

    void OpenMemory(bool createMissing);
    std::uint8_t BlockOf(std::uint32_t index) const;
    std::uint32_t Next(std::uint32_t index) const { return index + 1 >= m_Total ? 0 : index + 1; }
    std::uint32_t Previous(std::uint32_t index) const
    {
        return index == 0 ? m_Total - 1 : index - 1;
    }
    bool ReadSnapshot(Snapshot& snapshot);
    bool EraseBlock(std::uint8_t block);
    std::uint32_t FindWritePosition(const Snapshot& snapshot) const;
    void SetWritePosition(std::uint32_t position);
    // Writes entries at the write position of the current block (at most its room).
    bool WriteRaw(const FlashEntry* entries, std::uint32_t count);
    // Erases the block and makes it the current one: first the leading entries (a record's
    // continuation), then the moved pending records of the block (the superseded alarm's not).
    bool EnterBlock(std::uint8_t block, const FlashEntry* leading, std::uint32_t leadingCount,
                    AlarmContainer& container, const PendingTable& pending, int supersededId);
    // The container's records whose entries the block holds get -1: those of the block's
    // written list, found by their sequence numbers, or, when the lists are not known, every
    // record (the lists are then rebuilt). Gives, in container order, the positions of the
    // newest pending records that are not stored (the superseded alarm's not).
    void ForgetBlock(std::uint8_t block, AlarmContainer& container, const PendingTable& pending,
                     int supersededId, std::vector<std::size_t>& moving);
    bool IsWellFormed(const FlashEntry& entry) const;
    // Reports once per block the records whose time lies out of place between the records
    // written before and after it: a dip or a spike that the records around it do not share,
    // which no step of the clock explains (a step moves every later record). The format has no
    // checksum, so a damaged time cannot be told from a true one for certain: the records stay.
    void ReportOutOfPlaceTimes(const Snapshot& snapshot) const;
    ReadResult ReadAlarm(const Snapshot& snapshot, std::uint32_t& index, Alarm& record) const;
    template <typename Select> void CancelEntries(Select select);

    std::shared_ptr<HalyardFlash> m_Flash;
    Tag::ValueManager* m_Values;
    std::vector<Block> m_Blocks;
    std::vector<bool> m_Unread;
    std::uint8_t m_CurrentBlock = 0;
    std::uint32_t m_Total = 0;
    std::uint32_t m_OldestIndex = 0;
    std::uint32_t m_WritePosition = 0;
    bool m_CurrentReady = false;
    std::uint32_t m_DefinitionCount = 0;
    std::uint32_t m_FirstAlarmTagId;
    // Per block, the sequence numbers of the container's records written into it, so that a
    // block change touches the records of that block only, not the whole history. Known while
    // the records came through Append in increasing sequence and the history did not renumber.
    std::vector<std::vector<std::uint32_t>> m_Written;
    bool m_WrittenKnown = false;
    std::uint32_t m_LastSequence = 0;
};

} // namespace Alarm
