/*
 * Stores graph samples in fixed-size rings: one typed buffer per tag, a shared array of times,
 * marks for segment starts and layered summaries over blocks of slots. Append fills the slot at
 * the write index, refreshes the summaries it affects and publishes the new indices last. Readers
 * count logically from 0 for the newest sample backwards, and PhysicalIndex turns that into a
 * slot. A bulk load goes through PublishLoaded, which replaces the indices and rebuilds the
 * summaries. Separate mutexes guard buffers, times, marks, steps and summaries, while the indices
 * are atomics.
 */
#include <graphs/GraphBuffers.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>

namespace Graphs {

namespace {

// Bytes per element. This must agree with the types that Store and Load are used with for the same
// kind, or slots would overlap.
std::size_t WidthOf(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Bool:
    case ElementKind::Int8:
    case ElementKind::UInt8:
        return 1;
    case ElementKind::Int16:
    case ElementKind::UInt16:
        return 2;
    case ElementKind::Int32:
    case ElementKind::UInt32:
    case ElementKind::Float:
        return 4;
    }
    return 4;
}

// Truncated toward zero into 64 bits; NaN and values out of that range give 0, so that the cut
// to the element's width below is always defined.
std::uint64_t TruncatedBits(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    double truncated = std::trunc(value);
    // The bounds are -2^63 and 2^63. The upper one is exclusive because 2^63 itself does not fit a
    // signed 64-bit integer; values from there up to 2^64 take the unsigned branch below.
    if (truncated >= -9.2233720368547758e18 && truncated < 9.2233720368547758e18) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated));
    }
    if (truncated >= 0 && truncated < 1.8446744073709552e19) {
        return static_cast<std::uint64_t>(truncated);
    }
    return 0;
}

