/*
 * Stores persistent alarm records as one or two 8-byte entries in a ring of memory blocks and
 * reads them back into a container. Load takes a snapshot of the blocks, finds where writing
 * stopped and rebuilds the records from the oldest entry on; Append writes at that position and,
 * when a block is full, erases the next one and carries pending records over. Entry indexes run
 * across all blocks, and write position, current block and oldest index have to change together.
 * Load or EraseAll comes before the first Append, as the constructor merely puts the position at
 * 0.
 */
#include <alarms/AlarmExceptions.h>
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>

#include <services/SystemMessages.h>
#include <tags/AlarmValue.h>
#include <tags/ValueManager.h>

#include <logger/Logger.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

namespace Alarm {

namespace {

const char* const ReadFailed = "Failed to read from the history memory.";
const char* const WriteFailed = "Failed to write to the history memory.";
const char* const EraseFailed = "Failed to erase the history memory.";
const std::u16string RegionName = u"Halyard_History";
// Two bytes of id, one of kind, one of state and four of time, as FlashEntry::Serialise lays them
// out.
constexpr std::uint32_t EntrySize = 8;

// The region ids in the GUID's memory layout (first three groups little-endian).
Hwapi::Guid BlockId(std::size_t block)
{
    static const char* const ids[] = {
        "d0fb6718-a84f-d711-8b9e-00485412653f",
        "d1fb6718-a84f-d711-8b9e-00485412653f",
        "d2fb6718-a84f-d711-8b9e-00485412653f",
        "49a54e70-48b1-344a-8bad-43194a705c6c",
    };
    Hwapi::Guid guid;
    // The block number indexes the table directly, so it has to be 0 to 3.
    Hwapi::Guid::Parse(ids[block], guid);
    return guid;
}

void PostFailure(const char* text)
{
    SystemMessage::PostError(text, SystemMessage::Action::Abort);
}

// Container position of the record with this sequence number (they increase along it), or of
// the next one.
std::size_t PositionOf(const AlarmContainer& container, std::uint32_t sequence)
{
    // With sequences 3, 5, 8 a search for 5 gives position 1, for 6 gives 2, and for 9 gives 3,
    // the count. Callers therefore check both the position and the number found there.
    const auto at = std::lower_bound(
        container.begin(), container.end(), sequence,
        [](const Alarm& record, std::uint32_t value) { return record.GetSequence() < value; });
    return static_cast<std::size_t>(at - container.begin());
}

// The same, searched from a position at or before it: a block's records lie close together.
std::size_t PositionFrom(const AlarmContainer& container, std::uint32_t sequence, std::size_t from)
{
    const std::size_t count = container.GetCount();
    if (from >= count || container[from].GetSequence() > sequence) {
        return PositionOf(container, sequence);
    }
    // Doubling steps narrow the range before the binary search. With sequences 10, 11, 12 and so
    // on, from 0 and looking for 15: from moves to 1 and then 3, position 7 holds 17 and stops it,
    // and the search over positions 3 to 7 finds 5.
    std::size_t step = 1;
    while (from + step < count && container[from + step].GetSequence() < sequence) {
        from += step;
        step *= 2;
    }
    const auto at = std::lower_bound(
        container.begin() + static_cast<std::ptrdiff_t>(from),
        container.begin() + static_cast<std::ptrdiff_t>(std::min(count, from + step + 1)), sequence,
        [](const Alarm& record, std::uint32_t value) { return record.GetSequence() < value; });
    return static_cast<std::size_t>(at - container.begin());
}

bool IsAllErased(const std::uint8_t* bytes)
{
    return std::all_of(bytes, bytes + EntrySize, [](std::uint8_t b) { return b == 0xFF; });
}

} // namespace

Hwapi::Guid FlashHistory::RegionId(std::size_t block)
{
    return BlockId(block);
}

void FlashEntry::Serialise(std::uint8_t* bytes) const
{
    // The state lies alone in byte 3, which lets InvalidateEntry cancel a stored record by writing
    // that one byte. The id goes low byte first: 0x0102 becomes 02 01.
    bytes[0] = static_cast<std::uint8_t>(id);
    bytes[1] = static_cast<std::uint8_t>(id >> 8);
    bytes[2] = kind;
    bytes[3] = state;
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<std::uint8_t>(time >> (8 * i));
    }
}

FlashEntry FlashEntry::Parse(const std::uint8_t* bytes)
{
    FlashEntry entry;
    entry.id = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    entry.kind = bytes[2];
    entry.state = bytes[3];
    entry.time = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) |
                 (static_cast<std::uint32_t>(bytes[7]) << 24);
    return entry;
}

