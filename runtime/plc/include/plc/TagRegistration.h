// Hands every tag of the registration plan to the communications that can serve it: simple tags
// as one record, arrays with one child per element, structures as a tree of sub-structures,
// arrays and leaves built from the members' nesting levels. The result is one registration mask
// per tag, which the start-up read consumes in the same order.
#pragma once

#include <plc/TagAddressBuilder.h>
#include <plc/TagRegistrationPlan.h>

#include <manager/CoreTypes.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Plc {

class CommunicationTable;

class TagRegistrar
{
public:
    static constexpr const char* RejectedText = "Communication REJECTES registration of tag";
    static constexpr const char* LevelError = "GFX file inconsistent: struct level";

    explicit TagRegistrar(const CommunicationTable& table);

    // Appends one mask per tag (bit i: communication i accepted it): the simple tags, then the
    // arrays, then the structures, each map in its iteration order; then tells every
    // communication that no more tags follow. Inconsistent structure levels throw
    // std::logic_error (LevelError) and a row outside the tag rows std::out_of_range; the masks
    // appended before stay.
    void RegisterAll(const TagRegistrationPlan& plan, std::vector<std::uint8_t>& masks);

    void RegisterSimpleTags(const TagRegistrationPlan::SimpleMap& map,
                            std::vector<std::uint8_t>& masks);
    void RegisterArrayTags(const TagRegistrationPlan::ArrayMap& map,
                           std::vector<std::uint8_t>& masks);
    void RegisterStructureTags(const TagRegistrationPlan::StructureMap& map,
                               std::vector<std::uint8_t>& masks);

    std::uint8_t RegisterSimpleTagOnAll(const PlanRecord& record);
    std::uint8_t RegisterArrayTagOnAll(const ArrayPlanEntry& entry);
    std::uint8_t RegisterStructureTagOnAll(const StructurePlanEntry& entry);

    // True when communication i accepted the tag; an aggregate without elements counts as
    // accepted without anything being sent.
    bool RegisterSimpleTag(const PlanRecord& record, std::uint8_t i);
    bool RegisterArrayTag(const ArrayPlanEntry& entry, std::uint8_t i);
    bool RegisterStructureTag(const StructurePlanEntry& entry, std::uint8_t i);

    // None without an address record on communication i. An address the creator cannot make is
    // reported under the communication and gives none: the tag is left out there.
    TagAddressBuilder::Address FindTagAddress(std::uint32_t row, std::uint8_t i);
    // False, silently, for a communication that was not created; a refusal is reported.
    bool RegisterTag(const kc::Core::AddressedTag& tag, std::uint8_t i);
    void ReportUncreatedCommunications();
    void FinishRegistration();

    // The tags that no communication took for a cause of the project itself (a row, an address
    // record or a communication it lacks), counted per cause; one warning line per cause in the
    // log, with the first few tags, so that a project of many such tags does not flood it.
    void NoteUnregistered(std::uint32_t row, std::uint8_t mask);
    void NoteDropped(const std::string& cause, const std::string& tag);
    void ReportDropped();
    static constexpr std::size_t NamedDrops = 5;

    // "3", "1 and 3", "0, 1 and 5".
    static std::string FormatCommunicationList(const std::vector<std::uint8_t>& indices);

private:
    const CommunicationTable& m_Table;
    TagAddressBuilder m_Addresses;
    std::vector<bool> m_Created;
    struct Dropped
    {
        std::size_t count = 0;
        std::vector<std::string> first;
    };
    std::map<std::string, Dropped> m_Dropped;
};

} // namespace Plc