template <typename T> void Store(std::uint8_t* at, T value)
{
    // Copying bytes avoids alignment and aliasing trouble, since the storage is a plain byte
    // array.
    std::memcpy(at, &value, sizeof(T));
}
template <typename T> T Load(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

float SingleOf(double value)
{
    // A double beyond the single range becomes an infinity, never an undefined conversion.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace

// Codes without a case, such as 6 or 10, give nullopt, so the caller has to handle a type that
// cannot be stored.
std::optional<ElementKind> ElementKindOf(int dataType)
{
    switch (dataType) {
    case 2:
        return ElementKind::Bool;
    case 3:
        return ElementKind::Int8;
    case 4:
        return ElementKind::Int16;
    case 5:
        return ElementKind::Int32;
    case 7:
        return ElementKind::UInt8;
    case 8:
        return ElementKind::UInt16;
    case 9:
        return ElementKind::UInt32;
    case 11:
        return ElementKind::Float;
    default:
        return std::nullopt;
    }
}

// Gives the value as it will read back from an element of this kind. Integers are truncated and
// then cut to their low bits, so they wrap instead of saturating: 300 becomes 44 as UInt8, and 200
// becomes -56 as Int8. Bool shares the Int8 path, so 2 stays 2. Float skips the truncation and
// uses SingleOf.
double ToElementValue(ElementKind kind, double value)
{
    std::uint64_t bits = TruncatedBits(value);
    switch (kind) {
    case ElementKind::Bool:
    case ElementKind::Int8:
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(bits));
    case ElementKind::Int16:
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    case ElementKind::Int32:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    case ElementKind::UInt8:
        return static_cast<std::uint8_t>(bits);
    case ElementKind::UInt16:
        return static_cast<std::uint16_t>(bits);
    case ElementKind::UInt32:
        return static_cast<std::uint32_t>(bits);
    case ElementKind::Float:
        return SingleOf(value);
    }
    return 0;
}

// Maps a logical index, 0 being the newest, to its slot. The write index names the next slot to
// fill, so the newest sample lies one below it, wrapping at 0. With capacity 5 and write 2,
// logical 0, 1 and 2 give slots 1, 0 and 4.
std::uint32_t PhysicalIndex(std::uint32_t write, std::uint32_t capacity, std::uint32_t logical)
{
    if (capacity == 0) {
        return 0;
    }
    // Signed 64-bit arithmetic lets the index drop below zero before the wrap is added back.
    std::int64_t index = (write == 0 ? capacity : write) - 1;
    index -= logical % capacity;
    if (index < 0) {
        index += capacity;
    }
    return static_cast<std::uint32_t>(index);
}

GraphTagBuffer::GraphTagBuffer(ElementKind kind, std::uint32_t capacity, std::uint32_t tagId,
                               std::uint32_t labelTextId, bool allocateNow)
    : m_Kind(kind), m_Capacity(capacity), m_TagId(tagId), m_LabelTextId(labelTextId)
{
    // Without this the storage stays empty until the first SetAt, and reads give 0 meanwhile.
    if (allocateNow) {
        Allocate();
    }
}

void GraphTagBuffer::Allocate()
{
    std::lock_guard lock(m_Mutex);
    // Calling this again is harmless: the size is the same, so stored values are kept.
    m_Storage.resize(static_cast<std::size_t>(m_Capacity) * WidthOf(m_Kind), 0);
}

bool GraphTagBuffer::IsAllocated() const
{
    std::lock_guard lock(m_Mutex);
    return !m_Storage.empty();
}

void GraphTagBuffer::SetAt(std::uint32_t index, double value)
{
    std::lock_guard lock(m_Mutex);
    std::size_t width = WidthOf(m_Kind);
    if (m_Storage.empty()) {
        m_Storage.resize(static_cast<std::size_t>(m_Capacity) * width, 0);
    }
    // An index outside the ring is dropped silently, though the storage has been allocated by
    // then.
    if (index >= m_Capacity) {
        return;
    }
    std::uint8_t* at = m_Storage.data() + static_cast<std::size_t>(index) * width;
    // Already brought into the element's range, so the casts below lose nothing.
    double stored = ToElementValue(m_Kind, value);
    switch (m_Kind) {
    case ElementKind::Bool:
    case ElementKind::Int8:
        Store(at, static_cast<std::int8_t>(stored));
        break;
    case ElementKind::Int16:
        Store(at, static_cast<std::int16_t>(stored));
        break;
    case ElementKind::Int32:
        Store(at, static_cast<std::int32_t>(stored));
        break;
    case ElementKind::UInt8:
        Store(at, static_cast<std::uint8_t>(stored));
        break;
    case ElementKind::UInt16:
        Store(at, static_cast<std::uint16_t>(stored));
        break;
    case ElementKind::UInt32:
        Store(at, static_cast<std::uint32_t>(stored));
        break;
    case ElementKind::Float:
        Store(at, static_cast<float>(stored));
        break;
    }
}

float GraphTagBuffer::GetAt(std::uint32_t index) const
{
    std::lock_guard lock(m_Mutex);
    return LoadAt(index);
}

// Reads slots start, start - 1 and so on without bounds checks; ReadDescending makes sure the run
// fits. The detour through float keeps the results equal to LoadAt: an Int32 of 16777217 reads as
// 16777216 either way.
template <typename T>
static void LoadDescending(const std::uint8_t* storage, std::uint32_t start, std::uint32_t count,
                           double* out)
{
    for (std::uint32_t k = 0; k < count; ++k) {
        out[k] =
            static_cast<double>(static_cast<float>(Load<T>(storage + (start - k) * sizeof(T))));
    }
}

void GraphTagBuffer::GetDescending(std::uint32_t start, std::uint32_t count, double* out) const
{
    std::lock_guard lock(m_Mutex);
    ReadDescending(start, count, out);
}

// Takes no lock itself; GetDescending holds m_Mutex around it.
void GraphTagBuffer::ReadDescending(std::uint32_t start, std::uint32_t count, double* out) const
{
    // Runs that leave the storage go element by element, with 0 for what is missing. For start 2
    // and count 5, slots 2, 1 and 0 are read and two zeros follow. Testing start against the
    // capacity first also keeps start + 1 from overflowing.
    if (m_Storage.empty() || start >= m_Capacity || count > start + 1) {
        for (std::uint32_t k = 0; k < count; ++k) {
            out[k] = k <= start ? LoadAt(start - k) : 0.0;
        }
        return;
    }
    // One switch per run, not per element: long curves read millions of samples per frame.
    const std::uint8_t* storage = m_Storage.data();
    switch (m_Kind) {
    case ElementKind::Bool:
    case ElementKind::Int8:
        return LoadDescending<std::int8_t>(storage, start, count, out);
    case ElementKind::Int16:
        return LoadDescending<std::int16_t>(storage, start, count, out);
    case ElementKind::Int32:
        return LoadDescending<std::int32_t>(storage, start, count, out);
    case ElementKind::UInt8:
        return LoadDescending<std::uint8_t>(storage, start, count, out);
    case ElementKind::UInt16:
        return LoadDescending<std::uint16_t>(storage, start, count, out);
    case ElementKind::UInt32:
        return LoadDescending<std::uint32_t>(storage, start, count, out);
    case ElementKind::Float:
        return LoadDescending<float>(storage, start, count, out);
    }
}

// Expects m_Mutex to be held, as GetAt does. Large 32-bit integers are rounded to single precision
// here.
float GraphTagBuffer::LoadAt(std::uint32_t index) const
{
    if (m_Storage.empty() || index >= m_Capacity) {
        return 0.0f;
    }
    const std::uint8_t* at = m_Storage.data() + static_cast<std::size_t>(index) * WidthOf(m_Kind);
    switch (m_Kind) {
    case ElementKind::Bool:
    case ElementKind::Int8:
        return Load<std::int8_t>(at);
    case ElementKind::Int16:
        return Load<std::int16_t>(at);
    case ElementKind::Int32:
        return static_cast<float>(Load<std::int32_t>(at));
    case ElementKind::UInt8:
        return Load<std::uint8_t>(at);
    case ElementKind::UInt16:
        return Load<std::uint16_t>(at);
    case ElementKind::UInt32:
        return static_cast<float>(Load<std::uint32_t>(at));
    case ElementKind::Float:
        return Load<float>(at);
    }
    return 0.0f;
}

// Gives 0 for an index outside the array, which includes every index when the ring was made
// without times.
std::uint64_t SampleTimes::Get(std::uint32_t index) const
{
    std::lock_guard lock(m_Mutex);
    return index < m_Times.size() ? m_Times[index] : 0;
}

void SampleTimes::GetDescending(std::uint32_t start, std::uint32_t count, double* out) const
{
    std::lock_guard lock(m_Mutex);
    ReadDescending(start, count, out);
}

// Expects the lock to be held. The conversion to double is exact for times up to 2^53.
void SampleTimes::ReadDescending(std::uint32_t start, std::uint32_t count, double* out) const
{
    if (count <= start + 1 && start < m_Times.size()) {
        const std::uint64_t* times = m_Times.data() + start;
        for (std::uint32_t k = 0; k < count; ++k) {
            out[k] = static_cast<double>(*(times - k));
        }
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        // Wraps around once k passes start, so the test of k below must come before the index is
        // used.
        const std::uint32_t index = start - k;
        out[k] = k <= start && index < m_Times.size() ? static_cast<double>(m_Times[index]) : 0.0;
    }
}

void SampleTimes::Set(std::uint32_t index, std::uint64_t time)
{
    std::lock_guard lock(m_Mutex);
    if (index < m_Times.size()) {
        m_Times[index] = time;
    }
}

void SampleTimes::Resize(std::uint32_t count, std::uint64_t fill)
{
    std::lock_guard lock(m_Mutex);
    // Existing times are kept; only added slots receive the fill value.
    m_Times.resize(count, fill);
}

void SampleTimes::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Times.clear();
    // clear alone keeps the capacity, so this asks for the memory to be given back.
    m_Times.shrink_to_fit();
}

