// What trend graphs read: one curve or the time axis of a data set by logical index (0 = the
// newest sample), and the set itself, to which a graph attaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tag {
class Value;
}

namespace Graphs {

class GraphRing;
class GraphViewerAbs;

// `count` samples from logical index `first` on.
struct SampleRun
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

class GraphDataSource
{
public:
    virtual ~GraphDataSource() = default;
    virtual double GetValue(std::uint32_t logical) const = 0;
    // The values of `count` samples from `first` on; one lock per run where the source locks.
    virtual void GetValues(std::uint32_t first, std::uint32_t count, double* out) const;
    // The values of several runs, one after the other in `out`; one lock for them all where the
    // source locks.
    virtual void GetValueRuns(const SampleRun* runs, std::size_t count, double* out) const;
    // The tags that give the lower and upper limit, when the limits come from tags.
    virtual Tag::Value* GetLowerLimitTag() const { return nullptr; }
    virtual Tag::Value* GetUpperLimitTag() const { return nullptr; }
    // The largest finite singles unless the source knows better.
    virtual void GetRange(float& lower, float& upper) const;
    virtual void GetSecondRange(float& lower, float& upper) const;
    virtual std::uint32_t GetCount() const { return GetCapacity(); }
    virtual std::uint32_t GetCapacity() const = 0;
    virtual bool IsSegmentStart(std::uint32_t /*logical*/) const { return false; }
    // The same for `count` samples from `first` on (1 or 0).
    virtual void GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                                  std::uint8_t* out) const;
    virtual bool IsSearchable() const { return true; }
    // Where a searchable source's times start to fall again (ascending logical indices above
    // 0): each run between them is ordered, the runs themselves are not (the clock went back).
    virtual std::vector<std::uint32_t> GetRunStarts() const { return {}; }
    virtual bool HoldsTagValues() const { return false; }
    virtual std::uint32_t GetLabelTextId() const { return 0xFFFFFFFF; }
    virtual std::uint32_t ToPhysicalIndex(std::uint32_t logical) const { return logical; }
    // The ring whose slots the source reads, if it reads one.
    virtual const GraphRing* GetRing() const { return nullptr; }
    // The ring's tag whose values the source reads as they are stored; none for the ring's
    // times and for every other source.
    virtual std::optional<std::size_t> GetRingTag() const { return std::nullopt; }
};

// A tag's minimum and maximum as singles; (0, 1) for a bool tag, the largest finite singles for
// a tag without numeric limits.
void TagLimitRange(Tag::Value* value, float& lower, float& upper);

// One tag's buffer of a ring. Beyond the count but inside the storage the stale stored value
// is answered: graphs use GetCount.
class GraphTagSource final : public GraphDataSource
{
public:
    GraphTagSource(const GraphRing& ring, std::size_t tag, Tag::Value* value, bool live);

    double GetValue(std::uint32_t logical) const override;
    void GetValues(std::uint32_t first, std::uint32_t count, double* out) const override;
    void GetValueRuns(const SampleRun* runs, std::size_t count, double* out) const override;
    Tag::Value* GetLowerLimitTag() const override;
    Tag::Value* GetUpperLimitTag() const override;
    // The tag's minimum and maximum; the second pair are its low and high limits. A bool tag
    // has (0, 1) for both.
    void GetRange(float& lower, float& upper) const override;
    void GetSecondRange(float& lower, float& upper) const override;
    std::uint32_t GetCount() const override;
    std::uint32_t GetCapacity() const override;
    bool IsSegmentStart(std::uint32_t logical) const override;
    void GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                          std::uint8_t* out) const override;
    bool IsSearchable() const override { return false; }
    bool HoldsTagValues() const override { return true; }
    std::uint32_t GetLabelTextId() const override;
    std::uint32_t ToPhysicalIndex(std::uint32_t logical) const override;
    const GraphRing* GetRing() const override { return &m_Ring; }
    std::optional<std::size_t> GetRingTag() const override { return m_Tag; }
    std::uint32_t GetTagId() const;
    Tag::Value* GetTag() const { return m_Value; }

private:
    const GraphRing& m_Ring;
    std::size_t m_Tag;
    Tag::Value* m_Value;
    bool m_Live;
};

// The sample times of a ring, in milliseconds since 1601.
class GraphTimeSource final : public GraphDataSource
{
public:
    GraphTimeSource(const GraphRing& ring, bool live) : m_Ring(ring), m_Live(live) {}

    double GetValue(std::uint32_t logical) const override;
    void GetValues(std::uint32_t first, std::uint32_t count, double* out) const override;
    void GetValueRuns(const SampleRun* runs, std::size_t count, double* out) const override;
    std::uint32_t GetCount() const override;
    std::uint32_t GetCapacity() const override;
    bool IsSegmentStart(std::uint32_t logical) const override;
    void GetSegmentStarts(std::uint32_t first, std::uint32_t count,
                          std::uint8_t* out) const override;
    std::uint32_t ToPhysicalIndex(std::uint32_t logical) const override;
    const GraphRing* GetRing() const override { return &m_Ring; }
    std::vector<std::uint32_t> GetRunStarts() const override;

private:
    const GraphRing& m_Ring;
    bool m_Live;
};

// A data set that graphs attach to: a graph block (or an array of tags).
class GraphDataProvider
{
public:
    virtual ~GraphDataProvider() = default;
    virtual void AttachGraph(GraphViewerAbs& graph, bool view) = 0;
    virtual void DetachGraph(GraphViewerAbs& graph, bool view) = 0;
    virtual GraphDataSource& GetTimeSource(bool view) = 0;
    // The first source of that tag, or null.
    virtual GraphDataSource* FindTagSource(std::uint32_t tagId, bool view) = 0;
    virtual void ClearBuffer() = 0;
    virtual std::uint32_t GetCapacity() const = 0;
    virtual std::size_t GetCurveCount() const = 0;
    virtual std::uint16_t GetIndex() const = 0;
    // The spacing of neighbouring samples in the units of the time source.
    virtual std::int64_t GetSamplePeriod() const = 0;
};

} // namespace Graphs
