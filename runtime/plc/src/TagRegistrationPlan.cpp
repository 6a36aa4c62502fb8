/*
 * Files tag registrations into a plan with three groups, picked by the kind of tag row:
 * structures, arrays and simple tags. Build numbers the registrations in list order, looks up
 * their rows in the communication table and stores a record for each valid one. A second pass then
 * completes the structures with filler records and sorts structure and array records by element.
 * Simple records keep the address of their row, so the table's rows must stay in place while the
 * plan is used.
 */
#include <plc/CommunicationTable.h>
#include <plc/TagRegistrationPlan.h>

#include <project/SectionStream.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Plc {

namespace {

PlanRecord MakeRecord(std::uint32_t sequence, const TagRegistration& registration,
                      const TagRow& row, std::uint8_t first)
{
    PlanRecord record;
    record.sequence = sequence;
    record.registration = registration;
    record.startupFlags =
        StartupFlag::Always | (row.Flag(0) ? StartupFlag::ReadAtStartup : std::uint8_t{0});
    record.firstCommunication = first;
    return record;
}

// Needs a row whose elements are set, as they are dereferenced unchecked. With 3 elements, members
// 0 to 2 pass; -1 and 3 throw, which ends the whole Build.
const ElementDescription& MemberDescription(const TagRow& row, std::int32_t member)
{
    const std::vector<ElementDescription>& elements = *row.elements;
    if (member < 0 || static_cast<std::size_t>(member) >= elements.size()) {
        throw std::out_of_range("structure member " + std::to_string(member) +
                                " beyond the tag row's " + std::to_string(elements.size()) +
                                " elements");
    }
    return elements[static_cast<std::size_t>(member)];
}

// Gives every member that no registration names a record of its own. With 4 elements and records
// for 1 and 3, fillers for 0 and 2 are appended behind them, so the entry must be sorted
// afterwards.
void AddFillers(const CommunicationTable& table, StructurePlanEntry& entry)
{
    const TagRow& row = table.GetTagRow(entry.row);
    const std::uint16_t count = row.ElementCount();
    std::vector<bool> present(count, false);
    for (const PlanRecord& record : entry.records) {
        const std::int32_t member = record.GetElementIndex();
        // Keeps the index inside the present vector; a record outside the range marks nothing.
        if (member >= 0 && member < count) {
            present[static_cast<std::size_t>(member)] = true;
        }
    }
    const std::uint8_t first = table.FindFirstCommunication(entry.row);
    for (std::uint16_t member = 0; member < count; ++member) {
        if (present[member]) {
            continue;
        }
        TagRegistration filler;
        // Only the element is set; the row number is found in the entry, not in the filler's
        // registration.
        filler.element = member;
        PlanRecord record = MakeRecord(PlanRecord::Filler, filler, row, first);
        record.element = MemberDescription(row, member);
        entry.records.push_back(record);
    }
}

void SortByElement(std::vector<PlanRecord>& records)
{
    // std::sort is not stable: records with the same element index may end up in any order among
    // themselves.
    std::sort(records.begin(), records.end(), [](const PlanRecord& a, const PlanRecord& b) {
        return a.GetElementIndex() < b.GetElementIndex();
    });
}

} // namespace

TagRegistration TagRegistration::FromRecord(const std::array<std::uint8_t, 20>& record,
                                            Tag::Value* value, DataModel::DataAbs* data)
{
    TagRegistration registration;
    registration.field0 = Project::Le32(record.data());
    registration.kind = record[4];
    registration.flags = record[5];
    registration.field6 = Project::Le16(record.data() + 6);
    registration.row = Project::Le32(record.data() + 8);
    // Converted to signed, so a stored 0xFFFFFFFF becomes -1, which MemberDescription refuses.
    registration.element = static_cast<std::int32_t>(Project::Le32(record.data() + 12));
    registration.field16 = Project::Le32(record.data() + 16);
    registration.value = value;
    registration.data = data;
    return registration;
}

// Adds to the plan without emptying it first. An exception leaves the plan partly filled.
void TagRegistrationPlan::Build(const CommunicationTable& table, TagRegistrationPlan& plan,
                                const std::vector<TagRegistration>& registrations)
{
    std::uint32_t sequence = 0;
    for (const TagRegistration& registration : registrations) {
        // The number is taken before the row is checked, so skipped registrations leave gaps: if
        // the second of three is invalid, the records carry 0 and 2.
        const std::uint32_t number = sequence++;
        if (!table.IsValidTag(registration.row)) {
            // NoIndex means that no row was given and is passed over silently; other invalid rows
            // are noted as missing.
            if (registration.row != NoIndex) {
                plan.m_MissingRows.push_back(registration.row);
            }
            continue;
        }
        const TagRow& row = table.GetTagRow(registration.row);
        const std::uint8_t first = table.FindFirstCommunication(registration.row);
        PlanRecord record = MakeRecord(number, registration, row, first);
        // Asked before the array test, so a row that answers to both is filed as a structure.
        if (table.IsStructureTag(registration.row)) {
            record.element = MemberDescription(row, registration.element);
            StructurePlanEntry& entry = plan.m_Structures[registration.row];
            entry.row = registration.row;
            entry.records.push_back(record);
        } else if (table.IsArrayTag(registration.row)) {
            auto found = plan.m_Arrays.find(registration.row);
            if (found == plan.m_Arrays.end()) {
                found = plan.m_Arrays.emplace(registration.row, ArrayPlanEntry{});
            }
            found->second.row = registration.row;
            found->second.records.push_back(record);
        } else {
            record.tagRow = &row;
            plan.m_Simple.emplace(registration.row, record);
        }
    }
    // Fillers have to wait until all registrations are filed; earlier, a member named later in the
    // list would get a filler as well. Arrays get none.
    for (auto& [row, entry] : plan.m_Structures) {
        AddFillers(table, entry);
        SortByElement(entry.records);
    }
    for (auto& [row, entry] : plan.m_Arrays) {
        SortByElement(entry.records);
    }
}

} // namespace Plc
