/*
 * Answers lookups that join the project's tag rows, address records and area names with the
 * communications of the set. A tag row yields one address index per communication, and that index
 * leads to the address record. Whether a record is active also depends on how the communication
 * addresses its data, so the creators should be in the set before the answers are relied on.
 * Registration flags and cycles build on these lookups, with special handling for the date/time
 * and status word rows.
 */
#include <plc/CommBuilder.h>
#include <plc/CommunicationTable.h>

#include <linkpatchbay/Exception.h>
#include <services/SystemMessages.h>

#include <boost/lexical_cast.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace Plc {

namespace {

// The set-up library's rule for numbers of Comm.ini: digits with an optional sign, a minus
// wrapping modulo 65536, nothing above 65535.
std::uint16_t ToUInt16(const std::string& text)
{
    try {
        // For example, "10" gives 10 and "-1" gives 65535, while "70000", "10s" and an empty text
        // throw.
        return boost::lexical_cast<std::uint16_t>(text);
    } catch (const boost::bad_lexical_cast&) {
        throw KCJ::BadConversion("Conversion of '" + text + "' to numeric type failed");
    }
}

} // namespace

CommunicationTable::CommunicationTable(const CommunicationSet& set, SpecialTagRows rows,
                                       const std::vector<TagRow>& tagRows,
                                       const std::vector<AddressRecord>& addresses,
                                       const std::vector<std::string>& areaNames)
    : m_Set(set), m_Rows(rows), m_TagRows(tagRows), m_Addresses(addresses), m_AreaNames(areaNames)
{}

const AddressRecord* CommunicationTable::FindAddress(std::uint32_t row, std::uint8_t i) const
{
    if (!IsValidTag(row)) {
        return nullptr;
    }
    // Both steps are checked, because a valid row may still carry an index that leads to no
    // address. The pointer returned refers to an element of m_Addresses, so the caller must not
    // delete it.
    const std::uint32_t index = m_TagRows[row].AddressIndex(i);
    return IsValidAddress(index) ? &m_Addresses[index] : nullptr;
}

bool CommunicationTable::HasActiveAddress(std::uint32_t row, std::uint8_t i) const
{
    const AddressRecord* record = FindAddress(row, i);
    return record != nullptr && record->IsActive(UsesNumericAddresses(i));
}

bool CommunicationTable::NeedsAlarmCheck(std::uint8_t kind, std::uint32_t row) const
{
    return kind == 1 && IsValidTag(row) && m_TagRows[row].Flag(3);
}

std::uint8_t CommunicationTable::FindFirstCommunication(std::uint32_t row) const
{
    // The lowest index wins when a row has active addresses in several communications.
    for (std::uint8_t i = 0; i < GetNumCommunications(); ++i) {
        if (HasActiveAddress(row, i)) {
            return i;
        }
    }
    return NoCommunication;
}

std::uint8_t CommunicationTable::GetRegistrationFlags(std::uint32_t row, std::uint8_t i) const
{
    if (row == m_Rows.dateTime) {
        return IoMode::Read | IoMode::Write;
    }
    // Write is the result for a row without an active address here; an active one replaces it with
    // what its flags say. Flags 0 and 5 give Read and Write, flag 3 alone gives CyclicRead, and
    // none of them gives 0. The status word row gets CyclicWrite on top in either case.
    std::uint8_t flags = IoMode::Write;
    if (HasActiveAddress(row, i)) {
        const TagRow& tagRow = GetTagRow(row);
        flags = 0;
        if (tagRow.Flag(3)) {
            flags |= IoMode::CyclicRead;
        }
        if (tagRow.Flag(1) || tagRow.Flag(0)) {
            flags |= IoMode::Read;
        }
        if (tagRow.Flag(5)) {
            flags |= IoMode::Write;
        }
    }
    if (row == m_Rows.statusWords) {
        flags |= IoMode::CyclicWrite;
    }
    return flags;
}

const std::string& CommunicationTable::GetAddressAreaName(std::uint8_t k) const
{
    if (k >= m_AreaNames.size()) {
        throw std::out_of_range("area index " + std::to_string(k) + ", the project has " +
                                std::to_string(m_AreaNames.size()) + " area names");
    }
    return m_AreaNames[k];
}

std::uint16_t CommunicationTable::GetCycle(std::uint32_t row, std::uint8_t i) const
{
    // The status words take their cycle from the communication's parameters, not from their tag
    // row.
    if (row == m_Rows.statusWords) {
        return GetLifeTimeCycle(i);
    }
    return GetTagRow(row).Cycle();
}

std::uint16_t CommunicationTable::GetLifeTimeCycle(std::uint8_t i) const
{
    try {
        return ToUInt16(GetBuilder().GetParameters(i).LifeTimeCycle);
    } catch (const std::exception& error) {
        // The setting is parsed again on each call, so this bit limits the message to one per
        // communication.
        if (!m_LifeTimeCycleReported.test(i)) {
            m_LifeTimeCycleReported.set(i);
            SystemMessage::PostError(std::string("LifeTimeCycle is invalid (use default 10s): ") +
                                     error.what());
        }
    }
    return DefaultLifeTimeCycle;
}

} // namespace Plc
