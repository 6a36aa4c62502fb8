/*
 * Holds the state of one running project: its directories, name tables, system values, status
 * counters, media and control states, and the display time-out. Most lookups go to a table or map
 * by number and report a missing entry through a neutral result, while GetSystemValue throws. The
 * path builders start from the project directory and fill a string of the caller, which they also
 * return so that calls can be nested. The constructor sets up the tables and the device type, and
 * the project directory has to be set before paths are built from it. ServiceView offers a small
 * part of this state to the service layer.
 */
#include <app/RuntimeImpl.h>

#include <app/ConfigurationAbs.h>
#include <app/SystemKeyTexts.h>
#include <project/ScreenInfoTable.h>
#include <project/TagNameTable.h>
#include <services/DateTime.h>
#include <services/DeferredCallQueue.h>
#include <services/DirectoryListing.h>
#include <services/FileOperations.h>
#include <services/LogSetup.h>
#include <services/PathMapper.h>
#include <services/Paths.h>
#include <services/SystemMessages.h>
#include <services/TimeoutThread.h>
#include <tags/FormatTable.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <util/Registry.h>
#include <util/StringMap.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// The length is tested first so that both characters exist. The cast is needed because
// std::isalpha has undefined behaviour for negative char values.
bool StartsWithDrive(const std::string& path)
{
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

} // namespace

UnkownSystemValueID::UnkownSystemValueID(uint32_t id)
    : std::logic_error("Unknown system value id " + std::to_string(id))
{}

// Numbers outside 0 to 5 give "unknown*", whose star tells them apart from family 4, the regular
// "unknown".
const char* DeviceType::FamilyName(int family)
{
    static const char* const names[] = {"LQ", "LR", "LS", "Desktop", "unknown", "invalid"};
    return family >= 0 && family <= 5 ? names[family] : "unknown*";
}

// What the service layer reads, over the runtime; its GetProjectName is the base name.
class RuntimeImpl::ServiceView final : public RuntimeAbs
{
public:
    explicit ServiceView(const RuntimeImpl& runtime) : m_Runtime(runtime) {}

    bool IsSimulation() const override { return m_Runtime.IsSimulation(); }
    const std::string& GetProjectDirectory() const override
    {
        return m_Runtime.GetProjectDirectory();
    }
    const std::string& GetDataDirectory() const override { return m_Runtime.GetDataDirectory(); }
    std::string GetProjectName() const override
    {
        std::string name;
        return m_Runtime.GetProjectBaseName(name);
    }
    std::string GetImageFileName(uint32_t index) const override
    {
        return m_Runtime.GetImageName(index);
    }

private:
    // Not owned: the runtime owns this view and passes itself in, so the view must not be used
    // after the runtime is gone.
    const RuntimeImpl& m_Runtime;
};

// Starts without a factory, control status service or connection status; all three pointers are
// null in the main constructor.
RuntimeImpl::RuntimeImpl(bool commOff, bool simulation, bool atfTest, bool panelPc)
    : RuntimeImpl(commOff, simulation, atfTest, nullptr, nullptr, nullptr, panelPc)
{}

