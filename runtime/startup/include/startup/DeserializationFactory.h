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

namespace Tag::Rpc {
class Client;
class IDMapper;
class Server;
class ValueChangeObserver;
} // namespace Tag::Rpc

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

// Communications from Comm.ini, started after the load.
class FactoryStandard : public FactoryAbs
{
public:
    std::shared_ptr<Plc::CommBuilderAbs> CreateCommBuilder() override;
    std::shared_ptr<Plc::CommunicationsStarter>
    CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                const Plc::TagRegistrationPlan& plan,
                                const std::vector<std::uint8_t>& masks) override;
    std::shared_ptr<Plc::ControlStatusTagCreator>
    CreateControlStatusTagCreator(const Plc::CommunicationTable& table,
                                  std::uint32_t tagCount) override;
};

// The normal runtime: nothing published.
class FactoryHalyard final : public FactoryStandard
{
public:
    void CreateTagPublisher(const TagList&) override {}
};

// The web daemons: the shared tags' changes go to every web-server process.
class FactoryHalyardDaemon final : public FactoryStandard
{
public:
    FactoryHalyardDaemon(std::shared_ptr<Tag::Rpc::Server> server,
                         std::shared_ptr<Tag::Rpc::ValueChangeObserver> observer)
        : m_Server(std::move(server)), m_Observer(std::move(observer))
    {}
    // Keeps the tags whose values are shared and starts the link.
    void CreateTagPublisher(const TagList& tags) override;

private:
    std::shared_ptr<Tag::Rpc::Server> m_Server;
    std::shared_ptr<Tag::Rpc::ValueChangeObserver> m_Observer;
};

// A web-server process: the shared tags are read from the daemon first; no communication is
// started here, the daemon owns them, and every communication is emulated through the link
// object, which carries its requests to the daemon's communication of the same index.
class FactoryHWS final : public FactoryStandard
{
public:
    FactoryHWS(std::shared_ptr<Tag::Rpc::Client> client,
               std::shared_ptr<Tag::Rpc::ValueChangeObserver> observer,
               std::shared_ptr<CommEmulH2H::Rpc::IOAbs> io)
        : m_Client(std::move(client)), m_Observer(std::move(observer)), m_Io(std::move(io))
    {}
    // Throws ShutDownError "sync tags from daemon failed" when the start-up read fails.
    void CreateTagPublisher(const TagList& tags) override;
    std::shared_ptr<Plc::CommBuilderAbs> CreateCommBuilder() override;
    std::shared_ptr<Plc::CommunicationsStarter>
    CreateCommunicationsStarter(const Plc::CommunicationTable& table,
                                const Plc::TagRegistrationPlan& plan,
                                const std::vector<std::uint8_t>& masks) override;

private:
    std::shared_ptr<Tag::Rpc::Client> m_Client;
    std::shared_ptr<Tag::Rpc::ValueChangeObserver> m_Observer;
    std::shared_ptr<CommEmulH2H::Rpc::IOAbs> m_Io;
};

} // namespace Deserialization
