// The project load of a run mode: the steps that the project reader leaves to the subsystems,
// done by the real subsystems that this build has, with the run-mode factory's products. Lives as
// long as the loaded project: it keeps the communications' load objects and their starter.
#pragma once

#include <project/ProjectDeserializer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Factory {
class Base;
}

namespace Deserialization {
class FactoryAbs;
}

namespace Plc {
class CommunicationLoad;
class CommunicationsStarter;
class TagSetup;
} // namespace Plc

namespace Tag {
class DataObserverAbs;
class FactoryAbs;
} // namespace Tag

namespace Startup {

class ProgramUpdateServices;
class RuntimeScriptHost;

class LoadServices final : public Project::LoadServicesAbs
{
public:
    using SplashStatus = std::function<void(const std::string&)>;

    LoadServices(std::shared_ptr<Factory::Base> factory,
                 std::shared_ptr<Deserialization::FactoryAbs> deserialization,
                 std::shared_ptr<Tag::FactoryAbs> tags);
    ~LoadServices() override;
    LoadServices(const LoadServices&) = delete;
    LoadServices& operator=(const LoadServices&) = delete;

    // Where the load's progress texts go; nowhere until set.
    void SetSplashStatusSink(SplashStatus sink) { m_Splash = std::move(sink); }

    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string& baseName) override;
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime& runtime) override;
    Tag::ValueManager& GetValueManager() override;
    void SetSplashStatus(const std::string& text) override;
    void AttachUserManagement(Runtime& runtime) override;
    void PrepareGraphBlockFiles(Runtime& runtime) override;
    // The project's system-message table: the display time and the entries of the section; a
    // section that is not wholly in the file gives message 1 and leaves the table empty.
    void ReadSystemMessages(Runtime& runtime, Project::SectionStream& stream,
                            Project::SectionRef section) override;

    void CreateLogServer(Runtime& runtime) override;
    bool CreateCommunications(Runtime& runtime, Project::SectionStream& stream,
                              const Project::ProjectHeader& header) override;
    // The registration plan with the control/status and date/time words, the print-out, the
    // registration, the values' read lists and announcements, the start-up read refresh lists, the
    // state-flag observers, then the start of the communications.
    bool SetUpTags(Runtime& runtime, const Tag::TagModelSink& sink) override;
    // The project's parameter entries into the runtime's parameter list.
    bool ReadParameterLists(Runtime& runtime, Project::SectionStream& stream,
                            Project::SectionRef section) override;
    bool CheckRecipes(Runtime& runtime, Project::SectionStream& stream,
                      const Project::ProjectHeader& header) override;
    bool CreateGraphBlocks(Runtime& runtime, Project::SectionStream& stream,
                           Project::SectionRef section) override;
    bool ReadUsers(Runtime& runtime, Project::SectionStream& stream,
                   const Project::ProjectHeader& header) override;
    // The run mode's script service over the runtime, its limits from the configuration, its
    // tables read from the project file; the runtime holds it. From then on the value changes
    // delivered to the GUI thread reach the scripts' changed-input test.
    bool LoadScripts(Runtime& runtime, Project::SectionStream& stream,
                     const Project::ProjectHeader& header) override;

    // Stops and joins the start-up read, whose worker writes the runtime's system values: called
    // before the runtime goes. Nothing to do before the load or after a first call.
    void StopStartupRead();

    // After the load: null before.
    const Plc::TagSetup* GetTagSetup() const { return m_TagSetup.get(); }
    const Plc::CommunicationLoad* GetCommunicationLoad() const { return m_Load.get(); }
    // What the scripts reach of the runtime; it outlives the runtime's script service.
    RuntimeScriptHost* GetScriptHost() const { return m_ScriptHost.get(); }

private:
    void BindValues(Runtime& runtime);
    void ObserveStateFlags(Runtime& runtime);

    std::shared_ptr<Factory::Base> m_Factory;
    std::shared_ptr<Deserialization::FactoryAbs> m_Deserialization;
    std::shared_ptr<Tag::FactoryAbs> m_Tags;
    std::shared_ptr<Tag::SystemValueCreatorAbs> m_SystemValues;
    SplashStatus m_Splash;
    std::unique_ptr<Plc::CommunicationLoad> m_Load;
    std::unique_ptr<Plc::TagSetup> m_TagSetup;
    std::shared_ptr<Plc::CommunicationsStarter> m_Starter;
    std::unique_ptr<RuntimeScriptHost> m_ScriptHost;
    std::unique_ptr<ProgramUpdateServices> m_UpdateServices;
};

} // namespace Startup
