/*
 * Holds settings that are either a constant or a tag, behind one getter each. The constructors
 * look the tag up once and throw when it is absent or of the wrong type, so the getters need no
 * further check; they ask the tag on each call and so follow its changes. The axis and curve
 * helpers at the end work on such numbers and on a plain bit mask.
 */
#include <graphs/ConstDynamic.h>

#include <services/RuntimeExceptions.h>
#include <tags/Value.h>

#include <bit>
#include <limits>

namespace Graphs {

ConstDynamicText::ConstDynamicText(const TagFinder& tags, TextFinder texts, std::uint32_t source,
                                   bool isTag)
    : m_Texts(std::move(texts)), m_Id(source)
{
    if (isTag) {
        m_Tag = tags(source);
        if (m_Tag == nullptr || m_Tag->GetDataType() != Tag::Value::TypeString) {
            throw Exception("Invalid string tag ID");
        }
    }
}

std::string ConstDynamicText::GetText() const
{
    if (m_Tag != nullptr) {
        return m_Tag->ToText();
    }
    // The id 0xFFFFFFFF stands for no text, and an empty finder must not be called.
    return m_Id == 0xFFFFFFFF || !m_Texts ? std::string() : m_Texts(m_Id);
}

ConstDynamicTime::ConstDynamicTime(const TagFinder& tags, std::uint32_t source, bool isTag)
    : m_Seconds(static_cast<std::int32_t>(source))
{
    if (isTag) {
        m_Tag = tags(source);
        if (m_Tag == nullptr || !m_Tag->IsNumeric()) {
            throw Exception("Invalid time tag");
        }
    }
}

std::int64_t ConstDynamicTime::GetMilliseconds() const
{
    std::int64_t seconds = m_Tag != nullptr ? m_Tag->AsInt64() : m_Seconds;
    // Clamped before the multiplication, since a tag can hold any 64-bit number and signed
    // overflow is undefined.
    constexpr std::int64_t Limit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (seconds > Limit) {
        seconds = Limit;
    } else if (seconds < -Limit) {
        seconds = -Limit;
    }
    return seconds * 1000;
}

ConstDynamicNumber::ConstDynamicNumber(const TagFinder& tags, std::uint32_t source, bool isTag,
                                       bool isFloat)
{
    if (isTag) {
        m_Tag = tags(source);
        if (m_Tag == nullptr || !m_Tag->IsNumeric()) {
            throw Exception("Invalid tag");
        }
    } else {
        // The same 32 bits are read in two ways: 0x3F800000 is 1.0 as a float, 0xFFFFFFFF is -1 as
        // an integer.
        m_Constant = isFloat ? std::bit_cast<float>(source)
                             : static_cast<float>(static_cast<std::int32_t>(source));
    }
}

float ConstDynamicNumber::Get() const
{
    return m_Tag != nullptr ? m_Tag->AsFloat() : m_Constant;
}

void ConstDynamicNumber::Set(double value)
{
    // Setting a tag-bound number writes to the tag itself, not to a local copy.
    if (m_Tag != nullptr) {
        m_Tag->Set(value);
    } else {
        m_Constant = static_cast<float>(value);
    }
}

double FixAxisRange(ConstDynamicNumber& minimum, ConstDynamicNumber& maximum, bool constantRange)
{
    double lo = minimum.Get();
    double hi = maximum.Get();
    if (lo >= hi) {
        if (constantRange) {
            // The maximum becomes a constant even if it was a tag, which keeps its value. The
            // empty finder is never called, as the source is no tag.
            maximum =
                ConstDynamicNumber({}, std::bit_cast<std::uint32_t>(float(lo + 1)), false, true);
            return 1;
        }
        // The maximum gives way first: 10 to 10 becomes 10 to 11 if it is a tag, else 9 to 10 if
        // the minimum is one.
        if (maximum.IsTag()) {
            maximum.Set(lo + 1);
            hi = lo + 1;
        } else if (minimum.IsTag()) {
            minimum.Set(hi - 1);
            lo = hi - 1;
        }
    }
    return hi - lo;
}

void ToggleCurve(std::uint32_t& mask, std::uint32_t curveIndex)
{
    // Shifting a 32-bit value by 32 or more is undefined, so higher curve indices change nothing.
    if (curveIndex < 32) {
        mask ^= 1u << curveIndex;
    }
}

} // namespace Graphs
