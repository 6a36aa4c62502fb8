/*
 * Carries out the separate load steps of a project on the Runtime passed in, and takes the parts
 * that depend on the kind of process from injected factories. CreateCommunications has to come
 * before SetUpTags, because the communication table is fetched from m_Load. SetUpTags then plans
 * and registers the tags, binds their values, publishes them and starts the start-up read, which
 * StopStartupRead ends. Objects that later steps use again, such as the tag setup, the starter and
 * the script host, are kept as members. The steps with a bool result report failure as false.
 */
#include <startup/LoadServices.h>

#include <controls/ParameterList.h>

#include <startup/DeserializationFactory.h>
#include <startup/ProgramUpdateServices.h>
#include <startup/RunModeFactory.h>
#include <startup/RuntimeScriptHost.h>
#include <startup/TagModule.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <eventlog/HalyardLogServer.h>
#include <graphs/GraphBlocksLoad.h>
#include <manager/Manager.h>
#include <plc/CommunicationLoad.h>
#include <plc/CommunicationTable.h>
#include <plc/ControlStatusTags.h>
#include <plc/SpecialTags.h>
#include <plc/StartupRead.h>
#include <plc/TagSetup.h>
#include <plc/TagValueBinder.h>
#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <project/TagModelSink.h>
#include <recipes/RecipesLoad.h>
#include <scripts/ScriptBudget.h>
#include <scripts/ScriptsAbs.h>
#include <services/LogSetup.h>
#include <services/SystemMessageView.h>
#include <services/SystemMessages.h>
#include <tags/ControlStatusService.h>
#include <tags/DataObserverAbs.h>
#include <tags/NotShared.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/SystemValues.h>
#include <tags/TagUsageRegistry.h>
#include <tags/ValueManager.h>
#include <users/UsersLoad.h>

#include <exception>

namespace Startup {

namespace {

// The tag record's flag bits that the binding reads.
constexpr std::uint8_t PlcBoundFlag = 0x04;
// Counts only together with PlcBoundFlag, which is tested first: flags 0x0C bind the value as
// shared, while 0x08 alone marks it as not shared and binds nothing.
constexpr std::uint8_t SharedFlag = 0x08;

// A runtime state flag driving a status-word bit of every communication, on the storing thread.
class StateFlagObserver final : public Tag::DataObserverAbs
{
public:
    using Setter = void (Tag::CS::ServiceAbs::*)(bool);