// Every block's bytes, read once.
struct FlashHistory::Snapshot
{
    // A copy taken at one moment: entries written or cancelled afterwards do not show here.
    std::vector<std::vector<std::uint8_t>> blocks;
    const FlashHistory* ring = nullptr;

    const std::uint8_t* Bytes(std::uint32_t index) const
    {
        // The index counts across the ring while the bytes lie per block: index 1030 in a block
        // that starts at 1024 is at byte 48.
        const std::uint8_t block = ring->BlockOf(index);
        return blocks[block].data() + (index - ring->m_Blocks[block].first) * EntrySize;
    }
    FlashEntry Entry(std::uint32_t index) const { return FlashEntry::Parse(Bytes(index)); }
};

FlashHistory::FlashHistory(std::shared_ptr<HalyardFlash> flash, Tag::ValueManager* values,
                           std::uint32_t firstAlarmTagId, bool createMissing)
    : m_Flash(std::move(flash)), m_Values(values), m_FirstAlarmTagId(firstAlarmTagId)
{
    OpenMemory(createMissing);
    // Sized after OpenMemory, which may have cut the ring from four blocks to two.
    m_Written.resize(m_Blocks.size());
    SetWritePosition(0);
}

void FlashHistory::OpenMemory(bool createMissing)
{
    m_Flash->SetRegionCount(4);
    m_Blocks.resize(4);
    m_Total = 0;
    // A region of another size than the ring's own is no block: it could not be read at once
    // nor hold a whole record.
    auto usable = [this](std::uint8_t index) {
        std::uint32_t size = 0;
        if (m_Flash->GetSize(index, &size) == Hwapi::Success && size >= 2 * EntrySize &&
            size <= FlashRegionSize) {
            return true;
        }
        m_Flash->Close(index);
        return false;
    };
    m_Unread.assign(m_Blocks.size(), false);
    // Looking without creating (the alarmring tool): a flash block that is missing or cannot
    // be read is shown as left out, so that the sound blocks can still be read.
    if (!createMissing) {
        bool any = false;
        for (std::uint8_t i = 0; i < m_Blocks.size(); ++i) {
            m_Unread[i] =
                !(m_Flash->Open(BlockId(i), Hwapi::MemoryKind::Flash, i) == Hwapi::Success &&
                  usable(i));
            any = any || !m_Unread[i];
        }
        if (any) {
            for (std::uint8_t i = 0; i < m_Blocks.size(); ++i) {
                // A block left out is numbered as if it had the full region size, so that the
                // blocks behind it keep their place in the ring.
                std::uint32_t size = FlashRegionSize;
                if (!m_Unread[i]) {
                    m_Flash->GetSize(i, &size);
                }
                m_Blocks[i] = {m_Total, m_Total + size / EntrySize - 1};
                m_Total += size / EntrySize;
            }
            return;
        }
        // No flash block could be opened: the loop below tries them again and then falls back to
        // NVRAM, in this case without creating anything.
        m_Unread.assign(m_Blocks.size(), false);
    }
    for (std::uint8_t i = 0; i < m_Blocks.size(); ++i) {
        const Hwapi::Guid id = BlockId(i);
        bool opened = m_Flash->Open(id, Hwapi::MemoryKind::Flash, i) == Hwapi::Success && usable(i);
        if (!opened && createMissing) {
            auto create = [&] {
                return m_Flash->Create(id, Hwapi::MemoryKind::Flash, FlashRegionSize, RegionName,
                                       i);
            };
            const std::uint32_t created = create();
            opened = created == Hwapi::Success && usable(i);
            // A block that is there but unreadable (cut short, another size): left in place it
            // would move the whole ring to the small fallback memory and hide the records of
            // the sound blocks. It is set aside and starts anew.
            if (!opened && (created == Hwapi::Failure || created == Hwapi::Incompatible) &&
                m_Flash->SetAside(id, Hwapi::MemoryKind::Flash) == Hwapi::Success) {
                SystemMessage::PostError("The history memory block " + std::to_string(i) +
                                         " was damaged; it was set aside and starts empty.");
                opened = create() == Hwapi::Success && usable(i);
            }
        }
        if (!opened) {
            // Existing NVRAM is opened first and new NVRAM is made only when creating is allowed.
            // A block for which both fail ends the constructor with NoMemoryFound.
            opened = m_Flash->Open(id, Hwapi::MemoryKind::Nvram, i) == Hwapi::Success && usable(i);
            opened = opened || (createMissing &&
                                m_Flash->Create(id, Hwapi::MemoryKind::Nvram, NvramRegionSize,
                                                RegionName, i) == Hwapi::Success &&
                                usable(i));
            if (!opened) {
                throw NoMemoryFound();
            }
            // Once NVRAM is needed the ring has two blocks. When block 2 or 3 was the one that
            // failed, blocks 0 and 1 already stand, and the loop ends before it would index a
            // block that is gone.
            if (m_Blocks.size() > 2) {
                m_Blocks.resize(2);
            }
            if (i >= 2) {
                break;
            }
        }
        std::uint32_t size = 0;
        m_Flash->GetSize(i, &size);
        // Ranges are inclusive and join up: a first block of 8192 bytes takes entries 0 to 1023
        // and the next starts at 1024. Bytes beyond the last whole entry are not used.
        m_Blocks[i] = {m_Total, m_Total + size / EntrySize - 1};
        m_Total += size / EntrySize;
    }
}

