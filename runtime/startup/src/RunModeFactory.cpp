#include <startup/RunModeFactory.h>

#include <startup/CommEmulModule.h>
#include <startup/DeserializationFactory.h>
#include <startup/TagModule.h>

#include <media/MediaCreators.h>

#include <alarmservice/FactoryHalyard.h>
#include <app/AppStateWeb.h>
#include <app/Configuration.h>
#include <app/CoreModule.h>
#include <app/Runtime.h>
#include <eventlog/HalyardLogServer.h>
#include <graphs/GraphBlockManager.h>
#include <h2h/LaunchCredentials.h>
#include <h2h/Module.h>
#include <h2h/SystemMessageLink.h>
#include <hws/DaemonClient.h>
#include <print/PrinterService.h>
#include <runner/InputLock.h>
#include <runner/InputMedia.h>
#include <scripts/Scripts.h>
#include <scripts/ScriptsHWS.h>
#include <services/SystemMessageHub.h>
#include <sf/Factory.h>

namespace Factory {

namespace {

// A web-server process's emulated writes carry their tags' values to the daemon first, through
// the tag exchange; once the tag module is gone they are refused.
class TagExchangeValuesAhead final : public CommEmulH2H::ValuesAheadAbs
{
public:
    explicit TagExchangeValuesAhead(const std::shared_ptr<Tag::ModuleHWS>& tags) : m_Tags(tags) {}
    bool SendValuesSync(const std::vector<DataModel::DataAbs*>& data) override
    {
        const std::shared_ptr<Tag::ModuleHWS> tags = m_Tags.lock();
        return tags && tags->SendValuesSync(data);
    }

private:
    std::weak_ptr<Tag::ModuleHWS> m_Tags;
};

// Mode 0 has no link: no port, nothing to time out.
class H2HModuleHalyard final : public H2H::ModuleAbs
{
public:
    std::uint16_t GetPort() const override { return 0; }
    void SetRpcResponseTimeout(int) override {}
    void SetMaxMessageSize(std::size_t) override {}
    void AddPeer(std::uint32_t, const H2H::Secret&) override {}
    void RemovePeer(std::uint32_t) override {}
    std::shared_ptr<H2H::RpcClient> GetRpcClient() const override { return nullptr; }
};

// Mode 0 emulates no communication: the module holds nothing.
class CommEmulModuleHalyard final : public Tiller::Core::ModuleBase
{
};

} // namespace

RTMode RunModeOf(bool webServerProcess, bool webDaemon, bool gui)
{
    if (webServerProcess)
        return WebServerProcess;
    if (!webDaemon)
        return RuntimeWithGui;
    return gui ? WebDaemonWithGui : WebDaemon;
}

Base::~Base()
{
    m_CommEmul.reset();
    m_Tag.reset();
    m_H2H.reset();
    m_Core.reset();
}

std::shared_ptr<ConfigurationAbs> Base::CreateConfiguration(Runtime& runtime, const std::string&)
{
    return std::make_shared<Configuration>(runtime.GetServiceView());
}

bool Base::CreateLogServer(Runtime& runtime)
{
    return HalyardLogServer::CreateWithDefaultPrefix(runtime);
}

std::shared_ptr<Scripting::ScriptsAbs> Base::CreateScripts(Scripting::ScriptHost& environment,
                                                           const std::string& projectFile)
{
    return std::make_shared<Scripting::Scripts>(environment, projectFile);
}

std::shared_ptr<Tiller::Print::PrinterAbs> Base::CreatePrinter(Tiller::Print::PrintHostAbs& host,
                                                               const std::string& pdfFolder)
{
    if (GetRunMode() == WebDaemon || GetRunMode() == WebServerProcess)
        return std::make_shared<Tiller::Print::PrinterNull>();
    return std::make_shared<Tiller::Print::PrinterService>(
        host, Tiller::Print::CreateSystemDestinations(pdfFolder));
}

std::shared_ptr<Tag::ModuleAbs> Base::GetTagModule()
{
    if (!m_Tag)
        m_Tag = MakeTagModule();
    return m_Tag;
}

std::shared_ptr<Tiller::Core::ModuleBase> Base::GetCommEmulModule()
{
    if (!m_CommEmul)
        m_CommEmul = MakeCommEmulModule();
    return m_CommEmul;
}

std::shared_ptr<Tiller::Core::Module> Base::GetCoreModule()
{
    if (!m_Core)
        m_Core = Tiller::Core::CreateCoreModule();
    return m_Core;
}

const std::shared_ptr<H2H::ModuleAbs>& Base::RequireH2H() const
{
    if (!m_H2H)
        throw H2HModuleNotExisting();
    return m_H2H;
}

std::function<TouchManager*()> Base::TouchManagerSource() const
{
    return [runtime = m_Runtime]() -> TouchManager* {
        return *runtime ? (*runtime)->GetTouchManager() : nullptr;
    };
}

std::shared_ptr<void>
Base::CreateInputMedia(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window,
                       const std::function<void(ET::InputMediaBase&)>& configure)
{
    ET::Mode mode = ET::Mode::Gui;
    if (GetRunMode() == WebDaemon) {
        mode = ET::Mode::NoGui;
    } else if (GetRunMode() == WebServerProcess) {
        mode = ET::Mode::WebServer;
    }
    std::shared_ptr<ET::InputMediaBase> media = ET::CreateInputMedia(mode, services, window);
    if (configure) {
        configure(*media);
    }
    return InputLockHolder::TakeOver(std::move(media));
}

std::shared_ptr<Base> Create(int runMode)
{
    switch (runMode) {
    case RuntimeWithGui:
        return std::make_shared<Halyard>();
    case WebDaemon:
        return std::make_shared<HalyardDaemon>();
    case WebDaemonWithGui:
        return std::make_shared<HalyardPlusPlus>();
    case WebServerProcess:
        return std::make_shared<HWS>();
    default:
        throw std::runtime_error("Invalid RTMode");
    }
}

std::shared_ptr<Items::MediaFactoryAbs> Base::CreateMediaFactory()
{
    return std::make_shared<Controls::MediaCreators>(GetRunMode() != WebServerProcess);
}

std::shared_ptr<Deserialization::FactoryAbs> Halyard::CreateDeserializationFactory()
{
    return std::make_shared<Deserialization::FactoryHalyard>();
}

std::shared_ptr<H2H::ModuleAbs> Halyard::GetH2HModule(std::uint16_t)
{
    if (!m_H2H)
        m_H2H = std::make_shared<H2HModuleHalyard>();
    return m_H2H;
}

std::shared_ptr<Tag::FactoryAbs> Halyard::CreateTagFactory()
{
    return std::make_shared<Tag::FactoryHalyard>(TouchManagerSource());
}

std::shared_ptr<Alarm::FactoryAbs> Halyard::CreateAlarmFactory()
{
    return std::make_shared<Alarm::FactoryHalyard>();
}

std::unique_ptr<Graphs::GraphBlockManager>
Halyard::CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source)
{
    return std::make_unique<Graphs::GraphBlockManager>(std::move(source), false);
}

