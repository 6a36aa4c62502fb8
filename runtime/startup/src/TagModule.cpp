#include <startup/TagModule.h>

#include <controls/ControlServices.h>
#include <eventlog/RpcUserLogger.h>
#include <manager/Manager.h>
#include <plc/ControlStatusServices.h>
#include <services/ShutdownHooks.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/ConnectionStatus.h>
#include <tags/InternalValues.h>
#include <tags/NotShared.h>
#include <tags/PlcAccess.h>
#include <tags/SlaveSyncer.h>
#include <tags/Subscriptions.h>
#include <tags/SystemValueObservers.h>
#include <tags/SystemValues.h>
#include <tags/TagExchange.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueManager.h>
#include <tags/ValuePublishing.h>

namespace Tag {

std::shared_ptr<SystemValue::Observer::Factory>
FactoryAbs::CreateSystemValueObserverFactory(Runtime&)
{
    return std::make_shared<SystemValue::Observer::FactoryHalyard>();
}

std::shared_ptr<CS::ServiceAbs> FactoryHalyard::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceHalyard>(m_Touch);
}

std::shared_ptr<SystemValueCreatorAbs> FactoryHalyard::CreateSystemValueFactory(Runtime& runtime)
{
    return std::make_shared<SystemValue::FactoryHalyard>(runtime,
                                                         CreateSystemValueObserverFactory(runtime));
}

std::shared_ptr<CS::ServiceAbs> FactoryHalyardDaemon::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceHalyard>(m_Touch);
}

std::shared_ptr<SystemValueCreatorAbs>
FactoryHalyardDaemon::CreateSystemValueFactory(Runtime& runtime)
{
    return std::make_shared<SystemValue::FactoryHalyardDaemon>(
        runtime, CreateSystemValueObserverFactory(runtime), m_UserCount);
}

std::shared_ptr<CS::ServiceAbs> FactoryHWS::CreateControlStatusService()
{
    return std::make_shared<CS::ServiceHWS>(m_Touch);
}

std::shared_ptr<SystemValueCreatorAbs> FactoryHWS::CreateSystemValueFactory(Runtime& runtime)
{
    return std::make_shared<SystemValue::FactoryHWS>(runtime,
                                                     CreateSystemValueObserverFactory(runtime));
}

namespace detail {

ModuleCommon::ModuleCommon(std::shared_ptr<CS::ServiceAbs> service)
    : m_Service(std::move(service)),
      m_ConnectionStatus(std::make_shared<ConnectionStatus>(m_Service.get()))
{
    SystemValue::CreateInternalValues();
}

ModuleCommon::~ModuleCommon()
{
    Tiller::Utility::ShutdownHooks::Instance().RunAll();
    PlcAccess::Instance().GetSlaveSyncer().Shutdown();
    if (m_Service)
        m_Service->ReleaseCommunications();
    // A communication lives as long as a proxy of it: PlcAccess lets go of its record first, so
    // that the manager's end stops the drivers' threads before the state values they write go.
    PlcAccess::Instance().SetNumberOfCommunications(0);
    PlcAccess::Instance().SetCommunicationRecord(nullptr);
    kc::Manager::Instance().FreeLibrariesOnDestruction(false);
    kc::Manager::Destroy();
    ValueManager::Release();
    m_ConnectionStatus.reset();
    m_Service.reset();
    m_TextTable.reset();
}

} // namespace detail

namespace {

void InstallControlsSyncWrite(AssignAndSyncWriteAbs* writer)
{
    Controls::Services services = Controls::GetServices();
    services.syncWrite = writer;
    Controls::SetServices(services);
}

} // namespace

ModuleHalyard::ModuleHalyard(std::shared_ptr<CS::ServiceAbs> service)
    : m_Common(std::move(service)), m_SyncWrite(std::make_shared<AssignAndSyncWriteHalyard>())
{
    TagUsageRegistry::Instance().SetImplementation(std::make_unique<SubscriptionsHalyard>());
    PlcAccess::Instance().SetAssignAndSyncWriteService(m_SyncWrite);
    // The buttons that write at once (momentary bit buttons) go the same way as the keyboards.
    InstallControlsSyncWrite(m_SyncWrite.get());
}

ModuleHalyard::~ModuleHalyard()
{
    if (Controls::GetServices().syncWrite == m_SyncWrite.get())
        InstallControlsSyncWrite(nullptr);
}

void ModuleHalyard::SetTextTable(std::shared_ptr<Tiller::Utility::StringMap> texts)
{
    m_Common.m_TextTable = std::move(texts);
}

std::shared_ptr<CS::ServiceAbs> ModuleHalyard::GetControlStatusService() const
{
    return m_Common.m_Service;
}

std::shared_ptr<ConnectionStatus> ModuleHalyard::GetConnectionStatus() const
{
    return m_Common.m_ConnectionStatus;
}

