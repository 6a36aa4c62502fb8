// The communications step of a project load: the run mode's builder opened with Comm.ini, the
// communication set of the load, and every communication created and made reachable.
#pragma once

#include <plc/CommBuilder.h>
#include <plc/CommunicationSet.h>
#include <plc/CommunicationTable.h>
#include <plc/CommunicationsCreator.h>
#include <plc/TagRow.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Runtime;

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Plc {

class CommunicationLoad
{
public:
    // The tag rows keep eight address slots: a larger count would read past them.
    static constexpr std::uint8_t MaxCount = MaxCommunications;

    // Null manager: the process-wide one.
    CommunicationLoad(std::shared_ptr<CommBuilderAbs> builder,
                      std::shared_ptr<CommunicationManagerAbs> manager = nullptr);
    ~CommunicationLoad();

    // False, with its message posted, for a count above eight, a Comm.ini that cannot be read, a
    // communication that could not be set up, damaged tag rows or tag addresses; PlcAccess
    // reaches the created communications afterwards. Damaged area names are left out.
    bool Create(Runtime& runtime, Project::SectionStream& stream,
                const Project::ProjectHeader& header);

    const CommunicationSet* GetSet() const { return m_Set.get(); }
    // Made once the tag rows are read; null before.
    const CommunicationTable* GetTable() const { return m_Table.get(); }
    CommBuilderAbs& GetBuilder() const { return *m_Builder; }

private:
    std::shared_ptr<CommBuilderAbs> m_Builder;
    std::shared_ptr<CommunicationManagerAbs> m_Manager;
    std::unique_ptr<CommunicationSet> m_Set;
    std::vector<TagRow> m_TagRows;
    std::vector<AddressRecord> m_Addresses;
    std::vector<std::string> m_AreaNames;
    std::unique_ptr<CommunicationTable> m_Table;
};

} // namespace Plc