std::uint8_t FlashHistory::BlockOf(std::uint32_t index) const
{
    for (std::uint8_t i = 0; i < m_Blocks.size(); ++i) {
        if (index >= m_Blocks[i].first && index <= m_Blocks[i].last) {
            return i;
        }
    }
    // An index outside the ring also answers block 0, so a caller that needs the range checked
    // does it beforehand, as InvalidateEntry does.
    return 0;
}

void FlashHistory::SetWritePosition(std::uint32_t position)
{
    // One past the last entry wraps to 0. The block after the current one is the next to be
    // erased, so reading starts there: with four blocks and writing in block 3, the oldest index
    // is the start of block 0.
    m_WritePosition = position < m_Total ? position : 0;
    m_CurrentBlock = BlockOf(m_WritePosition);
    m_OldestIndex = m_Blocks[(m_CurrentBlock + 1) % m_Blocks.size()].first;
}

bool FlashHistory::ReadSnapshot(Snapshot& snapshot)
{
    snapshot.ring = this;
    snapshot.blocks.resize(m_Blocks.size());
    for (std::uint8_t i = 0; i < m_Blocks.size(); ++i) {
        const std::uint32_t bytes = (m_Blocks[i].last - m_Blocks[i].first + 1) * EntrySize;
        snapshot.blocks[i].resize(bytes);
        if (m_Unread[i]) {
            // Filled as erased, so that the search for the write position takes the block as
            // unused.
            std::fill(snapshot.blocks[i].begin(), snapshot.blocks[i].end(), 0xFF);
            continue;
        }
        if (m_Flash->Read(i, 0, snapshot.blocks[i].data(), bytes) != Hwapi::Success) {
            PostFailure(ReadFailed);
            return false;
        }
    }
    return true;
}

std::uint32_t FlashHistory::FindWritePosition(const Snapshot& snapshot) const
{
    struct End
    {
        bool used = false;
        bool full = false;
        bool hasTime = false;
        std::uint32_t lastUsed = 0;
        std::uint32_t newest = 0;
    };
    std::vector<End> ends(m_Blocks.size());
    for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
        End& end = ends[b];
        // Entries are written from a block's start on, so the used ones are a prefix.
        for (std::uint32_t n = m_Blocks[b].first; n <= m_Blocks[b].last; ++n) {
            const FlashEntry entry = snapshot.Entry(n);
            if (entry.IsErased()) {
                break;
            }
            end.used = true;
            end.lastUsed = n;
            // A continuation keeps an extra value in its time field, which must not count as a
            // time. A cancelled record does count: its time is still there, so clearing the
            // history does not move the write position.
            if (!entry.IsContinuation() && entry.time != 0xFFFFFFFF) {
                end.hasTime = true;
                end.newest = std::max(end.newest, entry.time);
            }
        }
        end.full = end.used && end.lastUsed == m_Blocks[b].last;
    }
    int best = -1;
    for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
        if (!ends[b].hasTime) {
            continue;
        }
        // Equal times: the earlier block, unless this one is where writing went on after the
        // best one filled up (many records share one second).
        const bool follows = best >= 0 && static_cast<int>(b) == best + 1 && ends[best].full;
        // Example: block 0 is full with 500 as its newest time, and block 1 also has 500. Block 1
        // wins, as writing went on there; were block 0 not full, it would stay the best.
        if (best < 0 || ends[b].newest > ends[best].newest ||
            (ends[b].newest == ends[best].newest && follows)) {
            best = static_cast<int>(b);
        }
    }
    if (best < 0) {
        return 0;
    }
    // This may be the next block's first entry or one past the ring's end; SetWritePosition brings
    // the latter back to 0.
    std::uint32_t position = ends[best].lastUsed + 1;
    // A full newest block whose successor holds nothing but a continuation: the record at the
    // block's end took its continuation along, and writing goes on behind it.
    const std::size_t next = (best + 1) % m_Blocks.size();
    // Example: a record at 1023 ends block 0 and its continuation lies at 1024, so writing goes on
    // at 1025.
    if (ends[best].full && ends[next].used && !ends[next].hasTime) {
        position = ends[next].lastUsed + 1;
    }
    return position;
}

