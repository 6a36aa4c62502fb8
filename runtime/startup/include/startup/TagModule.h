// The tag layer of one process: the tag factory that the project load asks for the control/status
// service and the system-value factories, and the tag module that owns the long-lived tag services
// and, when it goes, takes the communication manager and the value pool with it.
#pragma once

#include <h2h/RpcClient.h>

#include <functional>
#include <memory>
#include <vector>

class Runtime;
class TouchManager;

namespace Tiller::Utility {
class StringMap;
}

namespace DataModel {
class DataAbs;
}

namespace Tag {

class AssignAndSyncWriteAbs;
class AssignAndSyncWriteHWS;
class ConnectionStatus;
class SystemValueCreatorAbs;

namespace CS {
class ServiceAbs;
}

namespace Rpc {
class Client;
class ClosableHandler;
class IDMapper;
class Server;
class UserLoggerAbs;
class ValueChangeObserver;
} // namespace Rpc

namespace SystemValue {
class WebUserCountSourceAbs;
namespace Observer {
class Factory;
}
} // namespace SystemValue

class FactoryAbs
{
public:
    virtual ~FactoryAbs() = default;
    // A new service on every call.
    virtual std::shared_ptr<CS::ServiceAbs> CreateControlStatusService() = 0;
    virtual std::shared_ptr<SystemValueCreatorAbs> CreateSystemValueFactory(Runtime& runtime) = 0;
    virtual std::shared_ptr<SystemValue::Observer::Factory>
    CreateSystemValueObserverFactory(Runtime& runtime);
};

// The runtime's touch manager, for the control words' touch lock; looked up when a word needs it,
// because the touch manager is made after the service.
using TouchManagerSource = std::function<TouchManager*()>;

class FactoryHalyard final : public FactoryAbs
{
public:
    explicit FactoryHalyard(TouchManagerSource touch) : m_Touch(std::move(touch)) {}
    std::shared_ptr<CS::ServiceAbs> CreateControlStatusService() override;
    std::shared_ptr<SystemValueCreatorAbs> CreateSystemValueFactory(Runtime& runtime) override;

private:
    TouchManagerSource m_Touch;
};

// The web daemons: the web-user count comes from the link's listening server.
class FactoryHalyardDaemon final : public FactoryAbs
{
public:
    FactoryHalyardDaemon(TouchManagerSource touch,
                         std::shared_ptr<SystemValue::WebUserCountSourceAbs> userCount)
        : m_Touch(std::move(touch)), m_UserCount(std::move(userCount))
    {}
    std::shared_ptr<CS::ServiceAbs> CreateControlStatusService() override;
    std::shared_ptr<SystemValueCreatorAbs> CreateSystemValueFactory(Runtime& runtime) override;

private:
    TouchManagerSource m_Touch;
    std::shared_ptr<SystemValue::WebUserCountSourceAbs> m_UserCount;
};

// The web-server process: its control/status service runs no handshake with a PLC.
class FactoryHWS final : public FactoryAbs
{
public:
    explicit FactoryHWS(TouchManagerSource touch) : m_Touch(std::move(touch)) {}
    std::shared_ptr<CS::ServiceAbs> CreateControlStatusService() override;
    std::shared_ptr<SystemValueCreatorAbs> CreateSystemValueFactory(Runtime& runtime) override;

private:
    TouchManagerSource m_Touch;
};

class ModuleAbs
{
public:
    virtual ~ModuleAbs() = default;
    // Once, after the project was read.
    virtual void SetTextTable(std::shared_ptr<Tiller::Utility::StringMap> texts) = 0;
    virtual std::shared_ptr<CS::ServiceAbs> GetControlStatusService() const = 0;
    virtual std::shared_ptr<ConnectionStatus> GetConnectionStatus() const = 0;
};

namespace detail {

// What every module holds. Its construction adds the internal values to the pool; its destruction
// ends the tag layer of the process in a fixed order: the clean-up functions, the slave syncers,
// the control/status service's communications, the communication manager (libraries stay
// loaded), the process's owner of the value pool, then the members.
class ModuleCommon
{
public:
    explicit ModuleCommon(std::shared_ptr<CS::ServiceAbs> service);
    ~ModuleCommon();
    ModuleCommon(const ModuleCommon&) = delete;
    ModuleCommon& operator=(const ModuleCommon&) = delete;

