// The normal runtime's run-mode factory with a journal: every product the start-up asks for is
// written down in the order asked, and the products it hands out write down when they are
// released. Each call is passed on to a real factory of the normal runtime, so that the start-up
// runs as it does in the program. Header-only, for suites that link the start-up library.
#pragma once

#include <startup/RunModeFactory.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <app/Splash.h>
#include <graphs/GraphBlock.h>
#include <graphs/GraphBlockManager.h>
#include <runner/InputLock.h>
#include <scripts/ScriptHost.h>
#include <scripts/ScriptsAbs.h>
#include <services/LogSetup.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

using Journal = std::vector<std::string>;

// Whether the input media exists yet, for the entries of the steps around its making.
inline std::string InputMediaState()
{
    return InputLockHolder::IsEmpty() ? " (no input media)" : " (input media held)";
}

// A product that the journal sees go: the last release of the returned pointer writes `name`,
// then lets go of the real product.
template <typename T>
std::shared_ptr<T> JournalledRelease(std::shared_ptr<T> product,
                                     const std::shared_ptr<Journal>& journal, std::string name)
{
    if (!product) {
        return product;
    }
    T* raw = product.get();
    return std::shared_ptr<T>(
        raw, [product = std::move(product), journal, name = std::move(name)](T*) mutable {
            journal->push_back(name);
            product.reset();
        });
}

// The script service of the runtime with its calls journalled. With a start script given, it
// claims that script and runs it as one that changes the screen itself.
class RecordingScripts final : public Scripting::ScriptsAbs
{
public:
    RecordingScripts(std::shared_ptr<Scripting::ScriptsAbs> real, std::shared_ptr<Journal> journal,
                     int screenChangingScript)
        : m_Real(std::move(real)), m_Journal(std::move(journal)),
          m_ScreenChangingScript(screenChangingScript)
    {}

    bool Init(Tiller::Utility::TextFile& file, const Project::ProjectHeader& header) override
    {
        return m_Real->Init(file, header);
    }
    bool Execute(std::uint16_t number, bool alternate, bool* screenChanged) override
    {
        m_Journal->push_back("Scripts::Execute " + std::to_string(number));
        if (number == m_ScreenChangingScript) {
            if (screenChanged != nullptr) {
                *screenChanged = true;
            }
            return true;
        }
        return m_Real->Execute(number, alternate, screenChanged);
    }
    bool RunCyclicScripts() override { return m_Real->RunCyclicScripts(); }
    bool ExecuteWithParameters(std::uint16_t list, bool alternate, bool* screenChanged) override
    {
        return m_Real->ExecuteWithParameters(list, alternate, screenChanged);
    }
    std::uint16_t MapScriptId(std::uint16_t externalId) const override
    {
        return m_Real->MapScriptId(externalId);
    }
    bool HasScript(std::uint16_t number) const override
    {
        m_Journal->push_back("Scripts::HasScript " + std::to_string(number) + InputMediaState());
        return number == m_ScreenChangingScript || m_Real->HasScript(number);
    }

private:
    std::shared_ptr<Scripting::ScriptsAbs> m_Real;
    std::shared_ptr<Journal> m_Journal;
    int m_ScreenChangingScript;
};

class RecordingRunModeFactory final : public Factory::Base
{
public:
    // screenChangingScript: a script number that RecordingScripts runs as a screen change; -1
    // for none.
    explicit RecordingRunModeFactory(std::shared_ptr<Journal> journal,
                                     int screenChangingScript = -1)
        : m_Journal(std::move(journal)), m_ScreenChangingScript(screenChangingScript)
    {}
    ~RecordingRunModeFactory() override
    {
        // The products the base still holds go right after this line, in its order.
        m_Journal->push_back(std::string("factory released, log ") +
                             (IsLoggingEnabled() ? "open" : "closed"));
        m_Real->AttachRuntime(nullptr);
    }

    Factory::RTMode GetRunMode() const override { return m_Real->GetRunMode(); }
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override
    {
        Write("CreateDeserializationFactory");
        return m_Real->CreateDeserializationFactory();
    }
    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string& projectName) override
    {
        Write("CreateConfiguration");
        // The real factory's products reach the runtime (the touch lock) as this one's do.
        m_Real->AttachRuntime(&runtime);
        return JournalledRelease(m_Real->CreateConfiguration(runtime, projectName), m_Journal,
                                 "configuration released");
    }
    bool CreateLogServer(Runtime& runtime) override
    {
        Write("CreateLogServer");
        return m_Real->CreateLogServer(runtime);
    }
    std::shared_ptr<H2H::ModuleAbs> GetH2HModule(std::uint16_t port) override
    {
        Write("GetH2HModule " + std::to_string(port));
        if (!m_H2H) {
            m_H2H = JournalledRelease(m_Real->GetH2HModule(port), m_Journal, "H2H module released");
        }
        return m_H2H;
    }
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override
    {
        Write("CreateTagFactory");
        return m_Real->CreateTagFactory();
    }
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override
    {
        Write("CreateAlarmFactory");
        return m_Real->CreateAlarmFactory();
    }
    void ConnectSystemMessages() override
    {
        Write("ConnectSystemMessages" + InputMediaState());
        m_Real->ConnectSystemMessages();
    }
    std::unique_ptr<Graphs::GraphBlockManager>
    CreateGraphBlockManager(std::unique_ptr<Graphs::GraphBlockHost> source) override
    {
        Write("CreateGraphBlockManager");
        return m_Real->CreateGraphBlockManager(std::move(source));
    }
    std::shared_ptr<SF::Factory> CreateSFFactory() override
    {
        Write("CreateSFFactory");
        return m_Real->CreateSFFactory();
    }
    std::shared_ptr<Scripting::ScriptsAbs> CreateScripts(Scripting::ScriptHost& environment,
                                                         const std::string& projectFile) override
    {
        Write("CreateScripts");
        return std::make_shared<RecordingScripts>(m_Real->CreateScripts(environment, projectFile),
                                                  m_Journal, m_ScreenChangingScript);
    }

private:
    std::shared_ptr<Tag::ModuleAbs> MakeTagModule() override
    {
        Write("GetTagModule");
        return JournalledRelease(m_Real->GetTagModule(), m_Journal, "tag module released");
    }
    std::shared_ptr<Tiller::Core::ModuleBase> MakeCommEmulModule() override
    {
        Write("GetCommEmulModule");
        return JournalledRelease(m_Real->GetCommEmulModule(), m_Journal,
                                 "comm-emul module released");
    }

    void Write(std::string entry) { m_Journal->push_back(std::move(entry)); }

    std::shared_ptr<Journal> m_Journal;
    int m_ScreenChangingScript;
    std::shared_ptr<Factory::Base> m_Real = Factory::Create(Factory::RuntimeWithGui);
};

// A splash look whose status lines and closing go into the journal. Set before the start-up
// makes its own, it is the one the start-up talks to (the first look set stays).
class RecordingSplash final : public SplashScreenModel
{
public:
    explicit RecordingSplash(std::shared_ptr<Journal> journal) : m_Journal(std::move(journal)) {}
    ~RecordingSplash() override { m_Journal->push_back("splash closed"); }
    void SetStatus(const std::string& text) override { m_Journal->push_back("splash " + text); }
    void Repaint() override {}
    std::shared_ptr<SplashScreenRecreatorAbs> GetRecreator() override
    {
        return std::make_shared<SplashScreenIbis<SplashScreenModelNull>>();
    }

private:
    std::shared_ptr<Journal> m_Journal;
};

} // namespace Halyard::Test