bool FlashHistory::IsWellFormed(const FlashEntry& entry) const
{
    // State 0 is what InvalidateEntry leaves, so cancelled records fail here, and so do
    // continuations with their state 0xFF. Came and gone exclude each other, as do the two
    // confirmations and the two system kinds.
    if (entry.state == 0 || (entry.kind & 0xC0) != 0 || entry.state > 63 ||
        ((entry.state & State::Gone) && (entry.state & State::Came)) ||
        ((entry.state & State::ConfirmedGone) && (entry.state & State::ConfirmedActive)) ||
        ((entry.kind & Kind::SystemError) && (entry.kind & Kind::SystemMessage))) {
        return false;
    }
    if (entry.kind & Kind::System) {
        // The id of a system record stands for a message text, so an id at or beyond their count
        // is refused.
        return (entry.kind & 0x03) == 0 && entry.id < SystemMessage::GetTextCount();
    }
    return true;
}

FlashHistory::ReadResult FlashHistory::ReadAlarm(const Snapshot& snapshot, std::uint32_t& index,
                                                 Alarm& record) const
{
    const FlashEntry entry = snapshot.Entry(index);
    if (!IsWellFormed(entry)) {
        // The index stays on the refused entry. If a continuation follows, the caller's next step
        // meets it as an entry of its own, and its state gets it refused as well.
        return ReadResult::Skip;
    }
    bool known = true;
    if (entry.kind & Kind::System) {
        record = Alarm(entry.id, entry.time, entry.kind, entry.state);
    } else {
        Tag::Value* value = m_Values ? m_Values->Find(m_FirstAlarmTagId + entry.id) : nullptr;
        auto* tag = dynamic_cast<Tag::AlarmValue*>(value);
        if (tag) {
            record = Alarm(*tag, entry.time, entry.kind, entry.state);
        } else {
            KC_LOG(kc::Logger::Log::Debug, "alarm")
                << "Corrupt flash entry: tag id " << (m_FirstAlarmTagId + entry.id) << " not found";
        }
        known = tag != nullptr;
    }
    // The next entry is this record's continuation only when it is one; a kill between the
    // two writes leaves the record without its extra value, never takes the next record.
    const std::uint32_t next = Next(index);
    // The entry at the write position may remain from an earlier round and does not belong to this
    // record. Moving the index onto the continuation lets the caller's next step pass both
    // entries, also when the tag was not found.
    if (next != m_WritePosition && snapshot.Entry(next).IsContinuation()) {
        record.SetExtraValue(snapshot.Entry(next).time);
        index = next;
    }
    return known && record.IsValid() ? ReadResult::Record : ReadResult::Skip;
}

void FlashHistory::ReportOutOfPlaceTimes(const Snapshot& snapshot) const
{
    // Five minutes: records written moments apart, and a clock adjusted by a little, stay.
    constexpr std::int64_t Slack = 300;
    std::vector<std::pair<std::uint32_t, std::int64_t>> timed;
    std::uint32_t n = m_OldestIndex;
    for (std::uint32_t steps = 0; n != m_WritePosition && steps < m_Total; ++steps, n = Next(n)) {
        const FlashEntry entry = snapshot.Entry(n);
        if (!entry.IsErased() && !entry.IsContinuation() && IsWellFormed(entry)) {
            timed.emplace_back(n, entry.time);
        }
    }
    std::vector<std::uint32_t> outOfPlace(m_Blocks.size(), 0);
    // The first and last records lack a neighbour on one side and are not judged. Adding 1 to k,
    // rather than subtracting from the size, keeps an empty list from wrapping.
    for (std::size_t k = 1; k + 1 < timed.size(); ++k) {
        const std::int64_t before = timed[k - 1].second;
        const std::int64_t time = timed[k].second;
        const std::int64_t after = timed[k + 1].second;
        // The record after goes on from the one before: this one alone left their line.
        const bool lineGoesOn = after + Slack >= before;
        // With times 1000, 5000, 1010 the middle one is a spike and is counted. With 5000, 1000,
        // 1010 the clock was put back and stayed there: the line does not go on, and nothing is
        // counted.
        const bool dip = time + Slack < before && time + Slack < after;
        const bool spike = time > before + Slack && time > after + Slack;
        if (lineGoesOn && (dip || spike)) {
            ++outOfPlace[BlockOf(timed[k].first)];
        }
    }
    for (std::size_t b = 0; b < outOfPlace.size(); ++b) {
        if (outOfPlace[b] == 0) {
            continue;
        }
        KC_LOG(kc::Logger::Log::Warning, "alarm")
            << "history memory block " << b << ": " << outOfPlace[b]
            << " record(s) with a time out of place between their neighbours (kept)";
        SystemMessage::PostError("The history memory block " + std::to_string(b) + " holds " +
                                 std::to_string(outOfPlace[b]) +
                                 " record(s) whose time is out of place; it may be damaged.");
    }
}

