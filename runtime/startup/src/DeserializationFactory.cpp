/*
 * Supplies the communication objects and the tag publishing that start-up needs, in variants for
 * different kinds of process. The standard methods build the communication builder, the starter
 * and the creator of the control and status tags. The daemon publishes its tags through m_Server,
 * while FactoryHWS publishes through m_Client, takes its builder from m_Io and hands out a null
 * starter. Callers work with the returned base pointers and need not know which variant is in use.
 */
#include <startup/DeserializationFactory.h>

#include <plc/CommBuilder.h>
#include <plc/ControlStatusTags.h>
#include <plc/StartupRead.h>
#include <services/RuntimeExceptions.h>
#include <tags/TagExchange.h>
#include <tags/ValuePublishing.h>

namespace Deserialization {

std::shared_ptr<Plc::CommBuilderAbs> FactoryStandard::CreateCommBuilder()
{
    return std::make_shared<Plc::VuzeZavovedKCJWrapper>();
}

std::shared_ptr<Plc::CommunicationsStarter>
FactoryStandard::CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                             const Plc::TagRegistrationPlan& plan,
                                             const std::vector<std::uint8_t>& masks)
{
    return std::make_shared<Plc::CommunicationsStarter>(table, plan, masks);
}

std::shared_ptr<Plc::ControlStatusTagCreator>
FactoryStandard::CreateControlStatusTagCreator(const Plc::CommunicationTable& table,
                                               std::uint32_t tagCount)
{
    return std::make_shared<Plc::ControlStatusTagCreator>(table, tagCount);
}

void FactoryHalyardDaemon::CreateTagPublisher(const TagList& tags)
{
    Tag::Rpc::SetUpDaemonPublishing(Tag::Rpc::SharedData(tags, *m_Server->GetMapper()), m_Server,
                                    *m_Observer);
}

void FactoryHWS::CreateTagPublisher(const TagList& tags)
{
    // Checked before the mapper is dereferenced below; without a client there is nothing to
    // publish through, so the call throws instead of returning.
    if (!m_Client) {
        throw ShutDownError("sync tags from daemon failed");
    }
    Tag::Rpc::SetUpHWSPublishing(Tag::Rpc::SharedData(tags, *m_Client->GetMapper()), m_Client,
                                 *m_Observer);
}

std::shared_ptr<Plc::CommBuilderAbs> FactoryHWS::CreateCommBuilder()
{
    return std::make_shared<Plc::VuzeZavovedCommEmulH2H>(m_Io);
}

std::shared_ptr<Plc::CommunicationsStarter>
FactoryHWS::CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                        const Plc::TagRegistrationPlan& plan,
                                        const std::vector<std::uint8_t>& masks)
{
    // Takes the same table, plan and masks as the standard starter, so the caller starts and stops
    // both in the same way.
    return std::make_shared<Plc::CommunicationsStarterNull>(table, plan, masks);
}

} // namespace Deserialization
