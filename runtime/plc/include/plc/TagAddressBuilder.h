// Turns a tag's address record, or a member name and index, into the tag address that the
// creator of a communication makes for its driver.
#pragma once

#include <linkpatchbay/CreatorAbs.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Plc {

class CommunicationTable;
struct AddressRecord;

// Every result is empty when communication i has no creator or its creator gives none. The
// creators' exceptions, and std::out_of_range for an area number beyond the area names, pass.
class TagAddressBuilder
{
public:
    using Address = std::shared_ptr<KCJ::TagAddressProperties>;

    // The largest int: no array index, which the symbolic address replaces by its default.
    static constexpr std::int32_t NoArrayIndex = 0x7FFFFFFF;

    explicit TagAddressBuilder(const CommunicationTable& table) : m_Table(table) {}

    Address MakeAddress(const AddressRecord& record, std::uint8_t i) const;
    // A symbolic address of the name alone; a numeric creator gets an all-zero address. The text
    // must outlive the address: symbolic addresses keep a reference to it.
    Address MakeSymbolicAddress(std::uint8_t i, const std::string& text, std::int32_t index) const;
    Address MakeNamedAddress(std::uint8_t i, std::uint32_t stringId, std::int32_t index) const;
    Address MakeEmptyAddress(std::uint8_t i) const;

private:
    const CommunicationTable& m_Table;
};

} // namespace Plc