// Members are initialized in the order of their declaration, not of this list. m_TextTable must be
// declared before m_TagNameTable, whose initializer dereferences it. ServiceView receives the
// runtime while it is still under construction and only stores the reference. The queue's lambda
// looks at m_DeferredCallReady on each call, so a predicate set later takes effect, and until then
// the answer is false.
RuntimeImpl::RuntimeImpl(bool commOff, bool simulation, bool atfTest,
                         std::shared_ptr<Factory::Base> factory,
                         std::shared_ptr<Tag::CS::ServiceAbs> controlStatusService,
                         std::shared_ptr<Tag::ConnectionStatus> connectionStatus, bool panelPc)
    : m_CommOff(commOff), m_Simulation(simulation), m_AtfTest(atfTest),
      m_TextTable(std::make_shared<Tiller::Utility::StringMap>()),
      m_ImageNameTable(std::make_unique<Tiller::Utility::StringMap>()),
      m_VideoNameTable(std::make_unique<Tiller::Utility::StringMap>()),
      m_ScreenFileTable(std::make_unique<Tiller::Utility::StringMap>()),
      m_TagNameTable(std::make_unique<Project::TagNameTable>(*m_TextTable)),
      m_ServiceView(std::make_unique<ServiceView>(*this)), m_Factory(std::move(factory)),
      m_ScreenInfoTable(std::make_unique<Project::ScreenInfoTable>()),
      m_FormatTable(std::make_unique<Tag::FormatTable>()),
      m_ControlStatusService(std::move(controlStatusService)),
      m_ConnectionStatus(std::move(connectionStatus)),
      m_DeferredCallQueue(std::make_unique<Tiller::Utility::DeferredCallQueue>(
          [this] { return m_DeferredCallReady && m_DeferredCallReady(); })),
      m_ProjectFileTime(std::make_unique<Tiller::Utility::DateTime>())
{
    // 0xFFFFFFFF means that no index has been recorded yet for the status; SetFirstOfStatus and
    // GetFirstOfStatus both test for it.
    m_FirstOfStatus.fill(0xFFFFFFFF);
    MakeDeviceType(panelPc);
    // Gives every state slot a value object of its own, starting at zero.
    for (auto& value : m_StateValues) {
        value = Tag::Value::Create<uint8_t>(0);
    }
    LogDeviceType();
}

// Defined here, where ServiceView and the table types are complete, as a unique_ptr needs the full
// type to delete its object.
RuntimeImpl::~RuntimeImpl() = default;

const RuntimeAbs& RuntimeImpl::GetServiceView() const
{
    return *m_ServiceView;
}

// True only if the registry key opens, the entry can be read and its text is exactly "1". A
// failure at any of these steps counts as not being a panel.
bool RuntimeImpl::IsPanelPc()
{
    Tiller::Utility::RegistryKey key;
    std::string value;
    return key.Open(Tiller::Utility::RegistryRoot::LocalMachine, "Software\\Vossberg\\Corvin",
                    false, false) == 0 &&
           key.QueryString("PanelPC", value) && value == "1";
}

// Splits the type name at the first dash. LS-620 gives the compact name LS620, family 2 and model
// 620. Desktop has no dash, so the whole name is the first part, the family is 3 and the model is
// left as it was.
void RuntimeImpl::MakeDeviceType(bool panelPc)
{
    const std::string name = panelPc ? "LS-620" : "Desktop";
    const auto dash = name.find('-');
    const std::string first = name.substr(0, dash);
    const std::string second = dash == std::string::npos ? std::string() : name.substr(dash + 1);
    m_DeviceType.typeName = name;
    m_DeviceType.compactName = first + second;
    if (!first.empty()) {
        static const char* const families[] = {"LQ", "LR", "LS", "Desktop"};
        // Family 4 is the "unknown" of FamilyName and stays if no entry matches. The order of the
        // list must agree with the names there, since the position is the family number.
        m_DeviceType.family = 4;
        for (int i = 0; i < 4; ++i) {
            if (first == families[i]) {
                m_DeviceType.family = i;
            }
        }
    }
    // std::stoi throws on text without a leading number, so the digits are checked first. The
    // empty case needs its own test because all_of is true for an empty range.
    if (!second.empty() && std::all_of(second.begin(), second.end(),
                                       [](unsigned char c) { return std::isdigit(c); })) {
        m_DeviceType.model = std::stoi(second);
    }
}

void RuntimeImpl::LogDeviceType() const
{
    HALYARD_LOG(kc::Logger::Log::Info, "Setup")
        << "Device type: family=" << DeviceType::FamilyName(m_DeviceType.family)
        << ", model=" << m_DeviceType.model << std::endl;
}

// Only the slashes are unified; no closing slash is added. The path builders append names such as
// "appl/mgf/" directly, so the caller must pass a directory that ends in a separator.
void RuntimeImpl::SetProjectDirectory(const std::string& directory)
{
    m_ProjectDirectory = directory;
    std::replace(m_ProjectDirectory.begin(), m_ProjectDirectory.end(), '\\', '/');
}