bool SampleTimes::IsEmpty() const
{
    std::lock_guard lock(m_Mutex);
    return m_Times.empty();
}

// The order of the tags fixes the tag index that ValueAt, ValuesAt and the values passed to Append
// refer to.
GraphRing::GraphRing(std::uint32_t capacity, const std::vector<TagSpec>& tags, bool allocateNow,
                     bool withTimes)
    : m_Capacity(capacity), m_SegmentStarts(capacity, false), m_Layout(capacity)
{
    for (const TagSpec& tag : tags) {
        m_Buffers.push_back(std::make_unique<GraphTagBuffer>(tag.kind, capacity, tag.tagId,
                                                             tag.labelTextId, allocateNow));
    }
    if (withTimes) {
        m_Times.Resize(capacity, 0);
    }
}

// With a repeated tag ID the first buffer wins. The pointer belongs to the ring.
GraphTagBuffer* GraphRing::FindTag(std::uint32_t tagId)
{
    for (auto& buffer : m_Buffers) {
        if (buffer->TagId() == tagId) {
            return buffer.get();
        }
    }
    return nullptr;
}

std::uint32_t GraphRing::ToPhysical(std::uint32_t logical) const
{
    return PhysicalIndex(m_Indices.write.load(std::memory_order_acquire), m_Capacity, logical);
}

