// The tag layer of one process: the tag factory that the project load asks for the control/status
// service and the system-value factories, and the tag module that owns the long-lived tag services
// and, when it goes, takes the communication manager and the value pool with it.
#pragma once

#include <functional>
#include <memory>

class Runtime;
class TouchManager;

namespace Tiller::Utility {
class StringMap;
}

namespace Tag {

class AssignAndSyncWriteAbs;
class ConnectionStatus;
class SystemValueCreatorAbs;

namespace CS {
class ServiceAbs;
}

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

} // namespace Tag
