// Settings that are either a constant or a tag whose current value is used each time they are
// read, and the pieces of the trend graph built from them: the value-axis range fix-up and the
// curve legend's mask toggle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tag {
class Value;
}

namespace Graphs {

using TagFinder = std::function<Tag::Value*(std::uint32_t)>;
using TextFinder = std::function<std::string(std::uint32_t)>;

class ConstDynamicText
{
public:
    // With isTag the source is a string tag's id; throws Exception("Invalid string tag ID").
    ConstDynamicText(const TagFinder& tags, TextFinder texts, std::uint32_t source, bool isTag);
    // The tag's text, the project text of the id, or empty for id 0xFFFFFFFF.
    std::string GetText() const;
    bool IsTag() const { return m_Tag != nullptr; }

private:
    TextFinder m_Texts;
    std::uint32_t m_Id;
    Tag::Value* m_Tag = nullptr;
};

class ConstDynamicTime
{
public:
    // With isTag the source is a numeric tag's id; throws Exception("Invalid time tag").
    ConstDynamicTime(const TagFinder& tags, std::uint32_t source, bool isTag);
    // Seconds × 1000; a huge tag value saturates.
    std::int64_t GetMilliseconds() const;
    Tag::Value* GetTag() const { return m_Tag; }

private:
    std::int64_t m_Seconds = 0;
    Tag::Value* m_Tag = nullptr;
};

class ConstDynamicNumber
{
public:
    // With isTag the source is a numeric tag's id (throws Exception("Invalid tag")); otherwise
    // the 4 bytes as a single (isFloat) or a signed 32-bit integer.
    ConstDynamicNumber(const TagFinder& tags, std::uint32_t source, bool isTag, bool isFloat);
    float Get() const;
    // A tag is written; a constant is replaced.
    void Set(double value);
    bool IsTag() const { return m_Tag != nullptr; }
    Tag::Value* GetTag() const { return m_Tag; }

private:
    float m_Constant = 0;
    Tag::Value* m_Tag = nullptr;
};

// The value axis's range after the fix-up of a minimum not below the maximum: with the
// constant-range option the maximum becomes the constant lo + 1, else a maximum tag is set to
// lo + 1, else a minimum tag to hi - 1; constants are kept. Gives the range width.
double FixAxisRange(ConstDynamicNumber& minimum, ConstDynamicNumber& maximum, bool constantRange);

// A legend click: the curve's bit of the graph's active-curve mask is inverted. Curves from
// index 32 on have no bit and toggle nothing.
void ToggleCurve(std::uint32_t& mask, std::uint32_t curveIndex);

} // namespace Graphs
