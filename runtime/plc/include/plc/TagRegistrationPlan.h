// The tags of a load grouped for their registration: every simple, array and structure tag of the
// PLC with all its elements, so that each goes to a communication in one call, and the start-up
// read and the print-out walk the same tags in the same order.
#pragma once

#include <plc/TagRow.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace DataModel {
class DataAbs;
}
namespace Tag {
class Value;
}

namespace Plc {

class CommunicationTable;

// One data object to register, as the project's tag record describes it (the 20 bytes of the tag
// definition record, in their order), with its value and data object.
struct TagRegistration
{
    std::uint32_t field0 = NoIndex;
    std::uint8_t kind = 255;
    std::uint8_t flags = 0;
    std::uint16_t field6 = 0xFFFF;
    std::uint32_t row = NoIndex;
    std::int32_t element = -1;
    std::uint32_t field16 = NoIndex;
    Tag::Value* value = nullptr;
    DataModel::DataAbs* data = nullptr;

    // The record's fields, little-endian; data from the value when there is one.
    static TagRegistration FromRecord(const std::array<std::uint8_t, 20>& record, Tag::Value* value,
                                      DataModel::DataAbs* data);
};

// Start-up flags of a plan record.
namespace StartupFlag {
constexpr std::uint8_t ReadAtStartup = 0x01;
constexpr std::uint8_t KeepInStep = 0x02;
constexpr std::uint8_t Always = 0x06;
} // namespace StartupFlag

struct PlanRecord
{
    // The sequence number of filler records, which stand for structure members nobody registered.
    static constexpr std::uint32_t Filler = NoIndex;

    std::uint32_t sequence = Filler;
    TagRegistration registration;
    // StartupFlag bits: always KeepInStep and bit 2, ReadAtStartup from the row's flag bit 0.
    std::uint8_t startupFlags = StartupFlag::Always;
    // The tag's reference communication; CommunicationTable::NoCommunication when it has none.
    std::uint8_t firstCommunication = 255;
    // Structure members: the member's description; others leave it zero.
    ElementDescription element{};
    // Simple tags: their row; null for the others.
    const TagRow* tagRow = nullptr;

    DataModel::DataAbs* GetData() const { return registration.data; }
    std::int32_t GetElementIndex() const { return registration.element; }
    bool IsFiller() const { return sequence == Filler; }
};

struct ArrayPlanEntry
{
    std::uint32_t row = NoIndex;
    // In element order.
    std::vector<PlanRecord> records;
    // Bit i allows the registration on communication i.
    std::uint8_t communicationMask = 0xFF;
};

struct StructurePlanEntry
{
    std::uint32_t row = NoIndex;
    // One per member, in member order; filler records for the members without a registration.
    std::vector<PlanRecord> records;
};

// Each pass over a map (registration, start-up read, print-out) walks it in its own iteration
// order; nothing changes the maps in between, so the n-th tag is the same tag in every pass.
class TagRegistrationPlan
{
public:
    // Several registrations of one simple row are all kept, next to each other.
    using SimpleMap = std::unordered_multimap<std::uint32_t, PlanRecord>;
    // Several arrays of one row stand next to each other: the control/status words of each
    // communication share their row.
    using ArrayMap = std::unordered_multimap<std::uint32_t, ArrayPlanEntry>;
    using StructureMap = std::unordered_map<std::uint32_t, StructurePlanEntry>;

    // Fills plan from the registrations of a load, numbered from 0 in their order; one with an
    // invalid row is skipped but keeps its number. Throws std::out_of_range for a structure member
    // beyond its row's element list.
    static void Build(const CommunicationTable& table, TagRegistrationPlan& plan,
                      const std::vector<TagRegistration>& registrations);

    SimpleMap& Simple() { return m_Simple; }
    const SimpleMap& Simple() const { return m_Simple; }
    ArrayMap& Arrays() { return m_Arrays; }
    const ArrayMap& Arrays() const { return m_Arrays; }
    StructureMap& Structures() { return m_Structures; }
    const StructureMap& Structures() const { return m_Structures; }

    // The rows named by registrations that were skipped because the project has no such row, in
    // the registrations' order; a registration without a row (all bits set) is not one of them.
    const std::vector<std::uint32_t>& MissingRows() const { return m_MissingRows; }

    // The number of registration masks that the registration makes: one per tag.
    std::size_t TagCount() const { return m_Simple.size() + m_Arrays.size() + m_Structures.size(); }

private:
    SimpleMap m_Simple;
    ArrayMap m_Arrays;
    StructureMap m_Structures;
    std::vector<std::uint32_t> m_MissingRows;
};

} // namespace Plc
