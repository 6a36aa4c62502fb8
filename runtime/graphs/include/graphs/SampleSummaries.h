// Summaries of a ring's samples by blocks of slots, in levels: level 0 sums up 64 slots, each
// further level four blocks of the level below. A trend's pixel column over a long range is then
// a few large blocks and the two small ones that its edges cut, however many samples it holds.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace Graphs {

// The samples of one block in logical order (newest first): the first and last, the lowest and
// highest with their offsets from the first.
struct SampleSummary
{
    double firstTime = 0, firstValue = 0, lastTime = 0, lastValue = 0;
    double minTime = 0, minValue = 0, maxTime = 0, maxValue = 0;
    std::uint32_t minOffset = 0, maxOffset = 0;
    bool valid = false;
    // Every time and value finite, no segment mark: the block can stand for its samples.
    bool regular = false;

    // The summary of `count` (at least 1) samples in logical order; marks may be null (none).
    static SampleSummary Of(const double* t, const double* v, const std::uint8_t* marks,
                            std::uint32_t count)
    {
        SampleSummary s;
        s.valid = true;
        s.regular = true;
        s.firstTime = s.minTime = s.maxTime = t[0];
        s.firstValue = s.minValue = s.maxValue = v[0];
        for (std::uint32_t j = 0; j < count; ++j) {
            if (!std::isfinite(t[j]) || !std::isfinite(v[j]) || (marks != nullptr && marks[j]))
                s.regular = false;
            // The first of equal extremes, as the column takes them.
            if (v[j] < s.minValue) {
                s.minValue = v[j];
                s.minTime = t[j];
                s.minOffset = j;
            }
            if (v[j] > s.maxValue) {
                s.maxValue = v[j];
                s.maxTime = t[j];
                s.maxOffset = j;
            }
        }
        s.lastTime = t[count - 1];
        s.lastValue = v[count - 1];
        return s;
    }

    // Adds the summary of the samples that follow on `offset` samples after the first one.
    void Append(const SampleSummary& next, std::uint32_t offset)
    {
        regular = regular && next.regular;
        if (next.minValue < minValue) {
            minValue = next.minValue;
            minTime = next.minTime;
            minOffset = offset + next.minOffset;
        }
        if (next.maxValue > maxValue) {
            maxValue = next.maxValue;
            maxTime = next.maxTime;
            maxOffset = offset + next.maxOffset;
        }
        lastTime = next.lastTime;
        lastValue = next.lastValue;
    }
};

// The block layout of a ring of `capacity` slots: per level the shift from a slot to its block.
// Blocks of 64 slots, then 4 times as many from level to level: sizes that are powers of two,
// so that a slot's block is a shift away.
struct SummaryLayout
{
    static constexpr std::uint32_t BlockShift = 6;
    static constexpr std::uint32_t FanOutShift = 2;

    std::uint32_t capacity = 0;
    std::vector<std::uint32_t> shifts;

    SummaryLayout() = default;
    explicit SummaryLayout(std::uint32_t slots) : capacity(slots)
    {
        for (std::uint32_t shift = BlockShift;; shift += FanOutShift) {
            shifts.push_back(shift);
            if ((std::uint64_t{1} << (shift + FanOutShift)) >= capacity)
                break;
        }
    }

    std::uint32_t Levels() const { return static_cast<std::uint32_t>(shifts.size()); }
    std::uint32_t BlocksOn(std::uint32_t level) const { return (capacity >> shifts[level]) + 1; }
    // The lowest slot of the level's block that holds the slot.
    std::uint32_t LowOf(std::uint32_t level, std::uint32_t slot) const
    {
        return slot >> shifts[level] << shifts[level];
    }
    // The slot is the highest one of its block on the level.
    bool IsTop(std::uint32_t level, std::uint32_t slot) const
    {
        return slot + 1 == capacity || ((slot + 1) >> shifts[level] << shifts[level]) == slot + 1;
    }
};

// The summaries of one value series, level by level, block by block.
using SummaryLevels = std::vector<std::vector<SampleSummary>>;

} // namespace Graphs