// Cuts at the last dot, so Line.v2.prj becomes Line.v2, and a name without a dot is kept whole.
std::string& RuntimeImpl::GetProjectBaseName(std::string& out) const
{
    const auto dot = m_ProjectName.rfind('.');
    out = dot == std::string::npos ? m_ProjectName : m_ProjectName.substr(0, dot);
    return out;
}

std::string& RuntimeImpl::GetMgfDirectory(std::string& out) const
{
    out = m_ProjectDirectory + "appl/mgf/" + m_VisualizationGroup + "/";
    return out;
}

// A screen without a file name yields a readable text instead of an error, for example Invalid
// Screen Id<7>. The path builders below append that text like any file name, so a path they return
// does not prove that the screen exists.
std::string& RuntimeImpl::GetScreenName(std::string& out, uint32_t screenId) const
{
    const std::string& name = m_ScreenFileTable->Get(screenId);
    out = name.empty() ? "Invalid Screen Id<" + std::to_string(screenId) + ">" : name;
    return out;
}

std::string& RuntimeImpl::GetMgfFilePath(std::string& out, uint32_t screenId) const
{
    std::string name;
    GetMgfDirectory(out);
    out += GetScreenName(name, screenId);
    return out;
}

// Puts the variant before the first dot: Main.mgf with variant 2 becomes Main%2.mgf, and
// Main.a.mgf becomes Main%2.a.mgf. A variant of zero or less, or a name without a dot, leaves the
// name unchanged.
std::string& RuntimeImpl::GetMgfVariantPath(std::string& out, uint32_t screenId, int variant) const
{
    std::string name;
    GetScreenName(name, screenId);
    const auto dot = name.find('.');
    if (variant > 0 && dot != std::string::npos) {
        name.insert(dot, "%" + std::to_string(variant));
    }
    GetMgfDirectory(out);
    out += name;
    return out;
}

std::string& RuntimeImpl::GetScreenFilePath(std::string& out, uint32_t screenId) const
{
    std::string name;
    GetMgfDirectory(out);
    // Screens with ids from 65001 upwards come from the system keyboard folder below the graphics
    // directory; 65000 is still an ordinary screen.
    if (screenId > 65000) {
        out += m_SystemKeyboardFolder + "/";
    }
    out += GetScreenName(name, screenId);
    return out;
}

std::string& RuntimeImpl::MapCustomPath(std::string& out, const std::string& path) const
{
    static const std::string marker = "<CUSTOM>";
    // A path shorter than the marker is handled as well: compare limits the range to the text
    // present, finds a difference, and the path is returned unchanged.
    if (path.compare(0, marker.size(), marker) != 0) {
        out = path;
        return out;
    }
    namespace Fs = Tiller::Utility::FileSystem;
    const std::string custom =
        Fs::NormalizePath(Fs::ResolvePath(Fs::JoinPath(m_ProjectDirectory, "custom/")));
    out = Fs::JoinPath(custom, path.substr(marker.size()));
    return out;
}

void RuntimeImpl::CreateDataDirectory(uint32_t textId)
{
    // The project names the folder: it goes through the path mapper and stays inside the project
    // directory or a mapped drive, so that a damaged project cannot make folders anywhere. A
    // missing text names the project directory itself.
    const std::string& text = GetText(textId);
    const std::optional<std::string> confined =
        Tiller::Utility::PathMapper::Instance()->ConfinedPath(text.empty() ? "." : text,
                                                              m_ProjectDirectory);
    // A rejected folder does not stop the start: the problem is reported and the project directory
    // becomes the data directory.
    if (!confined) {
        SystemMessage::PostInvalidPath(text, SystemMessage::Action::Continue);
        CreatePath(m_ProjectDirectory);
        return;
    }
    std::string path = *confined;
    if (path.back() != '/') {
        path += "/";
    }
    CreatePath(path);
}

