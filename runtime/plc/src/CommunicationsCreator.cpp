/*
 * Brings up the communications of a project one after the other and stores the results in the
 * CommunicationSet. For each index, the creator is fetched from the builder, stored and
 * configured, then turned into connection properties, from which the manager creates the
 * communication. The proxy goes into the set, the manager number goes to the runtime as well, and
 * a state tag is registered last. A failure ends the work on that index, not on the ones after it.
 * Exceptions caught on the way become system messages instead of ending the project load.
 */
#include <plc/CommBuilder.h>
#include <plc/CommunicationSet.h>
#include <plc/CommunicationsCreator.h>

#include <app/Runtime.h>
#include <tags/ConnectionStatus.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>

#include <core/tag/SpecialTag.h>
#include <datamodel/Data.h>
#include <error/MessageAbs.h>
#include <manager/Manager.h>
#include <services/SerialConfiguration.h>
#include <services/SystemMessages.h>

#include <exception>

namespace Plc {

void ReportCommunicationError(std::uint32_t index, const std::string& message,
                              const std::optional<std::string>& detail)
{
    // With index 2, message "Communication creation failed" and detail "timeout", the text reads
    // "Communication 2: Communication creation failed: timeout".
    std::string text = "Communication " + std::to_string(index) + ": " + message;
    if (detail) {
        text += ": " + *detail;
    }
    SystemMessage::PostError(text, SystemMessage::Action::Continue);
}

int ProcessCommunicationManager::CreateCommunication(
    const kc::Core::ConnectionProperties& properties)
{
    return kc::Manager::Instance().CreateCommunication(properties);
}

kc::CommunicationProxy ProcessCommunicationManager::GetCommunication(int number)
{
    return kc::Manager::Instance().GetCommunication(number);
}

std::shared_ptr<kc::Error::MessageAbs> ProcessCommunicationManager::TakeLastErrorMessage()
{
    return kc::Manager::Instance().GetLastErrorMessage(true);
}

CommunicationsCreator::CommunicationsCreator(CommunicationSet& set,
                                             std::shared_ptr<CommunicationManagerAbs> manager)
    : m_Set(set),
      m_Manager(manager ? std::move(manager) : std::make_shared<ProcessCommunicationManager>())
{}

CommunicationsCreator::~CommunicationsCreator() = default;

bool CommunicationsCreator::CreateAll()
{
    // The old mapping is destroyed before its successor is constructed. It has to exist before the
    // loop, because ApplySerialOverride treats an absent mapping as no override.
    m_SerialMapping.reset();
    m_SerialMapping =
        std::make_unique<Tiller::Utility::SerialConfiguration>(m_Set.GetRuntime().GetServiceView());
    bool allCreated = true;
    for (std::uint32_t i = 0; i < m_Set.GetCount(); ++i) {
        // The loop goes on after a failure, so one bad communication does not keep the later ones
        // from being created.
        if (!CreateCommunication(i)) {
            allCreated = false;
        }
    }
    return allCreated;
}

bool CommunicationsCreator::CreateCommunication(std::uint32_t i)
{
    const std::shared_ptr<KCJ::CreatorAbs> creator = GetCreator(i);
    if (!creator) {
        return false;
    }
    // Stored before anything below can fail, so the set can still tell the addressing kind of a
    // communication that was not created.
    m_Set.SetCreator(i, creator);
    // The serial port, build count and storage path must be set before InitProperties asks this
    // creator for its properties.
    ConfigureCreator(*creator, i);
    const std::shared_ptr<KCJ::ConnectionProperties> bag = InitProperties(*creator, i);
    if (!bag || bag->Empty()) {
        return false;
    }
    const kc::CommunicationProxy proxy = CreateCommunicationFromProperties(i, *bag);
    // A communication the manager refused has been reported; the project loads without it.
    return !proxy || RegisterStateTag(static_cast<std::uint8_t>(i), proxy);
}

std::shared_ptr<KCJ::CreatorAbs> CommunicationsCreator::GetCreator(std::uint32_t i)
{
    try {
        // An exception is reported and becomes a null creator. A null returned by the builder
        // itself passes through without a message.
        return m_Set.GetBuilder().GetCreator(i);
    } catch (const std::exception& error) {
        ReportCommunicationError(i, error.what());
    }
    return nullptr;
}

void CommunicationsCreator::ConfigureCreator(KCJ::CreatorAbs& creator, std::uint32_t i)
{
    ApplySerialOverride(creator, i);
    Runtime& runtime = m_Set.GetRuntime();
    creator.SetBuildCount(runtime.GetBuildCount());
    creator.SetStoragePath(runtime.GetDataDirectory().c_str());
}

void CommunicationsCreator::ApplySerialOverride(KCJ::CreatorAbs& creator, std::uint32_t i)
{
    // Port 0 stands for no override and leaves the creator's own setting alone.
    const std::uint8_t port = m_SerialMapping ? m_SerialMapping->GetPort(i) : 0;
    if (port == 0) {
        return;
    }
    try {
        creator.SetSerialInterfaceOverride(port);
    } catch (const std::exception& error) {
        // The error is reported and set-up continues, so a failed override does not by itself stop
        // the communication.
        ReportCommunicationError(i, "Set serial interface override parameter failed",
                                 std::string(error.what()));
    }
}

std::shared_ptr<KCJ::ConnectionProperties>
CommunicationsCreator::InitProperties(KCJ::CreatorAbs& creator, std::uint32_t i)
{
    static const char* const failed = "Communication properties failed to initialize";
    std::shared_ptr<KCJ::ConnectionProperties> bag;
    try {
        bag = creator.CreateConnectionProperties(m_Set.GetBuilder().GetParameters(i));
    } catch (const std::exception& error) {
        ReportCommunicationError(i, failed, std::string(error.what()));
        return nullptr;
    }
    // An empty bag is reported here but still returned, which is why CreateCommunication tests for
    // null and empty again, this time without a second message.
    if (!bag || bag->Empty()) {
        ReportCommunicationError(i, failed);
    }
    return bag;
}

kc::CommunicationProxy
CommunicationsCreator::CreateCommunicationFromProperties(std::uint32_t i,
                                                         const KCJ::ConnectionProperties& bag)
{
    const int number = m_Manager->CreateCommunication(bag);
    if (number == kc::detail::Manager::NoCommunication) {
        // The manager's message is optional: without one, the report leaves out the detail part.
        // The empty proxy returned afterwards tells the caller that there is no state tag to
        // register.
        const std::shared_ptr<kc::Error::MessageAbs> message = m_Manager->TakeLastErrorMessage();
        ReportCommunicationError(i, "Communication creation failed",
                                 message ? std::optional<std::string>(message->GetMessageW())
                                         : std::nullopt);
        return {};
    }
    kc::CommunicationProxy proxy = m_Manager->GetCommunication(number);
    // The set and the runtime must receive the same number, since both translate the project's
    // index into the manager's.
    m_Set.SetCommunication(i, number, proxy);
    m_Set.GetRuntime().SetCommunicationIndex(static_cast<std::uint8_t>(i), number);
    return proxy;
}

bool CommunicationsCreator::RegisterStateTag(std::uint8_t index,
                                             const kc::CommunicationProxy& proxy)
{
    Tag::ConnectionStatus* states = m_Set.GetRuntime().GetConnectionStatus();
    if (states == nullptr) {
        // A run mode without the state pool has no state tags to register.
        return true;
    }
    const std::uint32_t position = states->AddCommunication();
    // The state value sits one below the number that AddCommunication returns: 1 leads to value 0.
    // PlcAccess below is keyed by the communication index instead, so the two must not be
    // interchanged.
    DataModel::DataAbs* state = states->GetStateValue(position - 1).GetData();
    const kc::Core::Tag::Special::CommunicationStateTag tag(state);
    // A refused tag makes CreateAll return false, although the communication itself stays in the
    // set.
    if (!proxy.RegisterTag(tag)) {
        return false;
    }
    // The GUI thread's reads look at it, so that a PLC known to be down costs them no wait. A state
    // that is never set would keep them from reading at all: they wait their bound instead.
    Tag::PlcAccess::Instance().SetConnectionState(index,
                                                  m_Set.GetBuilder().ReportsConnectionState()
                                                      ? dynamic_cast<DataModel::Data<bool>*>(state)
                                                      : nullptr);
    return true;
}

} // namespace Plc
