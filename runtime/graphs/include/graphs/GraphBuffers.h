// The ring storage of a graph block: one buffer per sampled tag, the sample times, the
// segment-start marks and the ring indices, for the live ring and for the view ring.
#pragma once

#include <graphs/GraphDataSource.h>
#include <graphs/SampleSummaries.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Graphs {

// The element a tag is stored as; each buffer holds exactly C elements of it.
enum class ElementKind : std::uint8_t
{
    Bool,
    Int8,
    Int16,
    Int32,
    UInt8,
    UInt16,
    UInt32,
    Float,
};

// By the tag model's data-type code; none for types that cannot be sampled.
std::optional<ElementKind> ElementKindOf(int dataType);
// The value as the element stores it: integers truncated toward zero and cut to the element's
// width (300.7 into uint8 gives 44), floats rounded to single precision. NaN and values beyond
// 64 bits give 0 for the integer kinds.
double ToElementValue(ElementKind kind, double value);

// Logical index i counts back from the newest sample, which lies before the write index.
std::uint32_t PhysicalIndex(std::uint32_t write, std::uint32_t capacity, std::uint32_t logical);

// One writer (the block's worker) stores the sample first and publishes the indices after it;
// readers take the count and then the indices without a lock.
struct RingIndices
{
    std::atomic<std::uint32_t> write{0};
    std::atomic<std::uint32_t> oldest{0};
    std::atomic<std::uint32_t> count{0};

    // Counts every change other than an append (a reset, a load): what a reader derived from
    // the slots before may no longer hold.
    std::atomic<std::uint64_t> generation{0};

    void Publish(std::uint32_t newWrite, std::uint32_t newOldest, std::uint32_t newCount)
    {
        write.store(newWrite, std::memory_order_release);
        oldest.store(newOldest, std::memory_order_release);
        count.store(newCount, std::memory_order_release);
    }
    // Publishes slots that were rewritten as a whole.
    void Replace(std::uint32_t newWrite, std::uint32_t newOldest, std::uint32_t newCount)
    {
        generation.fetch_add(1, std::memory_order_acq_rel);
        Publish(newWrite, newOldest, newCount);
    }
    void Reset() { Replace(0, 0, 0); }
};

class GraphTagBuffer
{
public:
    GraphTagBuffer(ElementKind kind, std::uint32_t capacity, std::uint32_t tagId,
                   std::uint32_t labelTextId, bool allocateNow);

    ElementKind Kind() const { return m_Kind; }
    std::uint32_t TagId() const { return m_TagId; }
    std::uint32_t LabelTextId() const { return m_LabelTextId; }
    // Makes the storage exactly C elements long; new elements are 0.
    void Allocate();
    bool IsAllocated() const;
    // Allocates on first use; an index outside the storage is ignored.
    void SetAt(std::uint32_t index, double value);
    // 0 outside the storage.
    float GetAt(std::uint32_t index) const;
    // Elements start, start - 1, ... under one lock.
    void GetDescending(std::uint32_t start, std::uint32_t count, double* out) const;
    // Calls reads(read) under one lock, where read(start, count, out) reads as GetDescending:
    // many short runs far apart then wait for memory side by side, not one after the other.
    template <class Reads> void ReadUnderOneLock(Reads&& reads) const
    {
        std::lock_guard lock(m_Mutex);
        reads([this](std::uint32_t start, std::uint32_t count, double* out) {
            ReadDescending(start, count, out);
        });
    }

private:
    float LoadAt(std::uint32_t index) const;
    void ReadDescending(std::uint32_t start, std::uint32_t count, double* out) const;

    mutable std::mutex m_Mutex;
    ElementKind m_Kind;
    std::uint32_t m_Capacity;
    std::uint32_t m_TagId;
    std::uint32_t m_LabelTextId;
    std::vector<std::uint8_t> m_Storage; // C elements of the kind's width
};

class SampleTimes
{
public:
    // 0 outside the array (also while it is empty).
    std::uint64_t Get(std::uint32_t index) const;
    // Times start, start - 1, ... under one lock; 0 outside the array.
    void GetDescending(std::uint32_t start, std::uint32_t count, double* out) const;
    // As GraphTagBuffer::ReadUnderOneLock.
    template <class Reads> void ReadUnderOneLock(Reads&& reads) const
    {
        std::lock_guard lock(m_Mutex);
        reads([this](std::uint32_t start, std::uint32_t count, double* out) {
            ReadDescending(start, count, out);
        });
    }
    // Ignored outside the array.
    void Set(std::uint32_t index, std::uint64_t time);
    void Resize(std::uint32_t count, std::uint64_t fill);
    void Clear();
    bool IsEmpty() const;

private:
    void ReadDescending(std::uint32_t start, std::uint32_t count, double* out) const;

    mutable std::mutex m_Mutex;
    std::vector<std::uint64_t> m_Times;
};

