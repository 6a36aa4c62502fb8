// A font wrapper with fixed metrics for layout tests: every code point is 10 px wide, a line 20 px
// high. Installed as the kit's font wrapper while it lives; it draws nothing.
#pragma once

#include <kit/FntWrap.h>

#include <string>

namespace Halyard::Test {

class FixedMetricFont final : public CFntWrap
{
public:
    static constexpr eC_Value CharWidth = 10;
    static constexpr eC_Value LineHeight = 20;

    FixedMetricFont() { CFntWrap::SetInstance(this); }
    ~FixedMetricFont() override = default;
    FixedMetricFont(const FixedMetricFont&) = delete;
    FixedMetricFont& operator=(const FixedMetricFont&) = delete;

    bool CreateFont(FontResource_t, const std::string&, uint32_t, uint32_t) override
    {
        return true;
    }
    void FreeFont(FontResource_t) override {}
    bool HasFont(FontResource_t) const override { return true; }
    void GetTextExtent(const std::string& text, eC_Value& width, eC_Value& height) override
    {
        size_t points = 0;
        for (unsigned char c : text)
            points += (c & 0xC0) != 0x80 ? 1 : 0;
        width = CharWidth * static_cast<eC_Value>(points);
        height = LineHeight;
    }
    eC_Value GetFontHeight() override { return LineHeight; }
    eC_Value GetAscender() override { return 16; }
    int32_t GetLineGap() override { return 0; }
    eC_Value GetAverageCharWidth() override { return CharWidth; }
    void Text(eC_Value, eC_Value, const std::string&) override {}
};

} // namespace Halyard::Test
