// The tag step of a load on the PLC side: the registrations made from the project's tag list,
// the registration plan, its print-out and the registration of every tag with its
// communications. The plan and the masks stay for the start-up read.
#pragma once

#include <plc/TagRegistrationPlan.h>

#include <cstdint>
#include <vector>

namespace Tag {
struct TagListEntry;
}

namespace Plc {

class CommunicationTable;

class TagSetup
{
public:
    explicit TagSetup(const CommunicationTable& table) : m_Table(table) {}

    // The steps in load order; each false result comes after its message was posted, and the
    // load step fails then.
    bool BuildPlan(const std::vector<Tag::TagListEntry>& tags);
    void Print();
    bool Register();
    // All three.
    bool Run(const std::vector<Tag::TagListEntry>& tags);

    std::vector<TagRegistration>& GetRegistrations() { return m_Registrations; }
    TagRegistrationPlan& GetPlan() { return m_Plan; }
    const TagRegistrationPlan& GetPlan() const { return m_Plan; }
    // One per tag of the plan, in the order of the registration.
    const std::vector<std::uint8_t>& GetMasks() const { return m_Masks; }

private:
    const CommunicationTable& m_Table;
    std::vector<TagRegistration> m_Registrations;
    TagRegistrationPlan m_Plan;
    std::vector<std::uint8_t> m_Masks;
};

} // namespace Plc
