// Project header fields for the application-state tests.
#pragma once

#include <app/ProjectHeaderAbs.h>

namespace Halyard::Test {

// Answers the project-header getters from plain public members: a test assigns a member and the
// matching override returns that value on its next call, with no other state involved. Left alone,
// the defaults describe a small project, such as build count 17 with two recipes.
struct FakeProjectHeader final : ProjectHeaderAbs
{
    uint32_t GetBuildCount() const override { return buildCount; }
    uint8_t GetDefaultAlarmPriority() const override { return alarmPriority; }
    uint16_t GetRecipeCount() const override { return recipes; }
    uint16_t GetGraphBlockCount() const override { return graphBlocks; }
    uint16_t GetChartCount() const override { return charts; }
    uint8_t GetDefaultLanguage() const override { return language; }
    uint16_t GetConversionCount() const override { return conversions; }

    uint32_t buildCount = 17;
    uint8_t alarmPriority = 1;
    uint16_t recipes = 2;
    uint16_t graphBlocks = 2;
    uint16_t charts = 2;
    uint8_t language = 2;
    uint16_t conversions = 1;
};

} // namespace Halyard::Test
