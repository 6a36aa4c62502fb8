// The PLC sections of a project description: tag rows with their element descriptions, tag
// address records and address-area names, as prjgen writes them.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace PrjTools {

struct ElementDescriptionEntry
{
    // Name text id per communication 0 to 7; 0xFFFFFFFF on the reference communication marks
    // the beginning of a sub-structure.
    std::array<uint32_t, 8> names{};
    uint8_t level = 0;
    uint8_t flags = 0;
    int32_t arrayIndex = 0x7FFFFFFF;
};

struct TagRowEntry
{
    uint16_t count = 1;
    uint32_t nameId = 0xFFFFFFFF;
    uint16_t cycle = 0;
    uint8_t flags = 0;
    // Address record index per communication; 0xFFFFFFFF: none.
    std::array<uint32_t, 8> addresses{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                      0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // A structure row: the descriptions follow the row in the file (count is their number).
    bool structure = false;
    std::vector<ElementDescriptionEntry> elements;
};

struct AddressEntry
{
    // Symbolic form when true, numeric otherwise.
    bool symbolic = false;
    std::array<uint16_t, 4> words{};
    uint8_t bit = 0;
    uint8_t area = 0;
    uint32_t textId = 0;
    std::array<uint32_t, 4> names{}; // device, program, structure, tag
    int32_t arrayIndex = 0x7FFFFFFF;
    uint32_t active = 1;
};

struct PlcSections
{
    bool present = false;
    std::vector<TagRowEntry> rows;
    std::vector<AddressEntry> addresses;
    std::vector<std::string> areaNames;
    // The tag rows of the control words, status words and PLC date/time (header 320, 324, 328).
    uint32_t controlWordsRow = 0xFFFFFFFF;
    uint32_t statusWordsRow = 0xFFFFFFFF;
    uint32_t dateTimeRow = 0xFFFFFFFF;
};

// Throws std::runtime_error with a reason for a value out of range.
void ParsePlcSections(const boost::property_tree::ptree& node, PlcSections& plc);
boost::property_tree::ptree PlcSectionsTree(const PlcSections& plc);

// Appends the three sections to the file's bytes and points the header at them (tag rows at
// 272/276, addresses at 280/284, area names at 496/500) and the three special rows.
void AppendPlcSections(const PlcSections& plc, std::vector<uint8_t>& file,
                       Project::ProjectHeader& header);

// Reads them back with the runtime's readers; absent when the header names none of them. An
// address whose bytes fit the numeric form is given in that form. False when the rows or the
// addresses do not lie in the file (their messages are posted).
bool ReadPlcSections(Project::SectionStream& stream, const Project::ProjectHeader& header,
                     PlcSections& plc);

} // namespace PrjTools
