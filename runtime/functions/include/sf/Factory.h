// The run mode's special-function products: the factory that makes and fills the registry, and
// the module that connects it to the rest of the process.
#pragma once

#include <sf/RemoteLink.h>
#include <sf/TableBuilder.h>

#include <functional>
#include <memory>

namespace SF {

class Module
{
public:
    virtual ~Module() = default;
    virtual void Register(const std::shared_ptr<SpecialFunctions>& registry) = 0;
};

// The normal runtime and the web-server process connect nothing further.
class ModuleHalyard final : public Module
{
public:
    void Register(const std::shared_ptr<SpecialFunctions>&) override {}
};
class ModuleHWS final : public Module
{
public:
    void Register(const std::shared_ptr<SpecialFunctions>&) override {}
};
// Serves the web-server processes' remote calls (ExecuteRemote) as service 3 of the link, once
// the registry is built; without a link nothing is served.
class ModuleHalyardDaemon final : public Module
{
public:
    explicit ModuleHalyardDaemon(std::shared_ptr<H2H::RpcClient> link = nullptr)
        : m_Link(std::move(link))
    {}
    void Register(const std::shared_ptr<SpecialFunctions>& registry) override
    {
        m_Registry = registry;
        if (m_Link) {
            m_Service.Register(m_Link, H2H::ServiceId::SpecialFunctions,
                               std::make_shared<detail::RpcServiceHandler>(
                                   m_Link, registry, Tiller::Utility::TaskQueue::Instance()));
        }
    }
    std::shared_ptr<SpecialFunctions> GetRegistry() const { return m_Registry.lock(); }

private:
    std::shared_ptr<H2H::RpcClient> m_Link;
    H2H::ServiceRegistration m_Service;
    std::weak_ptr<SpecialFunctions> m_Registry;
};

class Factory
{
public:
    virtual ~Factory() = default;

    // Builds the registry with its own copy of the permissions (null: the project has none),
    // then hands it to the module.
    std::shared_ptr<SpecialFunctions> Create(const detail::Permissions* permissions,
                                             Runtime* runtime, Tiller::Utility::WindowHandle window,
                                             KeyboardHostAbs* root);
    // The front screen that the registries made from now on reach (null: none).
    void SetFrontScreen(FrontScreenAbs* screens) { m_Services.screens = screens; }
    // What shows or hides the runtime window's frame for those registries (empty: nothing).
    void SetShowWindowFrame(std::function<void(bool)> show)
    {
        m_Services.showWindowFrame = std::move(show);
    }

    // The user dialogs' actions and the scripts that those registries' keyboard functions reach
    // (null: none).
    void SetUserDialogs(UserDialogsAbs* users) { m_Services.users = users; }
    void SetScripts(Controls::ScriptsAbs* scripts) { m_Services.scripts = scripts; }

protected:
    Factory(std::shared_ptr<Module> module, FunctionServices services)
        : m_Module(std::move(module)), m_Services(services)
    {}
    virtual std::shared_ptr<SpecialFunctions> Build(const detail::Permissions* permissions,
                                                    Runtime* runtime,
                                                    Tiller::Utility::WindowHandle window,
                                                    KeyboardHostAbs* root) = 0;
    const FunctionServices& GetServices() const { return m_Services; }

private:
    std::shared_ptr<Module> m_Module;
    FunctionServices m_Services;
};

class FactoryHalyard final : public Factory
{
public:
    FactoryHalyard(std::shared_ptr<ModuleHalyard> module, FunctionServices services = {})
        : Factory(std::move(module), services)
    {}

protected:
    std::shared_ptr<SpecialFunctions> Build(const detail::Permissions* permissions,
                                            Runtime* runtime, Tiller::Utility::WindowHandle window,
                                            KeyboardHostAbs* root) override;
};

class FactoryHalyardDaemon final : public Factory
{
public:
    FactoryHalyardDaemon(std::shared_ptr<ModuleHalyardDaemon> module,
                         FunctionServices services = {})
        : Factory(std::move(module), services)
    {}

protected:
    std::shared_ptr<SpecialFunctions> Build(const detail::Permissions* permissions,
                                            Runtime* runtime, Tiller::Utility::WindowHandle window,
                                            KeyboardHostAbs* root) override;
};

// remote: the link to the daemon that the forwarded functions share (null: they fail).
class FactoryHWS final : public Factory
{
public:
    FactoryHWS(std::shared_ptr<ModuleHWS> module, FunctionServices services = {},
               std::shared_ptr<RpcClient> remote = nullptr)
        : Factory(std::move(module), services), m_Remote(std::move(remote))
    {}

protected:
    std::shared_ptr<SpecialFunctions> Build(const detail::Permissions* permissions,
                                            Runtime* runtime, Tiller::Utility::WindowHandle window,
                                            KeyboardHostAbs* root) override;

private:
    std::shared_ptr<RpcClient> m_Remote;
};

} // namespace SF