namespace detail {

ModuleRpcBase::ModuleRpcBase(std::shared_ptr<CS::ServiceAbs> service)
    : m_Observer(std::make_shared<Rpc::ValueChangeObserver>()),
      m_Mapper(std::make_shared<Rpc::IDMapper>(ValueManager::Instance())),
      m_Common(std::move(service))
{}

ModuleRpcBase::~ModuleRpcBase()
{
    if (m_SyncWrite != nullptr && Controls::GetServices().syncWrite == m_SyncWrite)
        InstallControlsSyncWrite(nullptr);
}

void ModuleRpcBase::InstallSyncWrite(std::shared_ptr<AssignAndSyncWriteAbs> writer)
{
    m_SyncWrite = writer.get();
    InstallControlsSyncWrite(m_SyncWrite);
    PlcAccess::Instance().SetAssignAndSyncWriteService(std::move(writer));
}

void ModuleRpcBase::SetTextTable(std::shared_ptr<Tiller::Utility::StringMap> texts)
{
    m_Common.m_TextTable = std::move(texts);
}

std::shared_ptr<CS::ServiceAbs> ModuleRpcBase::GetControlStatusService() const
{
    return m_Common.m_Service;
}

std::shared_ptr<ConnectionStatus> ModuleRpcBase::GetConnectionStatus() const
{
    return m_Common.m_ConnectionStatus;
}

} // namespace detail

namespace {

std::shared_ptr<Rpc::UserLoggerAbs> OrLogServer(std::shared_ptr<Rpc::UserLoggerAbs> logger)
{
    return logger ? std::move(logger) : std::make_shared<Rpc::UserLogger>();
}

} // namespace

ModuleHalyardDaemon::ModuleHalyardDaemon(std::shared_ptr<CS::ServiceAbs> service,
                                         std::shared_ptr<H2H::RpcClient> link,
                                         std::shared_ptr<Rpc::UserLoggerAbs> logger)
    : ModuleRpcBase(std::move(service))
{
    auto subscriber = std::make_shared<Rpc::Subscriber>(GetIDMapper());
    m_Server = std::make_shared<Rpc::Server>(link, GetIDMapper());
    TagUsageRegistry::Instance().SetImplementation(std::make_unique<SubscriptionsHalyard>());
    auto writer = std::make_shared<AssignAndSyncWriteHalyard>();
    InstallSyncWrite(writer);
    m_Handler = std::make_shared<Rpc::ServiceHandlerHalyard>(
        m_Server, std::move(subscriber), std::move(writer), OrLogServer(std::move(logger)));
    m_Registration.Register(std::move(link), H2H::ServiceId::TagExchange, m_Handler);
}

ModuleHalyardDaemon::~ModuleHalyardDaemon()
{
    m_Registration.Unregister();
    // The link's thread may be handling a message now: it ends before the values go.
    m_Handler->Close();
    m_Server.reset();
}

ModuleHWS::ModuleHWS(std::shared_ptr<CS::ServiceAbs> service, std::shared_ptr<H2H::RpcClient> link,
                     std::shared_ptr<Rpc::UserLoggerAbs> logger)
    : ModuleRpcBase(std::move(service))
{
    if (link)
        m_Client = std::make_shared<Rpc::Client>(link, GetIDMapper());
    if (m_Client)
        TagUsageRegistry::Instance().SetImplementation(
            std::make_unique<SubscriptionsHWS>(m_Client));
    else
        TagUsageRegistry::Instance().SetImplementation(nullptr);
    std::shared_ptr<Rpc::UserLoggerAbs> userLogger = OrLogServer(std::move(logger));
    m_SyncWrite = std::make_shared<AssignAndSyncWriteHWS>(m_Client);
    InstallSyncWrite(m_SyncWrite);
    // The daemon neither reads nor writes the PLC tags it does not share: a copy changed here
    // would show a value that no PLC holds.
    RefuseWritesNotShared(true);
    if (m_Client) {
        // The daemon's window shows the refusal too; it builds the text itself.
        SetNotSharedNotice([client = std::weak_ptr<Rpc::Client>(m_Client)](std::uint32_t id) {
            if (const std::shared_ptr<Rpc::Client> told = client.lock()) {
                told->TellNotShared(id);
            }
        });
    }
    m_Handler =
        std::make_shared<Rpc::ServiceHandlerHWS>(m_Client, m_SyncWrite, std::move(userLogger));
    if (link)
        m_Registration.Register(std::move(link), H2H::ServiceId::TagExchange, m_Handler);
}

ModuleHWS::~ModuleHWS()
{
    RefuseWritesNotShared(false);
    SetNotSharedNotice({});
    m_Registration.Unregister();
    m_Handler->Close();
    m_Client.reset();
}

bool ModuleHWS::SendValuesSync(const std::vector<DataModel::DataAbs*>& tags)
{
    return m_Client && m_Client->SendValuesSync(tags);
}

void ModuleHWS::SetAssignResultTimeout(int ms)
{
    m_SyncWrite->SetResultTimeout(ms);
}

} // namespace Tag