std::shared_ptr<SF::Factory> Halyard::CreateSFFactory()
{
    if (!m_SFModule) {
        m_SFModule = std::make_shared<SF::ModuleHalyard>();
    }
    return std::make_shared<SF::FactoryHalyard>(m_SFModule);
}

std::shared_ptr<Tag::ModuleAbs> Halyard::MakeTagModule()
{
    return std::make_shared<Tag::ModuleHalyard>(CreateTagFactory()->CreateControlStatusService());
}

std::shared_ptr<Tiller::Core::ModuleBase> Halyard::MakeCommEmulModule()
{
    return std::make_shared<CommEmulModuleHalyard>();
}

std::shared_ptr<H2H::ModuleAbs> DaemonBase::GetH2HModule(std::uint16_t port)
{
    if (!m_H2H) {
        if (GetRunMode() == WebDaemon) {
            m_H2H = std::make_shared<H2H::ModuleHalyardDaemon>(port, H2H::LinkSettings{});
        } else {
            m_H2H = std::make_shared<H2H::ModuleHalyardPlusPlus>(port, H2H::LinkSettings{});
        }
    }
    return m_H2H;
}

void DaemonBase::ConnectSystemMessages()
{
    SystemMessage::CreateCollector();
    SystemMessage::SetRpcPeer(RequireH2H()->GetRpcClient());
}

void HWS::ConnectSystemMessages()
{
    SystemMessage::SetRpcClient(RequireH2H()->GetRpcClient());
}

std::shared_ptr<H2H::ModuleAbs> HWS::GetH2HModule(std::uint16_t port)
{
    if (!m_H2H) {
        const std::optional<H2H::Credentials> credentials = H2H::Launch::Taken();
        if (!credentials) {
            throw ShutDownError(WebServerNeedsDaemon);
        }
        m_H2H = std::make_shared<H2H::ModuleHWS>(port, *credentials, H2H::LinkSettings{});
    }
    return m_H2H;
}

// The daemons push their history to the web-server processes, which keep a copy of it.
std::shared_ptr<Alarm::FactoryAbs> WebModeBase::CreateAlarmFactory()
{
    std::shared_ptr<H2H::RpcClient> endpoint = RequireH2H()->GetRpcClient();
    if (GetRunMode() == WebServerProcess) {
        return std::make_shared<Alarm::FactoryHWS>(std::move(endpoint));
    }
    return std::make_shared<Alarm::FactoryHalyardDaemon>(std::move(endpoint));
}

