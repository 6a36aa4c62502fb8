/*
 * Turns the address records of a project into address objects, made by the creator that belongs to
 * the given communication. The table decides whether that communication takes numeric or symbolic
 * addresses. The named and the empty address are both made through MakeSymbolicAddress. A
 * communication without a creator yields null, which callers must test for, and exceptions raised
 * on the way pass through to them.
 */
#include <plc/CommunicationTable.h>
#include <plc/TagAddressBuilder.h>

#include <linkpatchbay/GfxPlcAddressSymbolic.h>
#include <linkpatchbay/NumericTagAddress.h>

namespace Plc {

namespace {

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

TagAddressBuilder::Address TagAddressBuilder::MakeAddress(const AddressRecord& record,
                                                          std::uint8_t i) const
{
    const std::shared_ptr<KCJ::CreatorAbs>& creator = m_Table.GetCreator(i);
    // Null tells TagRegistrar that the tag cannot be registered on this communication; it is not
    // treated as an error here.
    if (!creator) {
        return nullptr;
    }
    if (m_Table.UsesNumericAddresses(i)) {
        const NumericAddress& numeric = record.numeric;
        KCJ::NumericTagAddress address;
        address.Word1 = numeric.words[0];
        address.Word2 = numeric.words[1];
        address.Word3 = numeric.words[2];
        address.Word4 = numeric.words[3];
        address.Bit = numeric.bit;
        address.AreaName = m_Table.GetAddressAreaName(numeric.area);
        address.AddressText = m_Table.GetProjectString(numeric.textId);
        return creator->CreateNumericTagAddress(address);
    }
    const SymbolicAddress& symbolic = record.symbolic;
    const KCJ::GfxPlcAddressSymbolic address(
        m_Table.GetProjectString(symbolic.deviceId), m_Table.GetProjectString(symbolic.programId),
        m_Table.GetProjectString(symbolic.structureId), m_Table.GetProjectString(symbolic.tagId),
        KCJ::Validated<int>(symbolic.arrayIndex));
    return creator->CreateSymbolicTagAddress(address);
}

TagAddressBuilder::Address TagAddressBuilder::MakeSymbolicAddress(std::uint8_t i,
                                                                  const std::string& text,
                                                                  std::int32_t index) const
{
    const std::shared_ptr<KCJ::CreatorAbs>& creator = m_Table.GetCreator(i);
    if (!creator) {
        return nullptr;
    }
    if (m_Table.UsesNumericAddresses(i)) {
        // Text and index are dropped on a numeric communication: each part of a structure gets the
        // same default address there.
        return creator->CreateNumericTagAddress(KCJ::NumericTagAddress{});
    }
    return creator->CreateSymbolicTagAddress(
        KCJ::GfxPlcAddressSymbolic(text, KCJ::Validated<int>(index)));
}

TagAddressBuilder::Address TagAddressBuilder::MakeNamedAddress(std::uint8_t i,
                                                               std::uint32_t stringId,
                                                               std::int32_t index) const
{
    return MakeSymbolicAddress(i, m_Table.GetProjectString(stringId), index);
}

TagAddressBuilder::Address TagAddressBuilder::MakeEmptyAddress(std::uint8_t i) const
{
    // NoArrayIndex rather than 0, because 0 would name the first element of an array.
    return MakeSymbolicAddress(i, EmptyText(), NoArrayIndex);
}

} // namespace Plc