bool FlashHistory::Load(AlarmContainer& container)
{
    Snapshot snapshot;
    if (!ReadSnapshot(snapshot)) {
        return false;
    }
    // The positions are set first, as the report and the walk below both start from the oldest
    // index.
    SetWritePosition(FindWritePosition(snapshot));
    ReportOutOfPlaceTimes(snapshot);
    const std::uint32_t none = 0xFFFFFFFF;
    // Container position of the latest record so far for an alarm id. The walk goes from old to
    // new, so MergeFrom gets the directly preceding record of the same alarm, which has itself
    // been merged already.
    std::vector<std::uint32_t> newest(m_DefinitionCount, none);
    std::uint32_t n = m_OldestIndex;
    for (std::uint32_t steps = 0; n != m_WritePosition && steps < m_Total; ++steps) {
        Alarm record;
        const std::uint32_t at = n;
        if (ReadAlarm(snapshot, n, record) == ReadResult::Record) {
            // The index of the record's own entry is kept, as ReadAlarm may have moved n on to the
            // continuation.
            record.SetHistoryIndex(static_cast<std::int32_t>(at));
            if (record.IsSystemAlarm()) {
                container.Append(record);
            } else if (record.GetId() < m_DefinitionCount) {
                if (newest[record.GetId()] != none) {
                    record.MergeFrom(container[newest[record.GetId()]]);
                }
                newest[record.GetId()] = static_cast<std::uint32_t>(container.GetCount());
                container.Append(record);
            }
        }
        if (n == m_WritePosition) {
            break;
        }
        n = Next(n);
    }
    // A block that is not known to be erased is erased before the first write into it.
    m_CurrentReady = m_WritePosition != m_Blocks[m_CurrentBlock].first;
    // The offset is handed over in bytes within the block. A nonzero answer makes Load return
    // false although the container is already filled.
    return m_Flash->NoteWritePosition(
               m_CurrentBlock, (m_WritePosition - m_Blocks[m_CurrentBlock].first) * EntrySize) == 0;
}

bool FlashHistory::EraseBlock(std::uint8_t block)
{
    std::uint8_t first[EntrySize];
    std::uint8_t last[EntrySize];
    const std::uint32_t lastOffset = (m_Blocks[block].last - m_Blocks[block].first) * EntrySize;
    // Entries fill a block from its start, so erased entries at both ends stand for an unused
    // block and spare it an erase. A read that fails leads to the erase.
    if (m_Flash->Read(block, 0, first, EntrySize) == Hwapi::Success &&
        m_Flash->Read(block, lastOffset, last, EntrySize) == Hwapi::Success && IsAllErased(first) &&
        IsAllErased(last)) {
        return true;
    }
    std::uint32_t result = m_Flash->Erase(block);
    if (result == Hwapi::NotSupportedResult) {
        // Memory the layer cannot erase (NVRAM) is erased by writing 0xFF over it.
        const std::vector<std::uint8_t> erased(lastOffset + EntrySize, 0xFF);
        result = m_Flash->Write(block, 0, erased.data(), static_cast<std::uint32_t>(erased.size()));
    }
    if (result != Hwapi::Success) {
        PostFailure(EraseFailed);
        return false;
    }
    return true;
}

bool FlashHistory::WriteRaw(const FlashEntry* entries, std::uint32_t count)
{
    // Room for a record and its continuation: count is 1 or 2, and the caller makes sure that they
    // fit into the current block.
    std::uint8_t bytes[2 * EntrySize];
    for (std::uint32_t i = 0; i < count; ++i) {
        entries[i].Serialise(bytes + i * EntrySize);
    }
    const Block& block = m_Blocks[m_CurrentBlock];
    if (m_Flash->Write(m_CurrentBlock, (m_WritePosition - block.first) * EntrySize, bytes,
                       count * EntrySize) != Hwapi::Success) {
        PostFailure(WriteFailed);
        return false;
    }
    // The position moves on only after a successful write and may then stand one past the block;
    // the next Append sees that and enters the following block.
    m_WritePosition += count;
    return true;
}

