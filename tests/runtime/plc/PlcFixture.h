// A load's communication table made by hand: tag rows, address records and area names over a set
// whose communications record what reaches them.
#pragma once

#include <plc/CommunicationSet.h>
#include <plc/CommunicationTable.h>
#include <plc/TagRegistrationPlan.h>

#include <app/RuntimeImpl.h>

#include <support/FakeCommBuilder.h>
#include <support/RecordingCommunication.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

inline void PutLe32(std::uint8_t* at, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b) {
        at[b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
}

// A row of count elements with the flags, cycle, name id and the address record index per
// communication (missing ones: none).
inline Plc::TagRow MakeRow(std::uint16_t count, std::vector<std::uint32_t> addresses,
                           std::uint8_t flags = 0x03, std::uint16_t cycle = 1,
                           std::uint32_t nameId = Plc::NoIndex)
{
    Plc::TagRow row;
    row.bytes[0] = 48;
    row.bytes[2] = static_cast<std::uint8_t>(count);
    row.bytes[3] = static_cast<std::uint8_t>(count >> 8);
    PutLe32(row.bytes.data() + 4, nameId);
    row.bytes[8] = static_cast<std::uint8_t>(cycle);
    row.bytes[10] = flags;
    addresses.resize(8, Plc::NoIndex);
    for (std::size_t i = 0; i < 8; ++i) {
        PutLe32(row.bytes.data() + 16 + 4 * i, addresses[i]);
    }
    return row;
}

// A member at level whose name id is nameId on every communication; flags bit 1 starts an array.
inline Plc::ElementDescription Member(std::uint8_t level, std::uint32_t nameId,
                                      std::int32_t arrayIndex = 0x7FFFFFFF, std::uint8_t flags = 0)
{
    Plc::ElementDescription element;
    for (std::uint8_t i = 0; i < 8; ++i) {
        PutLe32(element.bytes.data() + 4 * i, nameId);
    }
    element.bytes[32] = level;
    element.bytes[33] = flags;
    PutLe32(element.bytes.data() + 36, static_cast<std::uint32_t>(arrayIndex));
    return element;
}

inline Plc::TagRow MakeStructureRow(std::vector<Plc::ElementDescription> members,
                                    std::vector<std::uint32_t> addresses,
                                    std::uint32_t nameId = Plc::NoIndex)
{
    Plc::TagRow row =
        MakeRow(static_cast<std::uint16_t>(members.size()), std::move(addresses), 0x03, 1, nameId);
    row.bytes[0] = 128;
    row.elements = std::move(members);
    return row;
}

inline Plc::AddressRecord NumericAddress(std::uint16_t word, std::uint8_t area = 0,
                                         bool active = true)
{
    Plc::AddressRecord record;
    record.numeric.words = {0, 1, 1, word};
    record.numeric.area = area;
    record.numeric.active = active ? 1u : 0u;
    record.symbolic.active = active ? 1u : 0u;
    return record;
}

inline Plc::TagRegistration Registration(std::uint32_t row, std::int32_t element,
                                         DataModel::DataAbs* data)
{
    Plc::TagRegistration registration;
    registration.row = row;
    registration.element = element;
    registration.data = data;
    return registration;
}

// count communications, each created with an AddressingCreator and a RecordingCommunication
// unless left out with SetUncreated before Table().
class PlcFixture
{
public:
    explicit PlcFixture(std::uint8_t count, bool commOff = false)
        : runtime(commOff, false, false, false), builder(count), set(runtime, builder, count)
    {
        for (std::uint8_t i = 0; i < count; ++i) {
            creators.push_back(std::make_shared<AddressingCreator>());
            communications.push_back(std::make_shared<RecordingCommunication>());
            set.SetCreator(i, creators.back());
            set.SetCommunication(i, i, kc::CommunicationProxy(communications.back()));
        }
        areas = {"R", "M"};
    }

    void SetUncreated(std::uint8_t i) { set.SetCommunication(i, -1, kc::CommunicationProxy()); }

    // Made once; it reads rows, addresses and areas through references, so later changes show.
    const Plc::CommunicationTable& Table()
    {
        if (!m_Table) {
            m_Table =
                std::make_unique<Plc::CommunicationTable>(set, specialRows, rows, addresses, areas);
        }
        return *m_Table;
    }

    RuntimeImpl runtime;
    FakeCommBuilder builder;
    Plc::CommunicationSet set;
    std::vector<std::shared_ptr<AddressingCreator>> creators;
    std::vector<std::shared_ptr<RecordingCommunication>> communications;
    Plc::SpecialTagRows specialRows;
    std::vector<Plc::TagRow> rows;
    std::vector<Plc::AddressRecord> addresses;
    std::vector<std::string> areas;

private:
    std::unique_ptr<Plc::CommunicationTable> m_Table;
};

} // namespace Halyard::Test