std::uint64_t GraphRing::TimeAt(std::uint32_t logical) const
{
    return logical < Count() ? m_Times.Get(ToPhysical(logical)) : 0;
}

// Splits a logical run into descending physical runs and zero-fills what lies at or beyond valid.
// With capacity 5, write 2, valid 4 and a request for 4 samples from 0, it reads slots 1 and 0,
// then 4 and 3. When out is null, the callback has to keep track of its own output.
template <class Read>
static void ReadLogicalRun(const GraphRing& ring, std::uint32_t first, std::uint32_t count,
                           std::uint32_t valid, double* out, Read&& read)
{
    // Logical indices run down the physical ring and wrap from 0 to the top: one read per part.
    while (count > 0) {
        if (first >= valid) {
            if (out != nullptr)
                std::fill(out, out + count, 0.0);
            return;
        }
        const std::uint32_t physical = ring.ToPhysical(first);
        // Ends at the request, at slot 0 or at the last valid sample, whichever comes first.
        const std::uint32_t run = std::min({count, physical + 1, valid - first});
        read(physical, run, out);
        first += run;
        count -= run;
        if (out != nullptr)
            out += run;
    }
}

void GraphRing::TimesAt(std::uint32_t first, std::uint32_t count, double* out) const
{
    ReadLogicalRun(
        *this, first, count, Count(), out,
        [this](std::uint32_t p, std::uint32_t n, double* o) { m_Times.GetDescending(p, n, o); });
}

void GraphRing::ValuesAt(std::size_t tag, std::uint32_t first, std::uint32_t count,
                         double* out) const
{
    if (tag >= m_Buffers.size()) {
        std::fill(out, out + count, 0.0);
        return;
    }
    // The limit here is the capacity, not Count() as for times, so slots beyond the published
    // count are read as they stand.
    ReadLogicalRun(*this, first, count, m_Capacity, out,
                   [this, tag](std::uint32_t p, std::uint32_t n, double* o) {
                       m_Buffers[tag]->GetDescending(p, n, o);
                   });
}

// Writes the runs back to back into out, which needs room for the sum of their counts. The limit
// is fetched once and the times are locked once for the whole set.
void GraphRing::TimesOfRuns(const SampleRun* runs, std::size_t count, double* out) const
{
    const std::uint32_t valid = Count();
    m_Times.ReadUnderOneLock([&](const auto& read) {
        // out must advance before k does, because the step uses the count of the run just read.
        // ReadLogicalRun moves only its own copy of the pointer.
        for (std::size_t k = 0; k < count; out += runs[k].count, ++k)
            ReadLogicalRun(*this, runs[k].first, runs[k].count, valid, out, read);
    });
}

void GraphRing::ValuesOfRuns(std::size_t tag, const SampleRun* runs, std::size_t count,
                             double* out) const
{
    if (tag >= m_Buffers.size()) {
        for (std::size_t k = 0; k < count; out += runs[k].count, ++k)
            std::fill(out, out + runs[k].count, 0.0);
        return;
    }
    // As for the times, one lock covers the runs of this tag, but the limit is the capacity.
    m_Buffers[tag]->ReadUnderOneLock([&](const auto& read) {
        for (std::size_t k = 0; k < count; out += runs[k].count, ++k)
            ReadLogicalRun(*this, runs[k].first, runs[k].count, m_Capacity, out, read);
    });
}