bool FlashHistory::EnterBlock(std::uint8_t block, const FlashEntry* leading,
                              std::uint32_t leadingCount, AlarmContainer& container,
                              const PendingTable& pending, int supersededId)
{
    if (!EraseBlock(block)) {
        return false;
    }
    m_CurrentBlock = block;
    m_WritePosition = m_Blocks[block].first;
    // This block's old records are gone, so the oldest ones left are those of the block behind it.
    m_OldestIndex = m_Blocks[(block + 1) % m_Blocks.size()].first;
    m_CurrentReady = true;
    // A continuation whose record ended the previous block has to be the first entry here, before
    // any moved record, as ReadAlarm looks for it directly behind its record.
    if (leadingCount > 0 && !WriteRaw(leading, leadingCount)) {
        return false;
    }
    // The erased block took its entries along: their records are no longer stored, except each
    // alarm's newest pending record, which moves into the new block (room for one more record
    // is kept), in the container's order.
    const Block& erased = m_Blocks[block];
    std::vector<std::size_t> moving;
    ForgetBlock(block, container, pending, supersededId, moving);
    for (const std::size_t at : moving) {
        Alarm& record = container[at];
        const std::uint32_t needed = record.HasExtraValue() ? 2 : 1;
        // Two entries stay free for a record and its continuation. In a block ending at 1023, a
        // one-entry record is still moved at position 1021 but not at 1022. A record left out
        // keeps history index -1 and is tried again at a later block change if it is still
        // pending.
        if (m_WritePosition + needed + 2 > erased.last + 1) {
            continue;
        }
        FlashEntry entries[2];
        entries[0] = {record.GetId(), record.GetKindFlags(), record.GetStateFlags(),
                      record.GetTime()};
        entries[1] = {0xFFFF, FlashEntry::ContinuationKind, 0xFF, record.GetExtraValue()};
        const std::uint32_t index = m_WritePosition;
        if (!WriteRaw(entries, needed)) {
            return false;
        }
        record.SetHistoryIndex(static_cast<std::int32_t>(index));
        m_Written[block].push_back(record.GetSequence());
    }
    return true;
}

void FlashHistory::ForgetBlock(std::uint8_t block, AlarmContainer& container,
                               const PendingTable& pending, int supersededId,
                               std::vector<std::size_t>& moving)
{
    const Block& erased = m_Blocks[block];
    const auto inBlock = [&erased](const Alarm& record) {
        const std::int32_t index = record.GetHistoryIndex();
        return index >= 0 && static_cast<std::uint32_t>(index) >= erased.first &&
               static_cast<std::uint32_t>(index) <= erased.last;
    };
    const auto movesOn = [&](const Alarm& record) {
        // The table holds, per alarm id, the sequence number of the newest pending record,
        // negative for none. An index below 0 means not stored: lost with this block or left out
        // earlier. The alarm whose new record is being appended is excluded, as that record
        // supersedes the old one.
        return record.IsPersistent() && record.GetHistoryIndex() < 0 && !record.IsSystemAlarm() &&
               record.GetId() < pending.size() && record.GetId() != supersededId &&
               pending[record.GetId()] == static_cast<std::int32_t>(record.GetSequence());
    };
    if (m_WrittenKnown) {
        std::size_t at = 0;
        for (const std::uint32_t sequence : m_Written[block]) {
            at = PositionFrom(container, sequence, at);
            // The record may have left the container or no longer lie in this block, so both are
            // checked before its index is dropped.
            if (at < container.GetCount() && container[at].GetSequence() == sequence &&
                inBlock(container[at])) {
                container[at].SetHistoryIndex(-1);
            }
        }
        m_Written[block].clear();
        // The records that may move are the pending ones, one per alarm.
        for (std::size_t id = 0; id < pending.size(); ++id) {
            if (pending[id] >= 0) {
                const std::size_t at =
                    PositionOf(container, static_cast<std::uint32_t>(pending[id]));
                if (at < container.GetCount() && movesOn(container[at])) {
                    moving.push_back(at);
                }
            }
        }
        // Collected by id so far. In container order the sequence numbers that EnterBlock adds to
        // m_Written increase, which suits the forward search of PositionFrom.
        std::sort(moving.begin(), moving.end());
        return;
    }
    // After a load or a renumbering, or for records that did not come through the history: the
    // whole container, once, which also gives the lists when its sequence numbers increase.
    for (auto& list : m_Written) {
        list.clear();
    }
    // Assumed until the walk meets a number that does not increase; then the lists go unused and
    // the next block change walks the container again.
    m_WrittenKnown = true;
    for (std::size_t at = 0; at < container.GetCount(); ++at) {
        Alarm& record = container[at];
        if (at > 0 && record.GetSequence() <= m_LastSequence) {
            m_WrittenKnown = false;
        }
        m_LastSequence = record.GetSequence();
        if (!record.IsPersistent()) {
            continue;
        }
        // This comes before the test below, so that a pending record stored in this very block is
        // taken up for moving in the same pass.
        if (inBlock(record)) {
            record.SetHistoryIndex(-1);
        }
        if (record.GetHistoryIndex() >= 0) {
            m_Written[BlockOf(static_cast<std::uint32_t>(record.GetHistoryIndex()))].push_back(
                record.GetSequence());
        } else if (movesOn(record)) {
            moving.push_back(at);
        }
    }
}

