// The continuous-saving file of a graph block: a fixed-size binary file with one slot per ring
// index, so that the samples of a run survive a restart.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Graphs {

class GraphRing;

// A timed mutex built from a mutex and a condition: the same waits, and seen correctly by the
// thread sanitizer (which misreports the library's timed mutex with this compiler).
class TimedLock
{
public:
    bool try_lock_for(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_Mutex);
        if (!m_Free.wait_for(lock, wait, [this] { return !m_Held; })) {
            return false;
        }
        m_Held = true;
        return true;
    }
    void lock()
    {
        std::unique_lock lock(m_Mutex);
        m_Free.wait(lock, [this] { return !m_Held; });
        m_Held = true;
    }
    bool try_lock() { return try_lock_for(std::chrono::milliseconds(0)); }
    void unlock()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Held = false;
        }
        m_Free.notify_one();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Free;
    bool m_Held = false;
};

struct TdbRecord
{
    std::uint64_t time = 0;
    std::vector<float> values; // in the file's tag order
};

// The valid samples of a file, oldest first.
struct TdbContents
{
    std::uint16_t blockId = 0;
    std::vector<std::uint32_t> tagIds;
    std::uint32_t capacity = 0;
    std::uint32_t oldestSlot = 0;
    std::vector<TdbRecord> records;
};

enum class TdbCheck
{
    Fits,          // sound, for this block's tags and capacity
    Missing,       // no file
    Unavailable,   // cannot be opened or locked; left alone
    Corrupt,       // not a sound TDB file
    OtherTags,     // sound, but for another tag set
    OtherCapacity, // sound and for these tags, but for another capacity
};

class TdbFile
{
public:
    // 1970-01-01 in milliseconds since 1601: no clock of this system stamps an earlier sample.
    static constexpr std::uint64_t EarliestSampleTime = 11'644'473'600'000ull;
    // How far ahead of the clock a stored sample may lie: a run with the clock set ahead by
    // hand, corrected since, stays readable; beyond that the time is not a clock's.
    static constexpr std::uint64_t LatestAheadMs = 10ull * 366 * 24 * 3600 * 1000;

    static constexpr std::uint32_t HeaderFixed = 20;
    static constexpr std::uint32_t RecordFixed = 8;

    TdbFile(std::string path, std::uint16_t blockId, std::vector<std::uint32_t> tagIds,
            std::uint32_t capacity);

    // "GraphBlock_" + id + ".TDB".
    static std::string FileName(std::uint16_t blockId);
    static std::uint64_t FileSize(std::size_t tagCount, std::uint32_t capacity);

    const std::string& Path() const { return m_Path; }
    std::uint32_t HeaderLength() const;
    std::uint32_t RecordLength() const;

    // A new, empty file in place of any old one: written under a temporary name, its full size
    // reserved, then renamed over the path. False (the old file untouched) when space is short
    // or a step fails.
    bool Create();
    // A new file as Create makes it, holding every slot and the indices of the ring (after an
    // archive was loaded into it).
    bool Rewrite(GraphRing& ring);
    // Removes what a create or rewrite killed before its rename left beside the file: the file
    // under its own name is whole (the old or the new one), the temporary only takes space.
    void DiscardUnfinishedCreate();
    // What the file at the path is, without changing it.
    TdbCheck Check();
    // Check, and a file for other tags is deleted with its message. A corrupt one (cut short by
    // a full disk, damaged) is set aside under DamagedPath(), replacing an older one there, with
    // a message and a log line that name it.
    TdbCheck Verify();
    std::string DamagedPath() const { return m_Path + ".damaged"; }
    // The whole records that the set-aside file of this block (its tags and capacity) still
    // holds go into the ring's first slots, oldest first, and the ring is published: what a
    // cut or damaged file can give back. Their number; 0 leaves the ring as it was.
    std::uint32_t RecoverInto(GraphRing& ring);
    // One sample into its slot: the record first, then the count and the oldest slot that
    // make it valid, so that a kill in between leaves the previous state.
    bool Append(std::uint32_t slot, std::uint64_t time, const std::vector<float>& values,
                std::uint32_t count, std::uint32_t oldestSlot);
    // The file holds no valid sample.
    bool MarkEmpty();
    // The valid samples of a sound file, oldest first; none for an unsound file.
    std::optional<TdbContents> Read();
    // Puts every valid record back into its slot of the ring and publishes the ring. A newest
    // record that is not newer than its predecessor is dropped. False (the file stays) without
    // samples; the file is deleted when none of its tags belongs to the ring.
    bool LoadIntoRing(GraphRing& ring);
    // Flushes the file to the storage (at stop and shutdown).
    bool Sync();

private:
    std::string TemporaryPath() const;
    bool CreateFrom(GraphRing* ring);
    bool WriteRecords(int fd, GraphRing& ring);
    // Each valid record, oldest first, goes to visit (the header read so far, slot, time, the
    // values' bytes) when given, else into the contents' records.
    using RecordVisitor =
        std::function<void(const TdbContents&, std::uint32_t, std::uint64_t, const std::uint8_t*)>;
    // Every record's time is checked; a time before 1970 (the clock never stamps one) or far
    // ahead of the clock makes the file corrupt.
    std::optional<TdbContents> ReadLocked(TdbCheck& check, const RecordVisitor* visit = nullptr);
    // A visitor that keeps nothing: a check reads the records without storing them.
    static const RecordVisitor& SkipRecords();

    std::string m_Path;
    std::uint16_t m_BlockId;
    std::vector<std::uint32_t> m_TagIds;
    std::uint32_t m_Capacity;
    TimedLock m_Mutex;
};

} // namespace Graphs
