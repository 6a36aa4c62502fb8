// The communications step of a project load: the run mode's builder opened with Comm.ini, the
// communication set of the load, and every communication created and made reachable.
#pragma once

#include <plc/CommBuilder.h>
#include <plc/CommunicationSet.h>
#include <plc/CommunicationsCreator.h>

#include <cstdint>
#include <memory>

class Runtime;

namespace Project {
class ProjectHeader;
}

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

    // False, with its message posted, for a count above eight, a Comm.ini that cannot be read or
    // a communication that could not be set up; PlcAccess reaches the created ones afterwards.
    bool Create(Runtime& runtime, const Project::ProjectHeader& header);

    const CommunicationSet* GetSet() const { return m_Set.get(); }
    CommBuilderAbs& GetBuilder() const { return *m_Builder; }

private:
    std::shared_ptr<CommBuilderAbs> m_Builder;
    std::shared_ptr<CommunicationManagerAbs> m_Manager;
    std::unique_ptr<CommunicationSet> m_Set;
};

} // namespace Plc