    StateFlagObserver(const Tag::Value& value, Tag::CS::ServiceAbs& service, Setter setter)
        : m_Value(value), m_Service(service), m_Setter(setter)
    {}
    // Ignores the data passed in and reads the flag from m_Value, then calls the service method
    // chosen at construction. One class can so drive different status bits.
    void Update(DataModel::DataAbs*) override { (m_Service.*m_Setter)(m_Value.AsBool()); }
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    // Held by reference, as is the service: both must outlive the observer, which is handed over
    // to the value's own observed data.
    const Tag::Value& m_Value;
    Tag::CS::ServiceAbs& m_Service;
    Setter m_Setter;
};

void Observe(Tag::Value* value, Tag::CS::ServiceAbs& service, StateFlagObserver::Setter setter)
{
    // The cast gives null both for a missing value and for one that is not an 8-bit unsigned
    // number; in either case no observer is added and the status bit is not driven from here.
    auto* flag = dynamic_cast<Tag::NumericValueImpl<std::uint8_t>*>(value);
    if (flag == nullptr) {
        return;
    }
    flag->GetObservedData().AddObserver(
        Tag::OwnedPtr<Tag::DataObserverAbs>(new StateFlagObserver(*flag, service, setter)));
}

} // namespace

// The factories are dereferenced later without a check, so none of them may be null.
LoadServices::LoadServices(std::shared_ptr<Factory::Base> factory,
                           std::shared_ptr<Deserialization::FactoryAbs> deserialization,
                           std::shared_ptr<Tag::FactoryAbs> tags)
    : m_Factory(std::move(factory)), m_Deserialization(std::move(deserialization)),
      m_Tags(std::move(tags))
{}

LoadServices::~LoadServices() = default;

void LoadServices::StopStartupRead()
{
    // The starter exists only once SetUpTags has come as far as creating it, so a call after an
    // earlier failure does nothing.
    if (!m_Starter) {
        return;
    }
    // A standard exception ends here in the log, so the caller can go on with its own shutdown
    // steps.
    try {
        m_Starter->Stop();
    } catch (const std::exception& error) {
        HALYARD_LOG(kc::Logger::Log::Error, "Comm")
            << "start-up read could not be stopped: " << error.what() << std::endl;
    }
}

std::shared_ptr<ConfigurationAbs> LoadServices::CreateConfiguration(Runtime& runtime,
                                                                    const std::string& baseName)
{
    return m_Factory->CreateConfiguration(runtime, baseName);
}

std::shared_ptr<Tag::SystemValueCreatorAbs> LoadServices::CreateSystemValueFactory(Runtime& runtime)
{
    // Kept as a member because SetUpTags calls PostLoad on it after the values are bound.
    m_SystemValues = m_Tags->CreateSystemValueFactory(runtime);
    return m_SystemValues;
}

Tag::ValueManager& LoadServices::GetValueManager()
{
    return *Tag::ValueManager::Instance();
}

void LoadServices::SetSplashStatus(const std::string& text)
{
    if (m_Splash) {
        m_Splash(text);
    }
}

void LoadServices::AttachUserManagement(Runtime& runtime)
{
    Users::AttachUserManagement(runtime);
}

void LoadServices::PrepareGraphBlockFiles(Runtime& runtime)
{
    Graphs::PrepareGraphBlockFiles(runtime);
}

void LoadServices::ReadSystemMessages(Runtime& runtime, Project::SectionStream& stream,
                                      Project::SectionRef section)
{
    auto table = std::make_shared<SystemMessageTable>();
    // Set before anything is read, so the runtime has a table even when the section is empty or
    // cannot be read.
    runtime.SetSystemMessageTable(table);
    if (section.count == 0) {
        return;
    }
    // The display time and a word that is not used, then the entries.
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> entries;
    // The head takes 4 bytes and each entry 8. With a count of 3, the entries are the 24 bytes
    // from offset + 4, and entry 2 starts at byte 16 of them. The sum is formed in 64 bits so that
    // a large offset cannot wrap.
    if (!stream.ReadRecords(section.offset, 1, 4, head) ||
        !stream.ReadRecords(std::uint64_t{section.offset} + 4, section.count, 8, entries)) {
        Project::ReportWrongStructure("system messages");
        return;
    }
    table->SetDisplayTime(Project::Le16(head.data()));
    for (std::uint32_t i = 0; i < section.count; ++i) {
        const std::uint8_t* record = entries.data() + std::size_t{i} * 8;
        // Bytes 0 to 3 form a signed number and byte 4 is the second member; bytes 5 to 7 are not
        // used. The position in the section is the message's index.
        table->Set(i, {static_cast<std::int32_t>(Project::Le32(record)), record[4]});
    }
}

void LoadServices::CreateLogServer(Runtime& runtime)
{
    m_Factory->CreateLogServer(runtime);
}

bool LoadServices::CreateCommunications(Runtime& runtime, Project::SectionStream& stream,
                                        const Project::ProjectHeader& header)
{
    Tag::TagUsageRegistry::Instance().SetCommunicationCount(
        static_cast<std::uint8_t>(header.U8(212)));
    kc::Manager::Instance().RegisterErrorObserver(std::make_shared<Tag::ErrorReporter>());
    // Kept after loading, since SetUpTags and BindValues take the communication table from it by
    // reference.
    m_Load = std::make_unique<Plc::CommunicationLoad>(m_Deserialization->CreateCommBuilder());
    return m_Load->Create(runtime, stream, header);
}

// The order matters: the plan is built from the tag list, the control, status and special tags are
// added to it, and only then is everything registered. Binding needs the masks of that
// registration, and the start-up read comes last, when values, observers and publishing are in
// place. A false result leaves the steps already done as they are.
bool LoadServices::SetUpTags(Runtime& runtime, const Tag::TagModelSink& sink)
{
    const Plc::CommunicationTable* table = m_Load ? m_Load->GetTable() : nullptr;
    if (table == nullptr) {
        return false;
    }
    m_TagSetup = std::make_unique<Plc::TagSetup>(*table);
    if (!m_TagSetup->BuildPlan(sink.GetTagList())) {
        return false;
    }
    // Both creators work on the plan and the registrations and report problems by throwing; a
    // standard exception is posted as a system message and ends the setup.
    try {
        m_Deserialization
            ->CreateControlStatusTagCreator(*table,
                                            static_cast<std::uint32_t>(sink.GetTagList().size()))
            ->Create(m_TagSetup->GetPlan(), m_TagSetup->GetRegistrations());
        Plc::SpecialTagsBuilder(*table).BuildAll(m_TagSetup->GetPlan(),
                                                 m_TagSetup->GetRegistrations());
    } catch (const std::exception& error) {
        SystemMessage::PostError(error.what());
        return false;
    }
    m_TagSetup->Print();
    if (!m_TagSetup->Register()) {
        return false;
    }
    BindValues(runtime);
    // A null m_SystemValues also gives null here, so PostLoad is left out when no system value
    // factory was created or it is of another type.
    if (auto* systemValues = dynamic_cast<Tag::SystemValue::FactoryBase*>(m_SystemValues.get())) {
        systemValues->PostLoad();
    }
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    for (const auto& [id, value] : sink.GetStartupReadMap()) {
        // An id in the start-up read map that has no value is passed over and does not fail the
        // load.
        if (Tag::Value* found = Tag::ValueManager::Instance()->Find(id)) {
            access.AddErrorRefreshValue(found, true);
        }
    }
    ObserveStateFlags(runtime);
    Deserialization::FactoryAbs::TagList tags;
    tags.reserve(sink.GetTagList().size());
    for (const Tag::TagListEntry& entry : sink.GetTagList()) {
        tags.push_back(entry.data);
    }
    // Stands outside both try blocks, so an exception such as the ShutDownError for a missing
    // client goes on to the caller and is not turned into false.
    m_Deserialization->CreateTagPublisher(tags);
    // Stored before Start is called, so StopStartupRead can reach the starter even when Start
    // throws.
    m_Starter = m_Deserialization->CreateCommunicationsStarter(*table, m_TagSetup->GetPlan(),
                                                               m_TagSetup->GetMasks());
    try {
        m_Starter->Start();
    } catch (const std::exception& error) {
        SystemMessage::PostError(error.what());
        return false;
    }
    return true;
}

// One mask per simple tag, array and structure, in the registration's order: each PLC-bound
// record under a mask learns its communications, joins the read lists of its kind and, when
// several communications share it, is announced as used.
void LoadServices::BindValues(Runtime& runtime)
{
    const Plc::CommunicationTable& table = *m_Load->GetTable();
    const Plc::TagRegistrationPlan& plan = m_TagSetup->GetPlan();
    const std::vector<std::uint8_t>& masks = m_TagSetup->GetMasks();
    // The loops below index the masks by a running position without a bounds check, so the number
    // of masks has to equal the plan's tag count. Otherwise an error is posted and nothing is
    // bound.
    if (masks.size() != plan.TagCount()) {
        SystemMessage::PostError("Setup TagSubscriber failed");
        return;
    }
    bool alarmCheck = runtime.GetLoaderFlag() != 0;
    Plc::TagValueBinder binder(Tag::TagUsageRegistry::Instance(), Tag::PlcAccess::Instance(), table,
                               table.GetNumCommunications(), alarmCheck);
    auto bind = [&](const Plc::PlanRecord& record, std::uint8_t mask, bool element) {
        const Plc::TagRegistration& registration = record.registration;
        // Fillers and records without a value have nothing to bind. Within arrays and structures,
        // records with a negative element index are left out too; for simple tags that index is
        // not looked at.
        if (record.IsFiller() || registration.value == nullptr ||
            (element && registration.element < 0)) {
            return;
        }
        if ((registration.flags & PlcBoundFlag) == 0) {
            // Declared on a PLC but not shared with the web-server processes, which may not write
            // it.
            Tag::MarkPlcTagNotShared(*registration.value);
            return;
        }
        // Either reason is enough: flags 0x0C make the value shared whatever its mask, and flags
        // 0x04 do so only if the mask covers several communications.
        const bool shared =
            (registration.flags & SharedFlag) != 0 || binder.IsOnSeveralCommunications(mask);
        binder.BindValue(*registration.value, registration.kind, registration.row, mask, shared);
        binder.SetAlarmCheckFlag(registration.kind, registration.row);
    };
    // Runs on through all three loops and advances for a zero mask as well, which keeps masks and
    // tags in step. With two simple tags and one array, the simple tags use masks 0 and 1, the
    // array 2, and the first structure 3.
    std::size_t next = 0;
    for (const auto& [row, record] : plan.Simple()) {
        if (const std::uint8_t mask = masks[next++]; mask != 0) {
            bind(record, mask, false);
        }
    }
    for (const auto& [row, entry] : plan.Arrays()) {
        if (const std::uint8_t mask = masks[next++]; mask != 0) {
            // The array has a single mask, which applies to all its records; structures are
            // handled likewise.
            for (const Plc::PlanRecord& record : entry.records) {
                bind(record, mask, true);
            }
        }
    }
    for (const auto& [row, entry] : plan.Structures()) {
        if (const std::uint8_t mask = masks[next++]; mask != 0) {
            for (const Plc::PlanRecord& record : entry.records) {
                bind(record, mask, true);
            }
        }
    }
    // Written back only after all records are bound, and reduced to 0 or 1.
    runtime.SetLoaderFlag(alarmCheck ? 1 : 0);
}

void LoadServices::ObserveStateFlags(Runtime& runtime)
{
    // Without a control and status service there are no status bits to drive, so the flags stay
    // unobserved.
    Tag::CS::ServiceAbs* service = runtime.GetControlStatusService();
    if (service == nullptr) {
        return;
    }
    Observe(runtime.GetAllSynchronisedValue(), *service, &Tag::CS::ServiceAbs::SetWord0Bit1);
    Observe(runtime.GetStateValueB(), *service, &Tag::CS::ServiceAbs::SetWord0Bit4);
}

bool LoadServices::ReadParameterLists(Runtime& runtime, Project::SectionStream& stream,
                                      Project::SectionRef section)
{
    auto list = std::make_shared<ParameterList>();
    // The list is filled before the runtime gets it, so a failed read leaves the runtime's current
    // list in place.
    if (!list->ReadEntries(stream, section, &runtime.GetFormatTable()))
        return false;
    runtime.SetParameterList(std::move(list));
    return true;
}

bool LoadServices::CheckRecipes(Runtime& runtime, Project::SectionStream& stream,
                                const Project::ProjectHeader& header)
{
    return Recipes::CheckRecipes(runtime, stream, header, GetValueManager());
}

bool LoadServices::CreateGraphBlocks(Runtime& runtime, Project::SectionStream& stream,
                                     Project::SectionRef section)
{
    // The last argument tells the graph code whether it runs in a web server process.
    return Graphs::CreateGraphBlocks(runtime, stream, section, GetValueManager(),
                                     m_Factory->GetRunMode() == Factory::WebServerProcess);
}

bool LoadServices::ReadUsers(Runtime& runtime, Project::SectionStream& stream,
                             const Project::ProjectHeader& header)
{
    return Users::ReadUsers(runtime, stream, header, GetValueManager());
}

bool LoadServices::LoadScripts(Runtime& runtime, Project::SectionStream& stream,
                               const Project::ProjectHeader& header)
{
    Scripting::ScriptLimits limits;
    // Without a configuration the limits keep the defaults of ScriptLimits. They are set before
    // the scripts are created, so that Init already runs under them.
    if (const ConfigurationAbs* configuration = runtime.GetConfiguration()) {
        limits.maxInstructions = configuration->GetScriptMaxInstructions();
        limits.maxRunTimeMs = configuration->GetScriptMaxRunTimeMs();
    }
    Scripting::ScriptBudget::SetLimits(limits);
    // Created once and used again by later loads. The scripts receive it by reference, which is
    // why it is a member and not a local.
    if (!m_ScriptHost) {
        m_ScriptHost = std::make_unique<RuntimeScriptHost>(runtime);
    }
    std::shared_ptr<Scripting::ScriptsAbs> scripts =
        m_Factory->CreateScripts(*m_ScriptHost, runtime.GetProjectFilePath());
    // The runtime gets the scripts only after Init succeeds; on failure they are dropped and the
    // runtime keeps what it had.
    if (!scripts->Init(stream.File(), header)) {
        return false;
    }
    runtime.SetScripts(std::move(scripts));
    // Reached only when scripts have loaded, and created just once however often scripts are
    // loaded again.
    if (!m_UpdateServices) {
        m_UpdateServices = std::make_unique<ProgramUpdateServices>();
    }
    return true;
}

} // namespace Startup
