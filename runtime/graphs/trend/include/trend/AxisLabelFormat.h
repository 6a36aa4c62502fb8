// The label texts of trend-graph axes: numbers, texts by index or id, dates and times.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Graphs {

class AxisLabelFormat
{
public:
    virtual ~AxisLabelFormat() = default;
    // The label of an axis value; the reference holds until the next call.
    virtual const std::string& Format(double value) = 0;
    // A sample time in milliseconds since 1601-01-01 UTC. Kinds that are not times take it as a
    // plain value.
    virtual const std::string& FormatTime(std::int64_t ms)
    {
        return Format(static_cast<double>(ms));
    }

protected:
    std::string m_Result;
};

// Mode 0: the number; 1: the number, a blank and the label; 2: the label, a line feed and the
// number; any other mode: always empty. At most five decimals; "%.15G" with a three-digit
// exponent ("5E-005").
class AxisLabelFormatNumber final : public AxisLabelFormat
{
public:
    AxisLabelFormatNumber(int mode, std::string label);
    const std::string& Format(double value) override;

private:
    int m_Mode;
    std::string m_Label;
};

// The list's entry at the value truncated toward zero; empty beyond the list.
class AxisLabelFormatTextList final : public AxisLabelFormat
{
public:
    explicit AxisLabelFormatTextList(const std::vector<std::string>* list) : m_List(list) {}
    const std::string& Format(double value) override;

private:
    const std::vector<std::string>* m_List;
};

// The project text whose number is the value; empty when there is none.
class AxisLabelFormatTextId final : public AxisLabelFormat
{
public:
    explicit AxisLabelFormatTextId(std::function<std::string(std::uint32_t)> texts)
        : m_Texts(std::move(texts))
    {}
    const std::string& Format(double value) override;

private:
    std::function<std::string(std::uint32_t)> m_Texts;
};

class AxisLabelFormatEmpty final : public AxisLabelFormat
{
public:
    const std::string& Format(double) override { return m_Result; }
};

// Date and time kinds: the time in local time. Format takes the value as milliseconds,
// truncated; times before 1601 or not finite show as 1601-01-01 00:00 UTC.
class AxisLabelFormatTime : public AxisLabelFormat
{
public:
    const std::string& Format(double value) override;
    const std::string& FormatTime(std::int64_t ms) override;

protected:
    struct Fields
    {
        long long year;
        int month, day, hour, minute, second;
    };
    virtual void Print(const Fields& time, std::string& out) const = 0;
};

// hh:mm:ss, or hh:mm.ss with the colon flag clear.
class AxisLabelFormatTimeHms final : public AxisLabelFormatTime
{
public:
    explicit AxisLabelFormatTimeHms(bool colon) : m_Colon(colon) {}

private:
    void Print(const Fields& time, std::string& out) const override;
    bool m_Colon;
};

class AxisLabelFormatTimeHm final : public AxisLabelFormatTime
{
    void Print(const Fields& time, std::string& out) const override;
};

class AxisLabelFormatDateShort final : public AxisLabelFormatTime
{
    void Print(const Fields& time, std::string& out) const override;
};

class AxisLabelFormatDateShortHm final : public AxisLabelFormatTime
{
    void Print(const Fields& time, std::string& out) const override;
};

class AxisLabelFormatDateShortHms final : public AxisLabelFormatTime
{
public:
    explicit AxisLabelFormatDateShortHms(bool colon) : m_Colon(colon) {}

private:
    void Print(const Fields& time, std::string& out) const override;
    bool m_Colon;
};

class AxisLabelFormatDateLong final : public AxisLabelFormatTime
{
    void Print(const Fields& time, std::string& out) const override;
};

class AxisLabelFormatDateLongHm final : public AxisLabelFormatTime
{
    void Print(const Fields& time, std::string& out) const override;
};

class AxisLabelFormatDateLongHms final : public AxisLabelFormatTime
{
public:
    explicit AxisLabelFormatDateLongHms(bool colon) : m_Colon(colon) {}

private:
    void Print(const Fields& time, std::string& out) const override;
    bool m_Colon;
};

// YY-MM-DD, or YY/MM/DD with the dash flag clear.
class AxisLabelFormatDateDashed final : public AxisLabelFormatTime
{
public:
    explicit AxisLabelFormatDateDashed(bool dash) : m_Dash(dash) {}

private:
    void Print(const Fields& time, std::string& out) const override;
    bool m_Dash;
};

// The formatter of a time format name ("hh:mm:ss", "DD.MM.YYYY hh:mm", ...). An unknown name
// posts "Graph time format not found. Using hh:mm:ss instead." and gives hh:mm:ss.
std::unique_ptr<AxisLabelFormat> MakeTimeLabelFormat(const std::string& name);

} // namespace Graphs
