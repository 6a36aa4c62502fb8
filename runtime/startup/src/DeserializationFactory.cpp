#include <startup/DeserializationFactory.h>

#include <plc/CommBuilder.h>
#include <plc/ControlStatusTags.h>
#include <plc/StartupRead.h>

namespace Deserialization {

std::shared_ptr<Plc::CommBuilderAbs> FactoryHalyard::CreateCommBuilder()
{
    return std::make_shared<Plc::VuzeZavovedKCJWrapper>();
}

std::shared_ptr<Plc::CommunicationsStarter>
FactoryHalyard::CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                            const Plc::TagRegistrationPlan& plan,
                                            const std::vector<std::uint8_t>& masks)
{
    return std::make_shared<Plc::CommunicationsStarter>(table, plan, masks);
}

std::shared_ptr<Plc::ControlStatusTagCreator>
FactoryHalyard::CreateControlStatusTagCreator(const Plc::CommunicationTable& table,
                                              std::uint32_t tagCount)
{
    return std::make_shared<Plc::ControlStatusTagCreator>(table, tagCount);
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
    return std::make_shared<Plc::CommunicationsStarterNull>(table, plan, masks);
}

std::shared_ptr<Plc::ControlStatusTagCreator>
FactoryHWS::CreateControlStatusTagCreator(const Plc::CommunicationTable& table,
                                          std::uint32_t tagCount)
{
    return std::make_shared<Plc::ControlStatusTagCreator>(table, tagCount);
}

} // namespace Deserialization