void RuntimeImpl::CreatePath(std::string path)
{
    // A rooted path is absolute on this system, like a drive path.
    if (!StartsWithDrive(path) && (path.empty() || (path[0] != '/' && path[0] != '\\'))) {
        // Anything without a drive or a leading separator is relative to the project directory, so
        // data/ ends up below it and not below the current working directory.
        path = m_ProjectDirectory + path;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    // Stored before the directory is checked or created, so the data directory keeps this path
    // even when creation fails and only an error is posted.
    m_DataDirectory = path;
    if (Tiller::Utility::FileSystem::IsDirectory(path)) {
        return;
    }
    // The search starts at index 3 to step over a drive root such as C:/. For /var/lib/app/ the
    // slash at index 4 is found, so the base is /var/ and lib/app/ is what gets created below it.
    const auto split = path.size() > 3 ? path.find('/', 3) : std::string::npos;
    if (split == std::string::npos) {
        return;
    }
    if (!Tiller::Utility::FileSystem::CreatePathUnder(path.substr(split + 1), "",
                                                      path.substr(0, split + 1))) {
        SystemMessage::PostError("Can't create path '" + path + "' !",
                                 SystemMessage::Action::Continue);
    }
}

const std::string& RuntimeImpl::GetText(uint32_t textId) const
{
    return m_TextTable->Get(textId);
}

std::string_view RuntimeImpl::GetTextView(uint32_t textId) const
{
    return m_TextTable->GetView(textId);
}

// Returns false for an unknown id and then leaves count and offset untouched, so the caller must
// test the result before using them.
bool RuntimeImpl::GetScreenLinks(uint32_t id, uint16_t& count, uint32_t& offset) const
{
    const auto found = m_ScreenLinks.find(id);
    if (found == m_ScreenLinks.end())
        return false;
    count = found->second.first;
    offset = found->second.second;
    return true;
}

const std::string& RuntimeImpl::GetImageName(uint32_t id) const
{
    return m_ImageNameTable->Get(id);
}

const std::string& RuntimeImpl::GetVideoName(uint32_t id) const
{
    return m_VideoNameTable->Get(id);
}

void RuntimeImpl::StoreControlState(uint16_t key, const std::string& path, uint32_t position,
                                    int state)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const auto found = m_ControlStates.find(key);
    if (found != m_ControlStates.end() && found->second.path == slashed)
        return;
    m_ControlStates[key] = {path, position, state};
}

// The three outputs are written only when an entry exists; on false they keep the caller's values.
bool RuntimeImpl::LoadControlState(uint16_t key, std::string& path, uint32_t& position,
                                   int& state) const
{
    const auto found = m_ControlStates.find(key);
    if (found == m_ControlStates.end())
        return false;
    path = found->second.path;
    position = found->second.position;
    state = found->second.state;
    return true;
}

// A result of -1 means that the number has no entry.
int RuntimeImpl::GetCommunicationIndex(uint8_t number) const
{
    const auto found = m_CommunicationIndex.find(number);
    return found == m_CommunicationIndex.end() ? -1 : found->second;
}

void RuntimeImpl::CountStatus(uint8_t status)
{
    // Slot 255 holds the total of all counted statuses, so a status of 0xFF cannot have a counter
    // of its own and is ignored. Counting status 3 twice and 7 once leaves 2, 1 and a total of 3.
    if (status == 0xFF) {
        return;
    }
    ++m_StatusCount[status];
    ++m_StatusCount[255];
}

// The first index recorded for a status stays; later calls for the same status have no effect.
void RuntimeImpl::SetFirstOfStatus(uint8_t status, uint32_t index)
{
    if (m_FirstOfStatus[status] == 0xFFFFFFFF) {
        m_FirstOfStatus[status] = index;
    }
}

// Zero is returned both for a status that never occurred and for one first seen at index 0, so the
// result alone cannot tell the two apart.
uint32_t RuntimeImpl::GetFirstOfStatus(uint8_t status) const
{
    return m_FirstOfStatus[status] == 0xFFFFFFFF ? 0 : m_FirstOfStatus[status];
}

// Throws for an unknown id, unlike the other lookups here. The stored pointer is passed on without
// a null check.
Tag::Value* RuntimeImpl::GetSystemValue(uint32_t id) const
{
    const auto found = m_SystemValues.find(id);
    if (found == m_SystemValues.end()) {
        throw UnkownSystemValueID(id);
    }
    return found->second;
}