    std::shared_ptr<Tiller::Utility::StringMap> m_TextTable;
    std::shared_ptr<CS::ServiceAbs> m_Service;
    std::shared_ptr<ConnectionStatus> m_ConnectionStatus;
};

} // namespace detail

// The runtime's module: PLC subscriptions and the assign-and-sync write of this process, for the
// PLC access and for the controls' writes alike.
class ModuleHalyard final : public ModuleAbs
{
public:
    explicit ModuleHalyard(std::shared_ptr<CS::ServiceAbs> service);
    ~ModuleHalyard() override;
    ModuleHalyard(const ModuleHalyard&) = delete;
    ModuleHalyard& operator=(const ModuleHalyard&) = delete;

    void SetTextTable(std::shared_ptr<Tiller::Utility::StringMap> texts) override;
    std::shared_ptr<CS::ServiceAbs> GetControlStatusService() const override;
    std::shared_ptr<ConnectionStatus> GetConnectionStatus() const override;

private:
    detail::ModuleCommon m_Common;
    std::shared_ptr<AssignAndSyncWriteAbs> m_SyncWrite;
};

namespace detail {

// The web modes' modules: the tag exchange over the link, with the observer that publishes the
// shared tags' changes and the mapper between tag ids and the process's values.
class ModuleRpcBase : public ModuleAbs
{
public:
    ModuleRpcBase(const ModuleRpcBase&) = delete;
    ModuleRpcBase& operator=(const ModuleRpcBase&) = delete;

    void SetTextTable(std::shared_ptr<Tiller::Utility::StringMap> texts) override;
    std::shared_ptr<CS::ServiceAbs> GetControlStatusService() const override;
    std::shared_ptr<ConnectionStatus> GetConnectionStatus() const override;

    const std::shared_ptr<Rpc::ValueChangeObserver>& GetValueChangeObserver() const
    {
        return m_Observer;
    }
    const std::shared_ptr<Rpc::IDMapper>& GetIDMapper() const { return m_Mapper; }

protected:
    explicit ModuleRpcBase(std::shared_ptr<CS::ServiceAbs> service);
    ~ModuleRpcBase() override;
    // Hands the process's assign-and-sync write to the PLC access and the controls.
    void InstallSyncWrite(std::shared_ptr<AssignAndSyncWriteAbs> writer);

private:
    std::shared_ptr<Rpc::ValueChangeObserver> m_Observer;
    std::shared_ptr<Rpc::IDMapper> m_Mapper;
    ModuleCommon m_Common;
    AssignAndSyncWriteAbs* m_SyncWrite = nullptr;
};

} // namespace detail

// The web daemons (run modes 1 and 2): they own the communications and serve the web-server
// processes' reads, subscriptions and writes.
class ModuleHalyardDaemon final : public detail::ModuleRpcBase
{
public:
    // The user log of the process's log server when no logger is given.
    ModuleHalyardDaemon(std::shared_ptr<CS::ServiceAbs> service,
                        std::shared_ptr<H2H::RpcClient> link,
                        std::shared_ptr<Rpc::UserLoggerAbs> logger = nullptr);
    ~ModuleHalyardDaemon() override;

    const std::shared_ptr<Rpc::Server>& GetServer() const { return m_Server; }

private:
    std::shared_ptr<Rpc::Server> m_Server;
    std::shared_ptr<Rpc::ClosableHandler> m_Handler;
    H2H::ServiceRegistration m_Registration;
};

// A web-server process (run mode 3): shared tags are read, subscribed and written through the
// daemon.
class ModuleHWS final : public detail::ModuleRpcBase
{
public:
    ModuleHWS(std::shared_ptr<CS::ServiceAbs> service, std::shared_ptr<H2H::RpcClient> link,
              std::shared_ptr<Rpc::UserLoggerAbs> logger = nullptr);
    ~ModuleHWS() override;

    // Null without a link.
    const std::shared_ptr<Rpc::Client>& GetClient() const { return m_Client; }
    // The current values of the tags as a values message to the daemon, waited for: true only
    // when the daemon answered 1.
    bool SendValuesSync(const std::vector<DataModel::DataAbs*>& tags);
    // Halyard.ini H2H.AssignResultTimeout.
    void SetAssignResultTimeout(int ms);

private:
    std::shared_ptr<Rpc::Client> m_Client;
    std::shared_ptr<AssignAndSyncWriteHWS> m_SyncWrite;
    std::shared_ptr<Rpc::ClosableHandler> m_Handler;
    H2H::ServiceRegistration m_Registration;
};

} // namespace Tag
