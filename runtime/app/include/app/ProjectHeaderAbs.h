// The fields of the project file's header that the application state is built from.
#pragma once

#include <cstdint>

class ProjectHeaderAbs
{
public:
    virtual ~ProjectHeaderAbs() = default;

    virtual uint32_t GetBuildCount() const = 0;          // offset 16
    virtual uint8_t GetDefaultAlarmPriority() const = 0; // offset 132
    virtual uint16_t GetRecipeCount() const = 0;         // offset 188
    virtual uint16_t GetGraphBlockCount() const = 0;     // offset 190
    virtual uint16_t GetChartCount() const = 0;          // offset 202
    virtual uint8_t GetDefaultLanguage() const = 0;      // offset 357
    virtual uint16_t GetConversionCount() const = 0;     // offset 542
};