double GraphRing::ValueAt(std::size_t tag, std::uint32_t logical) const
{
    if (tag >= m_Buffers.size() || logical >= m_Capacity) {
        return 0;
    }
    return m_Buffers[tag]->GetAt(ToPhysical(logical));
}

void GraphRing::SetSegmentStart(std::uint32_t physical, bool on)
{
    std::lock_guard lock(m_MarksMutex);
    if (physical < m_SegmentStarts.size()) {
        m_SegmentStarts[physical] = on;
    }
}

bool GraphRing::IsSegmentStart(std::uint32_t logical) const
{
    if (logical >= Count()) {
        return false;
    }
    std::uint32_t physical = ToPhysical(logical);
    std::lock_guard lock(m_MarksMutex);
    return physical < m_SegmentStarts.size() && m_SegmentStarts[physical];
}

void GraphRing::SegmentStartsAt(std::uint32_t first, std::uint32_t count, std::uint8_t* out) const
{
    const std::uint32_t valid = Count();
    std::lock_guard lock(m_MarksMutex);
    // The null output stops the helper from writing doubles. The lambda captures out by reference
    // and moves it along, one byte per mark.
    ReadLogicalRun(
        *this, first, count, valid, nullptr, [&](std::uint32_t p, std::uint32_t n, double*) {
            for (std::uint32_t k = 0; k < n; ++k, ++out) {
                const std::uint32_t physical = p - k;
                *out = physical < m_SegmentStarts.size() && m_SegmentStarts[physical] ? 1 : 0;
            }
        });
    // Beyond the count there are no marks.
    const std::uint32_t inside = first < valid ? std::min(count, valid - first) : 0;
    // out now stands just past the marks written. With first 3, count 5 and valid 6, three were
    // written and two zeros follow.
    std::fill(out, out + (count - inside), std::uint8_t{0});
}

void GraphRing::ClearSegmentStarts()
{
    std::lock_guard lock(m_MarksMutex);
    m_SegmentStarts.assign(m_SegmentStarts.size(), false);
}

// Buffers beyond the end of values keep what their slot held before. The slot being written lies
// outside the published samples, and readers reach the new one only through the indices published
// at the end.
void GraphRing::Append(std::uint64_t time, const std::vector<double>& values, bool segmentStart)
{
    if (m_Capacity == 0) {
        return;
    }
    std::uint32_t write = m_Indices.write.load(std::memory_order_relaxed);
    std::uint32_t count = m_Indices.count.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < m_Buffers.size() && i < values.size(); ++i) {
        m_Buffers[i]->SetAt(write, values[i]);
    }
    // The time in the slot just before this one, needed to see whether time runs backwards. In a
    // ring without times it is 0, so no step is recorded.
    const std::uint64_t previous = m_Times.Get((write + m_Capacity - 1) % m_Capacity);
    m_Times.Set(write, time);
    SetSegmentStart(write, segmentStart);
    {
        // The slot's old sample goes, and with it the steps on both of its sides.
        std::lock_guard lock(m_StepsMutex);
        const std::uint32_t after = (write + 1) % m_Capacity;
        std::erase_if(m_Backsteps, [&](std::uint32_t s) { return s == write || s == after; });
        if (count > 0 && time < previous) {
            // Names the slot of the newer sample: for times 10, 20, 15 it is the slot holding 15.
            m_Backsteps.push_back(write);
        }
    }
    // The count stops at capacity - 1, which leaves the next slot to be written outside the valid
    // samples. With capacity 5, write 4 and count 4, the count stays 4, next becomes 0 and oldest
    // becomes 1.
    if (count + 1 < m_Capacity) {
        ++count;
    }
    std::uint32_t next = (write + 1) % m_Capacity;
    std::uint32_t oldest = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(next) + m_Capacity - count) % m_Capacity);
    // Held until after the publish, so that CopySummaries sees summaries and write index that
    // belong together.
    std::lock_guard lock(m_SummaryMutex);
    // When the generations differ, the summaries do not describe the present slots. They are then
    // left alone until RebuildSummaries has run.
    if (m_SummaryGeneration == m_Indices.generation.load(std::memory_order_acquire)) {
        AllocateSummaries();
        // The blocks that hold the slot now mix new and old samples; those it completes are
        // summed up again.
        for (SummaryLevels& levels : m_Summaries) {
            for (std::uint32_t level = 0; level < m_Layout.Levels(); ++level) {
                levels[level][write >> m_Layout.shifts[level]].valid = false;
            }
        }
        // Only the highest slot of a lowest-level block completes it; until then the block stays
        // invalid.
        if (m_Layout.IsTop(0, write)) {
            SummariseBlock(write);
            CombineUpwards(write);
        }
    }
    m_Indices.Publish(next, oldest, count);
}