// Zero stands for a number without an entry.
uint32_t RuntimeImpl::GetTempImage(uint32_t number) const
{
    const auto found = m_TempImages.find(number);
    return found == m_TempImages.end() ? 0 : found->second;
}

std::string& RuntimeImpl::MakeTempImageFileName(std::string& out, uint32_t number) const
{
    // The file name is appended directly, so the temporary directory is expected to end in a
    // separator. Image 5 of build 12 gives ~$HalyardImage5_Build(12).TMP, and the build number
    // keeps the files of different builds apart.
    out = Tiller::Utility::FileSystem::GetTempDirectory();
    if (out.empty()) {
        out = m_ProjectDirectory + "data/";
    }
    out += "~$HalyardImage" + std::to_string(number) + "_Build(" + std::to_string(GetBuildCount()) +
           ").TMP";
    return out;
}

void RuntimeImpl::SetMediaFile(uint32_t id, const std::string& path, int a, int b)
{
    std::string stored = path;
    std::replace(stored.begin(), stored.end(), '\\', '/');
    const auto found = m_MediaFiles.find(id);
    // Paths are compared after their slashes are unified. If the same path is already stored for
    // this id, the entry stays as it is, including its old a and b.
    if (found != m_MediaFiles.end() && std::get<0>(found->second) == stored) {
        return;
    }
    m_MediaFiles[id] = {stored, a, b};
}

bool RuntimeImpl::GetMediaFile(uint32_t id, std::string& path, int& a, int& b) const
{
    const auto found = m_MediaFiles.find(id);
    if (found == m_MediaFiles.end()) {
        return false;
    }
    std::tie(path, a, b) = found->second;
    return true;
}

// Pads to at least two digits: 7 gives *_07.xml, 12 gives *_12.xml and 123 gives *_123.xml.
std::string RuntimeImpl::LanguageFilePattern(uint8_t language)
{
    const std::string number = std::to_string(language);
    return "*_" + (number.size() < 2 ? "0" + number : number) + ".xml";
}

// Delivers a path only if exactly one file matches; in every other case out is empty and a message
// has been posted. When the folder lists no match, required chooses between shutting down and
// continuing.
std::string& RuntimeImpl::FindLanguageFile(std::string& out, uint8_t language, bool required) const
{
    out.clear();
    const std::string folder = m_ProjectDirectory + "appl/lang/";
    const std::string pattern = LanguageFilePattern(language);
    Tiller::Utility::DirectoryListing listing;
    if (!listing.Open(folder, {pattern}, false)) {
        SystemMessage::PostNoMatchingFile(folder + pattern, SystemMessage::Action::Continue);
        return out;
    }
    const auto& entries = listing.GetEntries();
    if (entries.empty()) {
        SystemMessage::PostNoMatchingFile(folder + pattern, required
                                                                ? SystemMessage::Action::ShutDown
                                                                : SystemMessage::Action::Continue);
        return out;
    }
    // With several matches none is picked, since the choice would depend on the order of the
    // listing.
    if (entries.size() > 1) {
        SystemMessage::PostError(" More than 1 matching text file in directory (" +
                                     entries[0].name + ", " + entries[1].name + ",.. )",
                                 SystemMessage::Action::Continue);
        return out;
    }
    out = folder + entries[0].name;
    return out;
}

// The quiet counterpart of FindLanguageFile for the data directory: no match, several matches or
// an unreadable folder just leave out empty. The early return also protects the later call of
// back(), which needs a non-empty string.
std::string& RuntimeImpl::FindDataLanguageFile(std::string& out, uint8_t language) const
{
    out.clear();
    if (m_DataDirectory.empty()) {
        return out;
    }
    std::string folder = m_DataDirectory;
    if (folder.back() != '/') {
        folder += "/";
    }
    Tiller::Utility::DirectoryListing listing;
    if (listing.Open(folder, {LanguageFilePattern(language)}, false) &&
        listing.GetEntries().size() == 1) {
        out = folder + listing.GetEntries()[0].name;
    }
    return out;
}

std::string& RuntimeImpl::GetTagDisplayName(std::string& out, uint32_t nameIndex,
                                            bool arrayFlag) const
{
    out = m_TagNameTable->GetDisplayName(nameIndex, arrayFlag);
    return out;
}

