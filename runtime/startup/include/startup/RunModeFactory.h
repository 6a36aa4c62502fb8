// One program, four roles: the run mode picks one factory at start-up, and from then on every
// subsystem that behaves differently per role asks that factory for its objects.
#pragma once

#include <h2h/ModuleAbs.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class ConfigurationAbs;
class Runtime;
class RunnerServicesAbs;
class TouchManager;

namespace ET {
class InputMediaBase;
}

namespace Platform::Gui {
class RuntimeWindowAbs;
}

namespace Tiller::Core {
class Module;
class ModuleBase;
} // namespace Tiller::Core

namespace Tag {
class FactoryAbs;
class ModuleAbs;
} // namespace Tag

namespace Alarm {
class FactoryAbs;
}

namespace Graphs {
class GraphBlockHost;
class GraphBlockManager;
} // namespace Graphs

namespace Items {
class MediaFactoryAbs;
}

namespace Deserialization {
class FactoryAbs;
}

namespace SF {
class Factory;
class ModuleHalyard;
} // namespace SF

namespace Scripting {
class ScriptHost;
class ScriptsAbs;
} // namespace Scripting

namespace Tiller::Print {
class PrinterAbs;
class PrintHostAbs;
} // namespace Tiller::Print

namespace Factory {

enum RTMode : int
{
    RuntimeWithGui = 0,
    WebDaemon = 1,
    WebDaemonWithGui = 2,
    WebServerProcess = 3,
};

// From the program arguments, after the project header had its say.
RTMode RunModeOf(bool webServerProcess, bool webDaemon, bool gui);

class H2HModuleNotExisting : public std::logic_error
{
public:
    H2HModuleNotExisting() : std::logic_error("H2H module was not created") {}
};

// Mode 3 started without the id and secret that only its daemon hands it.
inline constexpr const char* WebServerNeedsDaemon =
    "A web-server process can only be started by its web daemon.";

class Base
{
public:
    virtual ~Base();
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    virtual RTMode GetRunMode() const = 0;

    virtual std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() = 0;
    virtual std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                                  const std::string& projectName);
    // The process-wide log server; false when it could not be made.
    virtual bool CreateLogServer(Runtime& runtime);
    // Once.
    virtual std::shared_ptr<H2H::ModuleAbs> GetH2HModule(std::uint16_t port) = 0;
    // Once.
    std::shared_ptr<Tag::ModuleAbs> GetTagModule();
    virtual std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() = 0;
    // Once.
    std::shared_ptr<Tiller::Core::ModuleBase> GetCommEmulModule();
    virtual std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() = 0;
    // Joins the system-message hub to the link where the mode has one.
    virtual void ConnectSystemMessages() {}
    virtual std::unique_ptr<Graphs::GraphBlockManager>
    CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source) = 0;
    // A new special-function factory over the mode's special-function module, which is made once.
    virtual std::shared_ptr<SF::Factory> CreateSFFactory() = 0;
    // The creators of the media items: a web-server process's video control makes no player.
    virtual std::shared_ptr<Items::MediaFactoryAbs> CreateMediaFactory();
    // Once.
    std::shared_ptr<Tiller::Core::Module> GetCoreModule();
    // The script service over its environment (which must outlive it) and the project file's
    // path: one that runs scripts, or in a web-server process one that refuses to.
    virtual std::shared_ptr<Scripting::ScriptsAbs> CreateScripts(Scripting::ScriptHost& environment,
                                                                 const std::string& projectFile);
    // The printer of the mode, once: the system's printers (with the PDF file printer when the
    // folder is not empty) where a GUI runs, the null printer ("Printing not supported") in the
    // headless daemon and the web-server process. The host outlives the printer.
    std::shared_ptr<Tiller::Print::PrinterAbs> CreatePrinter(Tiller::Print::PrintHostAbs& host,
                                                             const std::string& pdfFolder);

    // The mode's input media over the window (the window's for the normal runtime and the web
    // daemon with local GUI, the headless daemon's, the web-server process's): configure (may be
    // empty) sets it up, then the input-lock holder becomes its only owner. The handle's last
    // release empties the holder, which ends the media; when making the handle throws, the
    // holder is emptied and the exception passes on.
    std::shared_ptr<void>
    CreateInputMedia(RunnerServicesAbs& services, Platform::Gui::RuntimeWindowAbs& window,
                     const std::function<void(ET::InputMediaBase&)>& configure = {});

    // The runtime that the products made before it reach later (the control words' touch lock
    // finds its touch manager); null again before the runtime goes.
    void AttachRuntime(Runtime* runtime) { *m_Runtime = runtime; }