void GraphRing::Reset()
{
    std::lock_guard lock(m_SummaryMutex);
    m_Indices.Reset();
    // Taking over the generation after the reset lets Append go on maintaining the blanked
    // summaries without a rebuild. The marks are not touched here; ClearSegmentStarts does that.
    m_SummaryGeneration = m_Indices.generation.load(std::memory_order_acquire);
    for (SummaryLevels& levels : m_Summaries) {
        for (auto& level : levels) {
            std::fill(level.begin(), level.end(), SampleSummary{});
        }
    }
}

// Creates one set of levels per tag on first need and does nothing afterwards. Callers hold
// m_SummaryMutex.
void GraphRing::AllocateSummaries()
{
    if (m_Summaries.size() == m_Buffers.size() || m_Capacity == 0) {
        return;
    }
    SummaryLevels empty;
    for (std::uint32_t level = 0; level < m_Layout.Levels(); ++level) {
        empty.emplace_back(m_Layout.BlocksOn(level));
    }
    m_Summaries.assign(m_Buffers.size(), empty);
}

// Sums up the lowest-level block ending at slot top, for every tag. The arrays run from the
// highest slot down and hold 64 entries, so a block on that level must not span more slots than
// that.
void GraphRing::SummariseBlock(std::uint32_t top)
{
    const std::uint32_t count = top - m_Layout.LowOf(0, top) + 1;
    double times[64];
    double values[64];
    std::uint8_t marks[64];
    m_Times.GetDescending(top, count, times);
    {
        std::lock_guard lock(m_MarksMutex);
        for (std::uint32_t k = 0; k < count; ++k) {
            marks[k] = m_SegmentStarts[top - k] ? 1 : 0;
        }
    }
    const std::uint32_t block = top >> m_Layout.shifts[0];
    for (std::size_t tag = 0; tag < m_Buffers.size(); ++tag) {
        m_Buffers[tag]->GetDescending(top, count, values);
        m_Summaries[tag][0][block] = SampleSummary::Of(times, values, marks, count);
    }
}

// The blocks of the higher levels whose highest slot this is, from the level below.
void GraphRing::CombineUpwards(std::uint32_t slot)
{
    // Stops at the first level where the slot does not complete a block.
    for (std::uint32_t level = 1; level < m_Layout.Levels() && m_Layout.IsTop(level, slot);
         ++level) {
        const std::uint32_t below = level - 1;
        const std::uint32_t low = m_Layout.LowOf(level, slot);
        for (SummaryLevels& levels : m_Summaries) {
            SampleSummary summary;
            // Walks the parts from the highest down. If blocks of 4 slots were combined into one
            // of 8, slot 7 would take the part at 7 first and then append the part at 3 with
            // offset 4.
            for (std::uint32_t top = slot;; top = m_Layout.LowOf(below, top) - 1) {
                const SampleSummary& part = levels[below][top >> m_Layout.shifts[below]];
                // One invalid part makes the whole larger block invalid, since its summary would
                // miss samples.
                if (!part.valid) {
                    summary.valid = false;
                    break;
                }
                if (top == slot) {
                    summary = part;
                } else {
                    summary.Append(part, slot - top);
                }
                if (m_Layout.LowOf(below, top) == low) {
                    break;
                }
            }
            levels[level][slot >> m_Layout.shifts[level]] = summary;
        }
    }
}