bool FlashHistory::Append(const Alarm& record, AlarmContainer& container,
                          const PendingTable& pending, std::int32_t& historyIndex,
                          AlarmContainer& rewrite)
{
    rewrite.Clear();
    // The index stays -1 on failure, and also for a record that is not persistent, which counts as
    // a success without being stored.
    historyIndex = -1;
    if (!record.IsPersistent()) {
        return true;
    }
    FlashEntry entries[2];
    entries[0] = {record.GetId(), record.GetKindFlags(), record.GetStateFlags(), record.GetTime()};
    entries[1] = {0xFFFF, FlashEntry::ContinuationKind, 0xFF, record.GetExtraValue()};
    const std::uint32_t count = record.HasExtraValue() ? 2 : 1;
    // No alarm id equals -1, so a system record keeps no pending record from moving.
    const int superseded = record.IsSystemAlarm() ? -1 : record.GetId();
    const auto nextBlock = [this] {
        return static_cast<std::uint8_t>((m_CurrentBlock + 1) % m_Blocks.size());
    };
    // After Load found the position on a block's first entry, that block may still hold an earlier
    // round, so the current block itself is erased and entered.
    if (!m_CurrentReady) {
        if (!EnterBlock(m_CurrentBlock, nullptr, 0, container, pending, superseded)) {
            return false;
        }
    } else if (m_WritePosition > m_Blocks[m_CurrentBlock].last) {
        if (!EnterBlock(nextBlock(), nullptr, 0, container, pending, superseded)) {
            return false;
        }
    }
    const std::uint32_t at = m_WritePosition;
    // Both entries in one write where they share a block; else the continuation opens the next.
    const std::uint32_t room = m_Blocks[m_CurrentBlock].last - m_WritePosition + 1;
    if (!WriteRaw(entries, std::min(count, room))) {
        return false;
    }
    // The record's entry lies in the block it was written to, also when its continuation opened
    // the next one.
    const std::uint8_t written = BlockOf(at);
    if (count > room && !EnterBlock(nextBlock(), entries + 1, 1, container, pending, superseded)) {
        return false;
    }
    historyIndex = static_cast<std::int32_t>(at);
    // The history gives its records increasing sequence numbers; any other caller's records
    // are found by walking the container at the next block change.
    if (!m_WrittenKnown || (!container.IsEmpty() && record.GetSequence() <= m_LastSequence)) {
        m_WrittenKnown = false;
    } else {
        m_Written[written].push_back(record.GetSequence());
    }
    m_LastSequence = record.GetSequence();
    return true;
}

void FlashHistory::InvalidateEntry(std::int32_t index)
{
    // Also covers the -1 of records that are not stored.
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_Total) {
        return;
    }
    const std::uint8_t block = BlockOf(static_cast<std::uint32_t>(index));
    const std::uint8_t cancelled = 0;
    // Only the state byte, at offset 3 of the entry, is overwritten: for index 1025 in a block
    // from 1024 that is byte 11. Clearing bits needs no erase on flash, and id, kind and time stay
    // readable.
    if (m_Flash->Write(block,
                       (static_cast<std::uint32_t>(index) - m_Blocks[block].first) * EntrySize + 3,
                       &cancelled, 1) != Hwapi::Success) {
        PostFailure(WriteFailed);
    }
}

