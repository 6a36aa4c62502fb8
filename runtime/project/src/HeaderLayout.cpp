/*
 * Maps names and section ids to byte positions in the project header. ProjectHeader takes a row
 * from here and does the actual reading and writing, so the two tables decide which bytes its Get,
 * Set, Section and SetSection touch. Single values are found by name and sections by id, both by a
 * linear search that gives the first match. The tables live as long as the program, so returned
 * spans, pointers and references stay valid. Not every header value has a row: the project name's
 * length and offset at 228 and 232 are in neither table.
 */
#include "project/HeaderLayout.h"

#include <array>
#include <stdexcept>

namespace Project {
namespace {

// Negative because bit 0 is a real position; ProjectHeader tests for bit >= 0 to tell a flag from
// a whole value.
constexpr int8_t NoBit = -1;

// Each row holds name, byte offset, width in bytes and bit. Flags can share a byte: 337 holds
// WebUseCertificate, WebRedirectHttp and WebPathsInAppl as bits 0, 1 and 2. A row must lie inside
// ProjectHeader::Size, since bytes beyond it read as 0 and writes there are dropped.
// ProjectHeader::TransitionDuration reads offset 214 by its number, so moving that row alone would
// split the two.
constexpr HeaderField Fields[] = {
    {"CompilerVersion", 12, 4, NoBit},
    {"BuildCount", 16, 4, NoBit},
    {"TargetPlatform", 36, 1, NoBit},
    {"ProjectFlag37", 37, 1, NoBit},
    {"SystemMessageScreen", 38, 1, NoBit},
    {"SystemMessageFlags", 39, 1, NoBit},
    {"SystemMessageWord", 40, 2, NoBit},
    {"ProjectFlag42", 42, 1, NoBit},
    {"HelpScreenFlag", 43, 1, NoBit},
    {"TouchEnable", 68, 1, NoBit},
    {"ProjectPercent69", 69, 1, NoBit},
    {"ProjectPercent71", 71, 1, NoBit},
    {"DisplayWidth", 72, 2, NoBit},
    {"DisplayHeight", 74, 2, NoBit},
    {"SettingsRecord13", 77, 1, NoBit},
    {"SettingsRecord14", 78, 1, NoBit},
    {"SettingsRecord12", 79, 1, NoBit},
    {"SettingsRecord10", 80, 1, NoBit},
    {"SettingsRecord9", 81, 1, NoBit},
    {"SettingsRecord11", 82, 1, NoBit},
    {"SettingsRecord1", 84, 4, NoBit},
    {"SettingsRecord5", 88, 4, NoBit},
    {"SettingsRecord7", 92, 4, NoBit},
    {"SettingsRecord3", 96, 4, NoBit},
    {"SettingsRecord0", 100, 4, NoBit},
    {"SettingsRecord4", 104, 4, NoBit},
    {"SettingsRecord6", 108, 4, NoBit},
    {"SettingsRecord2", 112, 4, NoBit},
    {"SettingsRecord8", 116, 4, NoBit},
    {"ProjectFlag120Bit0", 120, 1, 0},
    {"ProjectFlag120Bit1", 120, 1, 1},
    {"ProjectWord122", 122, 2, NoBit},
    {"AlarmServiceSetting", 124, 2, NoBit},
    {"ProjectWord126", 126, 2, NoBit},
    {"ProjectWord128", 128, 2, NoBit},
    {"ProjectWord130", 130, 2, NoBit},
    {"DefaultAlarmPriority", 132, 1, NoBit},
    {"Colour136", 136, 4, NoBit},
    {"Colour140", 140, 4, NoBit},
    {"Colour144", 144, 4, NoBit},
    {"ProjectFlag148Bit0", 148, 1, 0},
    {"ProjectFlag148Bit1", 148, 1, 1},
    {"ProjectFlag148Bit2", 148, 1, 2},
    {"ProjectByte149", 149, 1, NoBit},
    {"TouchTagId", 152, 4, NoBit},
    {"DataDirectoryTextId", 180, 4, NoBit},
    {"ChartSelectionCount", 202, 2, NoBit},
    {"CommunicationCount", 212, 1, NoBit},
    {"ProjectFlag213", 213, 1, NoBit},
    {"TransitionDuration", 214, 2, NoBit},
    {"ProjectText216", 216, 4, NoBit},
    {"DateTimeFormatTextId", 224, 4, NoBit},
    {"StartScriptId", 244, 2, NoBit},
    {"WebMaxClients", 334, 2, NoBit},
    {"WebMode", 336, 1, NoBit},
    {"WebUseCertificate", 337, 1, 0},
    {"WebRedirectHttp", 337, 1, 1},
    {"WebPathsInAppl", 337, 1, 2},
    {"WebServerPort", 338, 2, NoBit},
    {"WebCertificatePath", 340, 4, NoBit},
    {"WebPrivateKeyPath", 344, 4, NoBit},
    {"WebLinkSetting", 348, 4, NoBit},
    {"DefaultLanguage", 357, 1, NoBit},
    {"ProjectText464", 464, 4, NoBit},
    {"ProjectWord472", 472, 4, NoBit},
    {"UserLoggerEnabled", 501, 1, 0},
    {"UserLoggerDayRecord", 501, 1, 1},
    {"UserLoggerSystemMessages", 501, 1, 2},
    {"UserLoggerRecordsPerFile", 502, 2, NoBit},
    {"UserLoggerFileCount", 504, 2, NoBit},
    {"UserLoggerFileSizeMB", 506, 2, NoBit},
    {"UserLoggerDirectoryTextId", 508, 4, NoBit},
    {"ImageCount", 526, 2, NoBit},
    {"SystemImageId0", 564, 4, NoBit},
    {"SystemImageId1", 568, 4, NoBit},
    {"SystemImageId2", 572, 4, NoBit},
    {"SystemImageId3", 576, 4, NoBit},
    {"SystemImageId4", 580, 4, NoBit},
    {"SystemImageId5", 584, 4, NoBit},
    {"SystemImageId6", 588, 4, NoBit},
    {"SystemImageId7", 592, 4, NoBit},
    {"SystemImageId8", 596, 4, NoBit},
    {"SystemImageId9", 600, 4, NoBit},
    {"SystemImageId10", 604, 4, NoBit},
    {"SystemImageId11", 608, 4, NoBit},
    {"SystemImageId12", 612, 4, NoBit},
    {"SystemImageId13", 616, 4, NoBit},
    {"SystemImageId14", 620, 4, NoBit},
    {"SystemImageId15", 624, 4, NoBit},
    {"SystemImageId16", 628, 4, NoBit},
    {"SystemImageId17", 632, 4, NoBit},
    {"SystemImageId18", 636, 4, NoBit},
    {"SystemImageId19", 640, 4, NoBit},
    {"SystemImageId20", 644, 4, NoBit},
};

// Each row holds id, name, count offset, count width, the offset of the file position, and a
// record size. TagNameTable, for example, has a two-byte count at 516, its file position at 512
// and records of 12 bytes. The file position is read as four bytes for every row, while the count
// takes 1, 2 or 4. ImageFiles has its count at 526, the same bytes as the ImageCount field, so
// writing one changes the other.
constexpr SectionField Sections[] = {
    {SectionId::ScriptInputTags, "ScriptInputTags", 158, 2, 160, 4},
    {SectionId::RecipeDescriptors, "RecipeDescriptors", 188, 2, 184, 52},
    {SectionId::GraphBlocks, "GraphBlocks", 190, 2, 192, 68},
    {SectionId::TagDefinitions, "TagDefinitions", 236, 4, 240, 20},
    {SectionId::ParameterLists, "ParameterLists", 266, 2, 268, 0},
    {SectionId::DataCells, "DataCells", 272, 4, 276, 0},
    {SectionId::TagAddresses, "TagAddresses", 280, 4, 284, 24},
    {SectionId::TagNameTexts, "TagNameTexts", 292, 4, 288, 12},
    {SectionId::ProjectTexts, "ProjectTexts", 300, 4, 296, 12},
    {SectionId::ArrayTable, "ArrayTable", 314, 2, 316, 8},
    {SectionId::SystemMessages, "SystemMessages", 372, 2, 368, 8},
    {SectionId::Scripts, "Scripts", 400, 2, 404, 8},
    {SectionId::SecondScripts, "SecondScripts", 402, 2, 412, 8},
    {SectionId::VideoFiles, "VideoFiles", 480, 2, 476, 12},
    {SectionId::MultiFileImages, "MultiFileImages", 482, 2, 484, 8},
    {SectionId::ScreenInfo, "ScreenInfo", 490, 2, 492, 44},
    {SectionId::ClassIds, "ClassIds", 500, 1, 496, 0},
    {SectionId::TagNameTable, "TagNameTable", 516, 2, 512, 12},
    {SectionId::ScreenFiles, "ScreenFiles", 518, 2, 520, 16},
    {SectionId::ImageFiles, "ImageFiles", 526, 2, 528, 12},
    {SectionId::PairSet, "PairSet", 534, 2, 536, 4},
    {SectionId::ValueFormats, "ValueFormats", 542, 2, 544, 28},
    {SectionId::Conversions, "Conversions", 550, 2, 552, 8},
    {SectionId::TagFormatRefs, "TagFormatRefs", 556, 4, 560, 8},
};

} // namespace

std::span<const HeaderField> HeaderFields()
{
    return Fields;
}

// The comparison is exact, including case. An unknown name gives null, which callers must test
// before they pass the row to ProjectHeader::Get or Set.
const HeaderField* FindHeaderField(std::string_view name)
{
    for (const HeaderField& field : Fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

std::span<const SectionField> SectionFields()
{
    return Sections;
}

// Returns a reference, so a missing row cannot be expressed and throws instead. A new SectionId
// needs its row in Sections before ProjectHeader::Section or SetSection is called with it.
const SectionField& SectionFieldOf(SectionId id)
{
    for (const SectionField& field : Sections) {
        if (field.id == id) {
            return field;
        }
    }
    throw std::logic_error("unknown project section");
}

} // namespace Project
