/*
 * Brings up the communications of a load and then the table that ties them to the project's tag
 * rows, addresses and area names. The builder must be open before the set is created, and the
 * table comes last because it is built on the set and the lists filled before it. A failure before
 * that point leaves no table at all.
 */
#include <plc/CommunicationLoad.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <plc/AddressRecords.h>
#include <plc/TagRowReader.h>
#include <project/ProjectHeader.h>
#include <tags/PlcAccess.h>

#include <services/MemoryTrace.h>
#include <services/SystemMessages.h>

#include <exception>

namespace Plc {

CommunicationLoad::CommunicationLoad(std::shared_ptr<CommBuilderAbs> builder,
                                     std::shared_ptr<CommunicationManagerAbs> manager)
    : m_Builder(std::move(builder)), m_Manager(std::move(manager))
{}

CommunicationLoad::~CommunicationLoad() = default;

bool CommunicationLoad::Create(Runtime& runtime, Project::SectionStream& stream,
                               const Project::ProjectHeader& header)
{
    // The table of an earlier load refers to its set and rows.
    m_Table.reset();
    const std::uint8_t count = header.CommunicationCount();
    if (count > MaxCount) {
        SystemMessage::PostError("Too many communications: " + std::to_string(count) +
                                 " configured, at most " + std::to_string(MaxCount) +
                                 " are served");
        return false;
    }
    // Only a failure to open becomes a message here; an exception from a later step would leave
    // Create.
    try {
        const ConfigurationAbs* configuration = runtime.GetConfiguration();
        m_Builder->Open(configuration != nullptr ? configuration->GetCommIniPath() : "");
    } catch (const std::exception& error) {
        SystemMessage::PostError(error.what());
        return false;
    }
    m_Set = std::make_unique<CommunicationSet>(runtime, *m_Builder, count);
    CommunicationsCreator creator(*m_Set, m_Manager);
    const bool traced = MemoryTrace::IsStarted();
    if (traced) {
        MemoryTrace::PushMemoryStatus();
    }
    // The result is tested only further down, so that a failed creation still ends its memory
    // trace and hands its record and count to the tag layer.
    const bool created = creator.CreateAll();
    if (traced) {
        MemoryTrace::LogUsageSincePush("Communication creation");
    }
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    access.SetCommunicationRecord(m_Set->GetRecord());
    access.SetNumberOfCommunications(count);
    if (!created) {
        return false;
    }
    m_TagRows.clear();
    if (!ReadProjectTagRows(stream, header, m_TagRows)) {
        return false;
    }
    // Damaged addresses fail the load, but the rest is still set up.
    const bool addressesRead = ReadProjectAddresses(stream, header, m_Addresses);
    m_AreaNames = ReadProjectAreaNames(stream, header);
    // The header words are not passed in offset order: 324 goes before 320.
    m_Table = std::make_unique<CommunicationTable>(
        *m_Set, SpecialTagRows{header.U32(324), header.U32(320), header.U32(328)}, m_TagRows,
        m_Addresses, m_AreaNames);
    return addressesRead;
}

} // namespace Plc