template <typename Select> void FlashHistory::CancelEntries(Select select)
{
    Snapshot snapshot;
    if (m_Total == 0 || !ReadSnapshot(snapshot)) {
        return;
    }
    // The walk goes backwards from the newest entry down to and including the oldest, and ends
    // early at an erased one. ClearHistory depends on this order to meet an alarm's newest record
    // first.
    std::uint32_t n = m_WritePosition;
    for (std::uint32_t steps = 0; steps < m_Total && n != m_OldestIndex; ++steps) {
        n = Previous(n);
        const FlashEntry entry = snapshot.Entry(n);
        if (entry.IsErased()) {
            break;
        }
        if (!entry.IsContinuation() && IsWellFormed(entry) && select(entry)) {
            InvalidateEntry(static_cast<std::int32_t>(n));
        }
    }
    if (m_Flash->QueryCompletion() != 0) {
        PostFailure(WriteFailed);
    }
}

void FlashHistory::ClearHistory(const PendingTable& pending, const std::vector<std::uint8_t>& mask)
{
    std::vector<bool> seen(m_DefinitionCount, false);
    CancelEntries([&](const FlashEntry& entry) {
        if ((entry.kind & Kind::System) || entry.id >= m_DefinitionCount) {
            return false;
        }
        const bool newest = !seen[entry.id];
        seen[entry.id] = true;
        // A pending alarm keeps its newest record whatever the mask says, so that Load still finds
        // it; its older records can be cancelled.
        if (newest && entry.id < pending.size() && pending[entry.id] >= 0) {
            return false;
        }
        // One bit per alarm id: id 10 is bit 2 of byte 1. An empty mask takes in every alarm,
        // while ids past the end of a shorter mask are left alone.
        return mask.empty() ||
               (entry.id / 8u < mask.size() && (mask[entry.id / 8u] & (1u << (entry.id % 8))) != 0);
    });
}

void FlashHistory::ClearSystemHistory()
{
    CancelEntries([](const FlashEntry& entry) { return (entry.kind & Kind::System) != 0; });
}

bool FlashHistory::EraseAll()
{
    for (std::uint8_t i = 0; i < m_Blocks.size(); ++i) {
        if (!EraseBlock(i)) {
            return false;
        }
    }
    // Reached only when all blocks are erased; the ready flag then lets the next Append write
    // straight away instead of entering block 0 again.
    SetWritePosition(0);
    m_CurrentReady = true;
    return true;
}

void FlashHistory::Describe(std::ostream& out)
{
    Snapshot snapshot;
    if (!ReadSnapshot(snapshot)) {
        out << "the history memory cannot be read\n";
        return;
    }
    // Sets the positions as Load does, so describing the ring also changes its state.
    SetWritePosition(FindWritePosition(snapshot));
    for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
        out << "block " << b << ": entries " << m_Blocks[b].first << "-" << m_Blocks[b].last
            << (m_Unread[b] ? " (flash, missing or damaged: not read)"
                : m_Flash->GetKind(static_cast<std::uint8_t>(b)) == Hwapi::MemoryKind::Nvram
                    ? " (nvram)"
                    : " (flash)")
            << "\n";
    }
    out << "write position: " << m_WritePosition << " (block " << int{m_CurrentBlock}
        << "), oldest: " << m_OldestIndex << "\n";
    std::uint32_t n = m_OldestIndex;
    // Unlike Load, this walk goes entry by entry, so continuations get lines of their own, with
    // their extra value in the time column.
    for (std::uint32_t steps = 0; n != m_WritePosition && steps < m_Total; ++steps, n = Next(n)) {
        const FlashEntry entry = snapshot.Entry(n);
        char line[96];
        std::snprintf(line, sizeof line, "%6u  id %5u kind %02x state %02x time %10u  ", n,
                      entry.id, entry.kind, entry.state, entry.time);
        out << line;
        if (entry.IsErased()) {
            out << "erased\n";
        } else if (entry.IsContinuation()) {
            // A cancelled record would fail IsWellFormed too, so the test for state 0 comes before
            // that one to tell it from a malformed entry.
            out << "continuation, extra value " << entry.time << "\n";
        } else if (entry.state == 0) {
            out << "cancelled\n";
        } else if (!IsWellFormed(entry)) {
            out << "malformed\n";
        } else {
            // The calendar of the exported lines, with 31-day months from 1997 on: 2678400 prints
            // as 01.02.1997 00:00:00.
            const std::uint32_t seconds = entry.time % 86400;
            const std::uint32_t days = entry.time / 86400;
            std::snprintf(line, sizeof line, "%c %02u.%02u.%04u %02u:%02u:%02u%s",
                          Alarm(entry.id, entry.time, 0, entry.state).GetStateChar(), days % 31 + 1,
                          days / 31 % 12 + 1, days / 31 / 12 + 1997, seconds / 3600,
                          seconds / 60 % 60, seconds % 60,
                          (entry.kind & Kind::System) ? " system" : "");
            out << line << "\n";
        }
    }
}

} // namespace Alarm