// What a sampled tag's buffer is made from.
struct TagSpec
{
    std::uint32_t tagId = 0;
    std::uint32_t labelTextId = 0xFFFFFFFF;
    ElementKind kind = ElementKind::Float;
};

// One ring (live or view) of a block: C = S + 1 slots of which at most C - 1 hold samples.
class GraphRing
{
public:
    GraphRing(std::uint32_t capacity, const std::vector<TagSpec>& tags, bool allocateNow,
              bool withTimes);

    std::uint32_t Capacity() const { return m_Capacity; }
    std::size_t TagCount() const { return m_Buffers.size(); }
    GraphTagBuffer& Tag(std::size_t i) { return *m_Buffers[i]; }
    const GraphTagBuffer& Tag(std::size_t i) const { return *m_Buffers[i]; }
    // The buffer of a tag id, or null.
    GraphTagBuffer* FindTag(std::uint32_t tagId);
    SampleTimes& Times() { return m_Times; }
    const SampleTimes& Times() const { return m_Times; }
    RingIndices& Indices() { return m_Indices; }
    const RingIndices& Indices() const { return m_Indices; }

    std::uint32_t Count() const { return m_Indices.count.load(std::memory_order_acquire); }
    std::uint32_t ToPhysical(std::uint32_t logical) const;
    // The sample at logical index i (0 = newest); 0 when i is not below the count.
    std::uint64_t TimeAt(std::uint32_t logical) const;
    double ValueAt(std::size_t tag, std::uint32_t logical) const;
    // The same for `count` samples from `first` on, one lock per part of the ring.
    void TimesAt(std::uint32_t first, std::uint32_t count, double* out) const;
    void ValuesAt(std::size_t tag, std::uint32_t first, std::uint32_t count, double* out) const;
    // The same for several runs, one after the other in `out`, under one lock.
    void TimesOfRuns(const SampleRun* runs, std::size_t count, double* out) const;
    void ValuesOfRuns(std::size_t tag, const SampleRun* runs, std::size_t count, double* out) const;

    void SetSegmentStart(std::uint32_t physical, bool on);
    bool IsSegmentStart(std::uint32_t logical) const;
    // The marks of `count` samples from `first` on (1 or 0), under one lock.
    void SegmentStartsAt(std::uint32_t first, std::uint32_t count, std::uint8_t* out) const;
    void ClearSegmentStarts();

    // The logical indices, ascending and above 0, at which an older run of samples begins: the
    // sample there is newer in time than the one before it (the clock went back between them).
    // Within each run the times fall from index to index as the clock ran; with none the whole
    // ring is one run.
    std::vector<std::uint32_t> RunStarts() const;

    // Writes one sample at the write index and publishes it. The count grows to C - 1, then
    // the oldest sample is overwritten.
    void Append(std::uint64_t time, const std::vector<double>& values, bool segmentStart);
    // The indices after storing L samples from index 0 on, wrapping (an archive load): with
    // L >= C the newest C - 1 are kept, the count never reaching C.
    void PublishLoaded(std::uint64_t lines);
    // An empty ring; stored values stay and are overwritten later.
    void Reset();

    // The block summaries of every tag are kept with the samples: each append completes the
    // blocks it ends, a load builds them all. Slots rewritten otherwise (a new generation)
    // leave them stale until RebuildSummaries.
    void RebuildSummaries();
    // A copy of the tag's summaries with the write index and generation they hold for; false
    // while they are stale or the tag does not exist.
    bool CopySummaries(std::size_t tag, SummaryLevels& out, std::uint32_t& write,
                       std::uint64_t& generation) const;
    const SummaryLayout& Layout() const { return m_Layout; }

private:
    std::uint32_t m_Capacity;
    std::vector<std::unique_ptr<GraphTagBuffer>> m_Buffers;
    SampleTimes m_Times;
    RingIndices m_Indices;
    mutable std::mutex m_MarksMutex;
    std::vector<bool> m_SegmentStarts;
    // The physical slots whose sample is older in time than the one in the slot before it;
    // kept by each append, rebuilt from the times after a reset or a load (a new generation).
    // An empty ring of the first generation has none.
    mutable std::mutex m_StepsMutex;
    mutable std::vector<std::uint32_t> m_Backsteps;
    mutable std::uint64_t m_StepsGeneration = 0;

    // The summaries per tag. Append publishes its indices under this lock, so that a copy
    // and the write index it names agree.
    void AllocateSummaries();
    void SummariseBlock(std::uint32_t top);
    void CombineUpwards(std::uint32_t slot);
    SummaryLayout m_Layout;
    mutable std::mutex m_SummaryMutex;
    std::vector<SummaryLevels> m_Summaries;
    std::uint64_t m_SummaryGeneration = 0;
};

// The time a sample taken now is stamped with: the second it lies in, or the next one from
// 950 ms on (12:00:00.960 gives 12:00:01).
std::uint64_t SampleStamp(std::uint64_t nowMs);

} // namespace Graphs
