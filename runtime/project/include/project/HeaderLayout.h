// The field tables of the project header: settings by name and section references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Project {

// One setting: width 1, 2 or 4 bytes; bit >= 0 names one bit of a byte (read as 0 or 1).
struct HeaderField
{
    std::string_view name;
    uint16_t offset;
    uint8_t width;
    int8_t bit;
};

enum class SectionId
{
    ScriptInputTags,
    RecipeDescriptors,
    GraphBlocks,
    TagDefinitions,
    ParameterLists,
    DataCells,
    TagAddresses,
    TagNameTexts,
    ProjectTexts,
    ArrayTable,
    SystemMessages,
    Scripts,
    SecondScripts,
    VideoFiles,
    MultiFileImages,
    ScreenInfo,
    ClassIds,
    TagNameTable,
    ScreenFiles,
    ImageFiles,
    PairSet,
    ValueFormats,
    Conversions,
    TagFormatRefs,
};

// Where a section's count and offset lie. recordSize is the size of one record, or the least
// size of a record for sections of variable records (0 when not known here).
struct SectionField
{
    SectionId id;
    std::string_view name;
    uint16_t countOffset;
    uint8_t countWidth;
    uint16_t offsetOffset;
    uint16_t recordSize;
};

// The settings in header order, the build count and compiler version of the file head first.
std::span<const HeaderField> HeaderFields();
const HeaderField* FindHeaderField(std::string_view name);

std::span<const SectionField> SectionFields();
const SectionField& SectionFieldOf(SectionId id);

} // namespace Project
