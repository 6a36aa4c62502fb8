// The tag address section of the project file: 24-byte records, each holding a tag's PLC
// address in both forms, of which the communication's creator picks one.
#pragma once

#include <plc/TagRow.h>

#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Plc {

// Numeric form: words at 0, 2, 4 and 6, the bit at 8, the area number at 9, the address text id
// at 12, the active word at 16. Symbolic form: device, program, structure and tag name ids at 0,
// 4, 8 and 12, the array index at 16, the active word at 20. Little-endian.
constexpr std::size_t AddressRecordSize = 24;

AddressRecord DecodeAddressRecord(const std::uint8_t* bytes);

// The records that the header names (count at 280, offset at 284). False after posting "Wrong
// file structure (tag addresses)" when they do not lie inside the file; the list is empty then.
bool ReadProjectAddresses(Project::SectionStream& stream, const Project::ProjectHeader& header,
                          std::vector<AddressRecord>& records);

} // namespace Plc