void GraphRing::RebuildSummaries()
{
    std::lock_guard lock(m_SummaryMutex);
    if (m_Capacity == 0) {
        return;
    }
    AllocateSummaries();
    // Visits the block tops in rising order, so the lower parts are ready when CombineUpwards
    // needs them. The last block may be short: with blocks of 8 and capacity 20 the tops are 7, 15
    // and 19.
    for (std::uint32_t top = std::min(m_Capacity - 1, (1u << m_Layout.shifts[0]) - 1);;) {
        SummariseBlock(top);
        CombineUpwards(top);
        if (top + 1 == m_Capacity) {
            break;
        }
        top = std::min(m_Capacity - 1, top + (1u << m_Layout.shifts[0]));
    }
    // Recorded last, since it marks the summaries as matching the slots for Append and
    // CopySummaries.
    m_SummaryGeneration = m_Indices.generation.load(std::memory_order_acquire);
}

// Returns false when the tag has no summaries or they belong to another generation. The generation
// is set even then, but out and write are left as they were.
bool GraphRing::CopySummaries(std::size_t tag, SummaryLevels& out, std::uint32_t& write,
                              std::uint64_t& generation) const
{
    std::lock_guard lock(m_SummaryMutex);
    generation = m_Indices.generation.load(std::memory_order_acquire);
    if (tag >= m_Summaries.size() || generation != m_SummaryGeneration) {
        return false;
    }
    out = m_Summaries[tag];
    write = m_Indices.write.load(std::memory_order_acquire);
    return true;
}

// Returns, in rising order, the logical indices at which an older run of samples begins, seen from
// the newest. The list of steps is a cache that this const method refreshes under m_StepsMutex
// when the generation has changed.
std::vector<std::uint32_t> GraphRing::RunStarts() const
{
    std::lock_guard lock(m_StepsMutex);
    const std::uint32_t write = m_Indices.write.load(std::memory_order_acquire);
    const std::uint32_t count = Count();
    const std::uint64_t generation = m_Indices.generation.load(std::memory_order_acquire);
    if (generation != m_StepsGeneration) {
        // Slots rewritten as a whole (a load): found again from their times, newest first.
        m_StepsGeneration = generation;
        m_Backsteps.clear();
        // In runs, one lock each: a resumed history holds millions of samples.
        constexpr std::uint32_t run = 4096;
        std::vector<double> times(std::min(count, run));
        // Carried across the chunks, so that a step between the last sample of one and the first
        // of the next is found too.
        double newer = 0;
        for (std::uint32_t first = 0; first < count; first += run) {
            const std::uint32_t n = std::min(run, count - first);
            TimesAt(first, n, times.data());
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint32_t logical = first + k;
                // The newest sample has no newer neighbour, and without the first test the initial
                // 0 would pass for one.
                if (logical > 0 && newer < times[k]) {
                    m_Backsteps.push_back(PhysicalIndex(write, m_Capacity, logical - 1));
                }
                newer = times[k];
            }
        }
    }
    std::vector<std::uint32_t> starts;
    for (std::uint32_t slot : m_Backsteps) {
        // The step lies between this slot and the older one below it.
        const std::uint32_t logical = (write + 2 * m_Capacity - 1 - slot) % m_Capacity;
        // A step whose older side has already left the valid samples separates nothing and is
        // dropped.
        if (logical + 1 < count) {
            starts.push_back(logical + 1);
        }
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Expects the slots to be filled in line order from slot 0, wrapping at the capacity. With
// capacity 5, 7 lines give write 2, oldest 3 and count 4, the same ceiling as in Append; 3 lines
// give write 3, oldest 0 and count 3.
void GraphRing::PublishLoaded(std::uint64_t lines)
{
    if (m_Capacity == 0) {
        return;
    }
    if (lines >= m_Capacity) {
        auto write = static_cast<std::uint32_t>(lines % m_Capacity);
        m_Indices.Replace(write, static_cast<std::uint32_t>((write + 1) % m_Capacity),
                          m_Capacity - 1);
    } else {
        auto count = static_cast<std::uint32_t>(lines);
        m_Indices.Replace(count % m_Capacity, 0, count);
    }
    // Must follow Replace, because the rebuild records the generation it finds.
    RebuildSummaries();
}

// Cuts to whole seconds after adding 50 ms, so a sample taken slightly early counts for the coming
// second: 1950 gives 2000, while 1949 gives 1000.
std::uint64_t SampleStamp(std::uint64_t nowMs)
{
    return (nowMs + 50) / 1000 * 1000;
}

} // namespace Graphs