// A daemon serves the web-server processes' remote functions over the link; a web-server process
// forwards those functions to its daemon.
std::shared_ptr<SF::Factory> WebModeBase::CreateSFFactory()
{
    std::shared_ptr<H2H::RpcClient> link = RequireH2H()->GetRpcClient();
    if (GetRunMode() == WebServerProcess) {
        return std::make_shared<SF::FactoryHWS>(std::make_shared<SF::ModuleHWS>(),
                                                SF::FunctionServices{},
                                                std::make_shared<SF::LinkRpcClient>(link));
    }
    return std::make_shared<SF::FactoryHalyardDaemon>(
        std::make_shared<SF::ModuleHalyardDaemon>(std::move(link)));
}

std::shared_ptr<Tiller::Core::ModuleBase> WebModeBase::MakeCommEmulModule()
{
    const std::shared_ptr<H2H::RpcClient> client = RequireH2H()->GetRpcClient();
    // The tag module comes first: a web-server process's writes send their values through it.
    const std::shared_ptr<Tag::ModuleAbs> tags = GetTagModule();
    auto tagIds = std::make_shared<CommEmulH2H::ValuePoolTagIds>();
    if (GetRunMode() == WebServerProcess) {
        auto module = std::make_shared<CommEmulH2H::ModuleHWS>(client, std::move(tagIds));
        module->GetRequestClient()->SetValuesAhead(std::make_shared<TagExchangeValuesAhead>(
            std::static_pointer_cast<Tag::ModuleHWS>(tags)));
        return module;
    }
    return std::make_shared<CommEmulH2H::ModuleHalyardDaemon>(client, std::move(tagIds));
}

std::shared_ptr<Tag::FactoryAbs> DaemonBase::CreateTagFactory()
{
    // The web-user count comes from the link's server, which this build does not have.
    return std::make_shared<Tag::FactoryHalyardDaemon>(TouchManagerSource(), nullptr);
}

std::unique_ptr<Graphs::GraphBlockManager>
DaemonBase::CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source)
{
    return std::make_unique<Graphs::GraphBlockManager>(std::move(source), false);
}

std::shared_ptr<Tag::ModuleAbs> DaemonBase::MakeTagModule()
{
    std::shared_ptr<H2H::RpcClient> link = RequireH2H()->GetRpcClient();
    return std::make_shared<Tag::ModuleHalyardDaemon>(
        CreateTagFactory()->CreateControlStatusService(), std::move(link));
}

std::shared_ptr<Deserialization::FactoryAbs> DaemonBase::CreateDeserializationFactory()
{
    const auto module = std::static_pointer_cast<Tag::ModuleHalyardDaemon>(GetTagModule());
    return std::make_shared<Deserialization::FactoryHalyardDaemon>(
        module->GetServer(), module->GetValueChangeObserver());
}

std::shared_ptr<Tag::ModuleAbs> HWS::MakeTagModule()
{
    std::shared_ptr<H2H::RpcClient> link = RequireH2H()->GetRpcClient();
    return std::make_shared<Tag::ModuleHWS>(CreateTagFactory()->CreateControlStatusService(),
                                            std::move(link));
}

std::shared_ptr<Deserialization::FactoryAbs> HWS::CreateDeserializationFactory()
{
    const auto tags = std::static_pointer_cast<Tag::ModuleHWS>(GetTagModule());
    const auto emulation = std::static_pointer_cast<CommEmulH2H::ModuleHWS>(GetCommEmulModule());
    return std::make_shared<Deserialization::FactoryHWS>(
        tags->GetClient(), tags->GetValueChangeObserver(), emulation->GetIO());
}

std::shared_ptr<ConfigurationAbs> HWS::CreateConfiguration(Runtime& runtime,
                                                           const std::string& projectName)
{
    return std::make_shared<Configuration>(
        runtime.GetServiceView(),
        std::make_unique<AppStateWeb>(projectName, WebInterface::DaemonClient::Instance()));
}

bool HWS::CreateLogServer(Runtime& runtime)
{
    return HalyardLogServer::CreateWithWebUniquePrefix(runtime);
}

std::shared_ptr<Tag::FactoryAbs> HWS::CreateTagFactory()
{
    return std::make_shared<Tag::FactoryHWS>(TouchManagerSource());
}

std::unique_ptr<Graphs::GraphBlockManager>
HWS::CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source)
{
    return std::make_unique<Graphs::GraphBlockManager>(std::move(source), true);
}

std::shared_ptr<Scripting::ScriptsAbs> HWS::CreateScripts(Scripting::ScriptHost&,
                                                          const std::string& projectFile)
{
    return std::make_shared<Scripting::ScriptsHWS>(projectFile);
}

} // namespace Factory