protected:
    Base() = default;
    // Throws H2HModuleNotExisting while the H2H module has not been made.
    const std::shared_ptr<H2H::ModuleAbs>& RequireH2H() const;
    virtual std::shared_ptr<Tag::ModuleAbs> MakeTagModule() = 0;
    virtual std::shared_ptr<Tiller::Core::ModuleBase> MakeCommEmulModule() = 0;

    // The attached runtime's touch manager, null without one.
    std::function<TouchManager*()> TouchManagerSource() const;

    std::shared_ptr<H2H::ModuleAbs> m_H2H;

private:
    std::shared_ptr<Runtime*> m_Runtime = std::make_shared<Runtime*>(nullptr);
    // Released in reverse order, the core module last.
    std::shared_ptr<Tiller::Core::Module> m_Core;
    std::shared_ptr<Tag::ModuleAbs> m_Tag;
    std::shared_ptr<Tiller::Core::ModuleBase> m_CommEmul;
};

// A new shared factory of the mode; std::runtime_error "Invalid RTMode" outside 0 to 3.
std::shared_ptr<Base> Create(int runMode);

class Halyard final : public Base
{
public:
    RTMode GetRunMode() const override { return RuntimeWithGui; }
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override;
    std::shared_ptr<H2H::ModuleAbs> GetH2HModule(std::uint16_t port) override;
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override;
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override;
    std::unique_ptr<Graphs::GraphBlockManager>
    CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source) override;
    std::shared_ptr<SF::Factory> CreateSFFactory() override;

private:
    std::shared_ptr<Tag::ModuleAbs> MakeTagModule() override;
    std::shared_ptr<Tiller::Core::ModuleBase> MakeCommEmulModule() override;

    std::shared_ptr<SF::ModuleHalyard> m_SFModule;
};

// The web modes: what needs the link throws H2HModuleNotExisting until the link exists.
class WebModeBase : public Base
{
public:
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override;
    // The modules of the web modes are built over the link.
    std::shared_ptr<SF::Factory> CreateSFFactory() override;

private:
    std::shared_ptr<Tiller::Core::ModuleBase> MakeCommEmulModule() override;
};

// Modes 1 and 2 differ only in their run mode.
class DaemonBase : public WebModeBase
{
public:
    // The server on 127.0.0.1 at the port (0: the system chooses); a port that cannot be bound
    // throws H2H::FailedToCreateServer.
    std::shared_ptr<H2H::ModuleAbs> GetH2HModule(std::uint16_t port) override;
    // Collects the messages of remote special functions and forwards messages to the web-server
    // processes.
    void ConnectSystemMessages() override;
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override;
    std::unique_ptr<Graphs::GraphBlockManager>
    CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source) override;
    // Publishing over the tag module's server.
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override;

private:
    std::shared_ptr<Tag::ModuleAbs> MakeTagModule() override;
};

class HalyardDaemon final : public DaemonBase
{
public:
    RTMode GetRunMode() const override { return WebDaemon; }
};

class HalyardPlusPlus final : public DaemonBase
{
public:
    RTMode GetRunMode() const override { return WebDaemonWithGui; }
};

class HWS final : public WebModeBase
{
public:
    RTMode GetRunMode() const override { return WebServerProcess; }
    // The application state is kept at the daemon, under the project's name.
    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string& projectName) override;
    // The client of the daemon at the port, with the id and secret the daemon started this
    // process with; without them a shown ShutDownError.
    std::shared_ptr<H2H::ModuleAbs> GetH2HModule(std::uint16_t port) override;
    // Raises the messages the daemon forwards.
    void ConnectSystemMessages() override;
    bool CreateLogServer(Runtime& runtime) override;
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override;
    std::unique_ptr<Graphs::GraphBlockManager>
    CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source) override;
    std::shared_ptr<Scripting::ScriptsAbs> CreateScripts(Scripting::ScriptHost& environment,
                                                         const std::string& projectFile) override;
    // The start-up read and publishing over the tag module's client; no communication starts,
    // they are emulated over the link and reach the daemon's.
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override;

private:
    std::shared_ptr<Tag::ModuleAbs> MakeTagModule() override;
};

} // namespace Factory
