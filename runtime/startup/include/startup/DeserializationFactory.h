// What the project load builds differently per run mode: whether value changes go to another
// process, how communications are made and whether they are started.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace CommEmulH2H::Rpc {
class IOAbs;
}

namespace Plc {
class CommBuilderAbs;
class CommunicationTable;
class CommunicationsStarter;
class ControlStatusTagCreator;
class TagRegistrationPlan;
} // namespace Plc

namespace Deserialization {

class FactoryAbs
{
public:
    using TagList = std::vector<DataModel::DataAbs*>;

    virtual ~FactoryAbs() = default;
    // Publishing of the tags' value changes to the other processes of the web visualisation.
    virtual void CreateTagPublisher(const TagList& tags) = 0;
    virtual std::shared_ptr<Plc::CommBuilderAbs> CreateCommBuilder() = 0;
    virtual std::shared_ptr<Plc::CommunicationsStarter>
    CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                const Plc::TagRegistrationPlan& plan,
                                const std::vector<std::uint8_t>& masks) = 0;
    virtual std::shared_ptr<Plc::ControlStatusTagCreator>
    CreateControlStatusTagCreator(const Plc::CommunicationTable& table, std::uint32_t tagCount) = 0;
};

// The normal runtime: communications from Comm.ini, started after the load; nothing published.
class FactoryHalyard final : public FactoryAbs
{
public:
    void CreateTagPublisher(const TagList&) override {}
    std::shared_ptr<Plc::CommBuilderAbs> CreateCommBuilder() override;
    std::shared_ptr<Plc::CommunicationsStarter>
    CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                const Plc::TagRegistrationPlan& plan,
                                const std::vector<std::uint8_t>& masks) override;
    std::shared_ptr<Plc::ControlStatusTagCreator>
    CreateControlStatusTagCreator(const Plc::CommunicationTable& table,
                                  std::uint32_t tagCount) override;
};

// The web-server process: every communication is emulated through the link object, which carries
// its requests to the daemon's communication of the same index.
class FactoryHWS final : public FactoryAbs
{
public:
    explicit FactoryHWS(std::shared_ptr<CommEmulH2H::Rpc::IOAbs> io) : m_Io(std::move(io)) {}
    void CreateTagPublisher(const TagList&) override {}
    std::shared_ptr<Plc::CommBuilderAbs> CreateCommBuilder() override;
    std::shared_ptr<Plc::CommunicationsStarter>
    CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                const Plc::TagRegistrationPlan& plan,
                                const std::vector<std::uint8_t>& masks) override;
    std::shared_ptr<Plc::ControlStatusTagCreator>
    CreateControlStatusTagCreator(const Plc::CommunicationTable& table,
                                  std::uint32_t tagCount) override;

private:
    std::shared_ptr<CommEmulH2H::Rpc::IOAbs> m_Io;
};

} // namespace Deserialization