// A null tag gives an empty name; otherwise the tag's name index and array flag select the text
// through the overload above.
std::string& RuntimeImpl::GetTagDisplayName(std::string& out, const Tag::Value* tag) const
{
    if (!tag) {
        out.clear();
        return out;
    }
    return GetTagDisplayName(out, tag->GetNameIndex(), tag->HasFlag(Tag::Value::Array));
}

// 0xFFFF is the answer for a null tag.
uint16_t RuntimeImpl::GetTagId(const Tag::Value* tag) const
{
    return tag ? tag->GetHelpId() : 0xFFFF;
}

uint8_t RuntimeImpl::GetTagFlag4(const Tag::Value* tag) const
{
    return tag && tag->HasFlag(Tag::Value::LogChanges) ? 1 : 0;
}

bool RuntimeImpl::LookupTagRef(const Tag::Value* value, uint16_t& formatIndex,
                               uint8_t& variant) const
{
    // The table is keyed by the address of the value object, so another object with equal content
    // is not found. On false the outputs stay unchanged.
    const auto found = m_TagRefTable.find(value);
    if (found == m_TagRefTable.end()) {
        return false;
    }
    formatIndex = found->second.formatIndex;
    variant = found->second.variant;
    return true;
}

void RuntimeImpl::RefreshPeriodicSystemValues()
{
    // Ids that the project does not define, or that hold a null pointer, are skipped; find is used
    // so that the lookup adds no empty entries.
    for (const uint32_t id : {16u, 17u, 143u}) {
        const auto found = m_SystemValues.find(id);
        if (found != m_SystemValues.end() && found->second) {
            found->second->Update();
        }
    }
}

void RuntimeImpl::SetSystemValues133And134(uint32_t x, uint32_t y)
{
    // The two values are looked up once and their pointers kept. The flag is set even if an id is
    // missing, so the map must be filled before the first call, and the objects must outlive the
    // later ones.
    if (!m_PointerValuesFetched) {
        const auto find = [this](uint32_t id) -> Tag::Value* {
            const auto found = m_SystemValues.find(id);
            return found == m_SystemValues.end() ? nullptr : found->second;
        };
        m_SystemValue133 = find(133);
        m_SystemValue134 = find(134);
        m_PointerValuesFetched = true;
    }
    if (m_SystemValue133) {
        m_SystemValue133->Set(x);
    }
    if (m_SystemValue134) {
        m_SystemValue134->Set(y);
    }
}

// A time-out requested before the thread existed is delivered now. Passing null detaches the
// thread, and requests are then held back again.
void RuntimeImpl::SetTimeoutThread(Tiller::Utility::TimeoutThread* thread)
{
    m_TimeoutThread = thread;
    if (m_TimeoutThread && m_TimeoutPending) {
        m_TimeoutPending = false;
        SetTimeout(m_PendingTimeout);
    }
}

void RuntimeImpl::SetTimeout(uint32_t ms)
{
    // Only the latest request is kept: 1000 followed by 5000 without a thread passes on just 5000
    // when one is attached.
    if (!m_TimeoutThread) {
        m_TimeoutPending = true;
        m_PendingTimeout = ms;
        return;
    }
    // The thread counts in int; a longer time-out is as good as the longest it can hold.
    const int limited = ms > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
    m_TimeoutThread->SetTimeout(limited, Tiller::Utility::TimeoutThread::DisplayTimeout);
}

// Without a thread this does nothing, and unlike SetTimeout the request is not remembered.
void RuntimeImpl::RestartTimeout()
{
    if (m_TimeoutThread) {
        m_TimeoutThread->Restart();
    }
}

bool RuntimeImpl::LoadSystemKeyTexts(const std::string& folder)
{
    return SystemKeyTexts::Load(folder);
}

// Project reading

void RuntimeImpl::SetConfiguration(std::shared_ptr<ConfigurationAbs> configuration)
{
    m_Configuration = std::move(configuration);
}

void RuntimeImpl::SetProjectFileTime(const Tiller::Utility::DateTime& time)
{
    *m_ProjectFileTime = time;
}
