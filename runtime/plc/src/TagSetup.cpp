/*
 * Takes a tag list through three stages: build the plan, print it, register it. The stages share
 * m_Plan, so BuildPlan has to come before the other two, as Run does it. Exceptions while building
 * or registering become a posted system message and a false result.
 */
#include <plc/CommunicationTable.h>
#include <plc/TagPlanPrinter.h>
#include <plc/TagRegistration.h>
#include <plc/TagSetup.h>

#include <project/TagModelSink.h>
#include <services/SystemMessages.h>

#include <exception>

namespace Plc {

bool TagSetup::BuildPlan(const std::vector<Tag::TagListEntry>& tags)
{
    m_Registrations.clear();
    m_Registrations.reserve(tags.size());
    for (const Tag::TagListEntry& entry : tags) {
        m_Registrations.push_back(
            TagRegistration::FromRecord(entry.record, entry.value, entry.data));
    }
    // Build only adds to a plan, so records of an earlier list would otherwise remain.
    m_Plan = TagRegistrationPlan();
    try {
        TagRegistrationPlan::Build(m_Table, m_Plan, m_Registrations);
    } catch (const std::exception& error) {
        SystemMessage::PostError(error.what());
        return false;
    }
    return true;
}

void TagSetup::Print()
{
    TagPlanPrinter(m_Table).Print(m_Plan);
}

bool TagSetup::Register()
{
    m_Masks.clear();
    try {
        TagRegistrar(m_Table).RegisterAll(m_Plan, m_Masks);
    } catch (const std::exception& error) {
        SystemMessage::PostError(error.what());
        return false;
    }
    return true;
}

bool TagSetup::Run(const std::vector<Tag::TagListEntry>& tags)
{
    // A failed build may leave a partial plan, which must be neither printed nor registered.
    if (!BuildPlan(tags)) {
        return false;
    }
    Print();
    return Register();
}

} // namespace Plc
