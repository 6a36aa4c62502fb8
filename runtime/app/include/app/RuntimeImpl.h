// The runtime object of a run: the project's settings, tables and scratch state.
#pragma once

#include <app/Runtime.h>
#include <services/RuntimeAbs.h>
#include <tags/OwnedPtr.h>

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

// Keeps what a run reads from its project, and what its parts need from one another, behind the
// Runtime interface. Most setters store a value as it comes and the matching getters hand it back,
// so until a setter has run a getter gives the initial value from the member list. Tables are
// filled through the references handed out here, and services are passed in as shared pointers and
// handed out as raw ones. Texts are stored by id, so the text table must be filled before any id
// is resolved. The class has no lock of its own; threads sharing it must order their own access.
class RuntimeImpl final : public Runtime
{
public:
    // panelPc: the machine is the panel PC of type "LS-620" (see IsPanelPc).
    RuntimeImpl(bool commOff, bool simulation, bool atfTest, bool panelPc = IsPanelPc());
    // With the run-mode factory and the tag module's two products.
    RuntimeImpl(bool commOff, bool simulation, bool atfTest, std::shared_ptr<Factory::Base> factory,
                std::shared_ptr<Tag::CS::ServiceAbs> controlStatusService,
                std::shared_ptr<Tag::ConnectionStatus> connectionStatus,
                bool panelPc = IsPanelPc());
    // The body has to stay in a source file that sees the full ServiceView. The header only
    // declares that class, and std::unique_ptr cannot delete an incomplete type.
    ~RuntimeImpl() override;
    // Deleting the copies also suppresses the implicit moves. The runtime therefore keeps one
    // address for life, which matters because many getters hand out references and pointers into
    // its members.
    RuntimeImpl(const RuntimeImpl&) = delete;
    RuntimeImpl& operator=(const RuntimeImpl&) = delete;

    // The registry value "PanelPC" of [Software\Vossberg\Corvin] is "1".
    static bool IsPanelPc();

    // The three run modes come in through the constructor and have no setter, so callers may
    // decide on them once and keep the result.
    bool IsSimulation() const override { return m_Simulation; }
    bool IsAtfTest() const override { return m_AtfTest; }
    bool IsCommOff() const override { return m_CommOff; }

    void SetProjectDirectory(const std::string& directory) override;
    const std::string& GetProjectDirectory() const override { return m_ProjectDirectory; }
    const std::string& GetProjectName() const override { return m_ProjectName; }
    void SetProjectName(const std::string& name) override { m_ProjectName = name; }
    std::string& GetProjectBaseName(std::string& out) const override;
    void SetProjectFilePath(const std::string& path) override { m_ProjectFilePath = path; }
    const std::string& GetProjectFilePath() const override { return m_ProjectFilePath; }
    void SetScreenPrefetchPath(const std::string& path) override { m_ScreenPrefetchPath = path; }
    const std::string& GetScreenPrefetchPath() const override { return m_ScreenPrefetchPath; }
    void SetProjectText464(const std::string& text) override { m_ProjectText464 = text; }
    const std::string& GetProjectText464() const override { return m_ProjectText464; }
    // Resolves the id at once and keeps a copy of the text. The text table must already hold the
    // entry when this is called, and a later change to the table does not reach the stored copy.
    void SetProjectText216(uint32_t textId) override { m_ProjectText216 = GetText(textId); }
    const std::string& GetProjectText216() const override { return m_ProjectText216; }
    void SetVisualizationName(const std::string& name) override { m_VisualizationName = name; }
    // Getters with an out parameter overwrite the caller's string and return that same string, so
    // the call can be used inside an expression. The result lives as long as the caller's variable
    // and does not follow later calls of the setter.
    std::string& GetVisualizationName(std::string& out) const override
    {
        return out = m_VisualizationName;
    }
    void SetVisualizationGroup(const std::string& group) override { m_VisualizationGroup = group; }
    std::string& GetVisualizationGroup(std::string& out) const override
    {
        return out = m_VisualizationGroup;
    }
    void SetSystemKeyboardFolder(const std::string& folder) override
    {
        m_SystemKeyboardFolder = folder;
    }

    std::string& GetMgfDirectory(std::string& out) const override;
    std::string& GetMgfFilePath(std::string& out, uint32_t screenId) const override;
    std::string& GetMgfVariantPath(std::string& out, uint32_t screenId, int variant) const override;
    std::string& GetScreenFilePath(std::string& out, uint32_t screenId) const override;
    std::string& GetScreenName(std::string& out, uint32_t screenId) const override;
    std::string& MapCustomPath(std::string& out, const std::string& path) const override;

    void CreateDataDirectory(uint32_t textId) override;
    void CreatePath(std::string path) override;
    const std::string& GetDataDirectory() const override { return m_DataDirectory; }

    void SetCompilerVersion(uint32_t value) override { m_CompilerVersion = value; }
    uint32_t GetCompilerVersion() const override { return m_CompilerVersion; }
    void SetBuildCount(uint32_t value) override { m_BuildCount = value; }
    uint32_t GetBuildCount() const override { return m_BuildCount; }
    void SetApplSize(uint64_t value) override { m_ApplSize = value; }
    uint64_t GetApplSize() const override { return m_ApplSize; }
    void SetProjectChanged(uint8_t value) override { m_ProjectChanged = value; }
    uint8_t IsProjectChanged() const override { return m_ProjectChanged; }

    void SetDisplayWidth(uint32_t value) override { m_DisplayWidth = value; }
    uint32_t GetDisplayWidth() const override { return m_DisplayWidth; }
    void SetDisplayHeight(uint32_t value) override { m_DisplayHeight = value; }
    uint32_t GetDisplayHeight() const override { return m_DisplayHeight; }
    void SetTransitionDuration(uint16_t value) override
    {
        // Zero selects the default instead of switching the duration off: 0 is stored as 650,
        // while 1 stays 1. The getter can therefore never return 0.
        m_TransitionDuration = value == 0 ? DefaultTransitionDuration : value;
    }
    uint16_t GetTransitionDuration() const override { return m_TransitionDuration; }
    void SetTargetPlatform(uint32_t value) override { m_TargetPlatform = value; }
    uint32_t GetTargetPlatform() const override { return m_TargetPlatform; }
    void SetImageCount(uint32_t value) override { m_ImageCount = value; }
    uint32_t GetImageCount() const override { return m_ImageCount; }
    void SetSystemImageIds(const std::array<uint32_t, SystemImageCount>& ids) override
    {
        // Copies the whole array, so the caller's array may go away afterwards. All ids are
        // replaced together; there is no way to set a single one.
        m_SystemImageIds = ids;
    }
    uint32_t GetSystemImageId(uint16_t index) const override
    {
        // An index at or past SystemImageCount gives 0 instead of reading beyond the array. An
        // entry that was never set also gives 0, so a caller cannot tell the two cases apart.
        return index < SystemImageCount ? m_SystemImageIds[index] : 0;
    }
    void SetHelpScreenFlag(uint8_t value) override { m_HelpScreenFlag = value; }
    // Only the exact value 1 counts as set. The setter stores the byte unchanged, so a stored 2
    // reads as false here.
    bool IsHelpScreenFlag() const override { return m_HelpScreenFlag == 1; }
    void SetProjectFlag213(uint8_t value) override { m_ProjectFlag213 = value; }
    uint8_t GetProjectFlag213() const override { return m_ProjectFlag213; }
    void SetColour136(uint32_t value) override { m_Colour136 = value; }
    uint32_t GetColour136() const override { return m_Colour136; }
    void SetColour140(uint32_t value) override { m_Colour140 = value; }
    uint32_t GetColour140() const override { return m_Colour140; }
    void SetColour144(uint32_t value) override { m_Colour144 = value; }
    uint32_t GetColour144() const override { return m_Colour144; }

    void SetSystemMessageScreen(uint8_t value) override { m_SystemMessageScreen = value; }
    uint8_t GetSystemMessageScreen() const override { return m_SystemMessageScreen; }
    void SetSystemMessageFlags(uint8_t value) override { m_SystemMessageFlags = value; }
    uint8_t GetSystemMessageFlags() const override { return m_SystemMessageFlags; }
    void SetSystemMessageWord(uint16_t value) override { m_SystemMessageWord = value; }
    uint16_t GetSystemMessageWord() const override { return m_SystemMessageWord; }

    void SetWebMaxClients(uint16_t value) override { m_WebMaxClients = value; }
    uint16_t GetWebMaxClients() const override { return m_WebMaxClients; }
    void SetWebServerPort(uint16_t value) override { m_WebServerPort = value; }
    uint16_t GetWebServerPort() const override { return m_WebServerPort; }
    void SetWebUseCertificate(uint8_t value) override { m_WebUseCertificate = value; }
    uint8_t GetWebUseCertificate() const override { return m_WebUseCertificate; }
    void SetWebRedirectHttp(uint8_t value) override { m_WebRedirectHttp = value; }
    uint8_t GetWebRedirectHttp() const override { return m_WebRedirectHttp; }
    void SetWebCertificatePath(const std::string& path) override { m_WebCertificatePath = path; }
    const std::string& GetWebCertificatePath() const override { return m_WebCertificatePath; }
    void SetWebPrivateKeyPath(const std::string& path) override { m_WebPrivateKeyPath = path; }
    const std::string& GetWebPrivateKeyPath() const override { return m_WebPrivateKeyPath; }
    void SetWebLinkSetting(uint32_t value) override { m_WebLinkSetting = value; }
    uint32_t GetWebLinkSetting() const override { return m_WebLinkSetting; }

    void SetUserLoggerEnabled(uint8_t value) override { m_UserLoggerEnabled = value; }
    uint8_t GetUserLoggerEnabled() const override { return m_UserLoggerEnabled; }
    void SetUserLoggerDayRecord(uint8_t value) override { m_UserLoggerDayRecord = value; }
    uint8_t GetUserLoggerDayRecord() const override { return m_UserLoggerDayRecord; }
    void SetUserLoggerSystemMessages(uint8_t value) override { m_UserLoggerSystemMessages = value; }
    uint8_t GetUserLoggerSystemMessages() const override { return m_UserLoggerSystemMessages; }
    void SetUserLoggerRecordsPerFile(uint16_t value) override
    {
        m_UserLoggerRecordsPerFile = value;
    }
    uint16_t GetUserLoggerRecordsPerFile() const override { return m_UserLoggerRecordsPerFile; }
    void SetUserLoggerFileCount(uint16_t value) override { m_UserLoggerFileCount = value; }
    uint16_t GetUserLoggerFileCount() const override { return m_UserLoggerFileCount; }
    void SetUserLoggerFileSizeMB(uint32_t value) override { m_UserLoggerFileSizeMB = value; }
    uint32_t GetUserLoggerFileSizeMB() const override { return m_UserLoggerFileSizeMB; }
    void SetUserLoggerDirectoryTextId(uint32_t value) override
    {
        m_UserLoggerDirectoryTextId = value;
    }
    // Gives the id and not the directory itself; the caller has to resolve it through GetText.
    uint32_t GetUserLoggerDirectoryTextId() const override { return m_UserLoggerDirectoryTextId; }

    void SetDefaultLanguage(uint8_t value) override { m_DefaultLanguage = value; }
    // The member is 32 bits wide but the setter takes 8, so the cast loses nothing.
    uint8_t GetDefaultLanguage() const override { return static_cast<uint8_t>(m_DefaultLanguage); }
    void SetDateTimeFormatTextId(uint32_t textId) override { m_DateTimeFormatTextId = textId; }
    const std::string& GetDateTimeFormat() const override
    {
        // Looks the text up on every call, unlike SetProjectText216, which resolves its id only
        // once. The id may thus be set before the text table is filled, as long as the table is
        // ready when the format is first needed.
        return LookupText(m_DateTimeFormatTextId);
    }

    void SetDefaultAlarmPriority(uint8_t value) override { m_DefaultAlarmPriority = value; }
    uint8_t GetDefaultAlarmPriority() const override { return m_DefaultAlarmPriority; }
    void SetAlarmServiceSetting(uint32_t value) override { m_AlarmServiceSetting = value; }
    uint32_t GetAlarmServiceSetting() const override { return m_AlarmServiceSetting; }
    void SetProjectFlag120Bit0(uint8_t value) override { m_ProjectFlag120Bit0 = value; }
    uint8_t GetProjectFlag120Bit0() const override { return m_ProjectFlag120Bit0; }
    void SetProjectFlag120Bit1(uint8_t value) override { m_ProjectFlag120Bit1 = value; }
    uint8_t GetProjectFlag120Bit1() const override { return m_ProjectFlag120Bit1; }
    void SetCommunicationCount(uint8_t value) override { m_CommunicationCount = value; }
    uint8_t GetCommunicationCount() const override { return m_CommunicationCount; }
    void SetProjectFlag148Bit0(uint8_t value) override { m_ProjectFlag148Bit0 = value; }
    uint8_t GetProjectFlag148Bit0() const override { return m_ProjectFlag148Bit0; }
    void SetProjectFlag148Bit1(uint8_t value) override { m_ProjectFlag148Bit1 = value; }
    uint8_t GetProjectFlag148Bit1() const override { return m_ProjectFlag148Bit1; }
    void SetProjectFlag148Bit2(uint8_t value) override { m_ProjectFlag148Bit2 = value; }
    uint8_t GetProjectFlag148Bit2() const override { return m_ProjectFlag148Bit2; }

    void SetStartScriptId(uint16_t value) override { m_StartScriptId = value; }
    uint16_t GetStartScriptId() const override { return m_StartScriptId; }
    void SetProjectPercent69(uint8_t value) override { m_ProjectPercent69 = value; }
    // The stored byte is scaled on reading: the initial 5 gives 500, and the largest byte, 255,
    // gives 25500. The product needs more than 8 bits, hence the wider return type.
    uint32_t GetProjectPercent69() const override { return m_ProjectPercent69 * 100u; }
    void SetProjectPercent71(uint8_t value) override { m_ProjectPercent71 = value; }
    uint32_t GetProjectPercent71() const override { return m_ProjectPercent71 * 100u; }
    void SetProjectFlag37(uint8_t value) override { m_ProjectFlag37 = value; }
    uint8_t GetProjectFlag37() const override { return m_ProjectFlag37; }
    void SetProjectFlag42(uint8_t value) override { m_ProjectFlag42 = value; }
    // As with the help screen flag, any stored value other than 1 reads as false.
    bool IsProjectFlag42() const override { return m_ProjectFlag42 == 1; }
    void SetProjectByte149(uint8_t value) override { m_ProjectByte149 = value; }
    uint8_t GetProjectByte149() const override { return m_ProjectByte149; }
    void SetProjectWord122(uint32_t value) override { m_ProjectWord122 = value; }
    uint32_t GetProjectWord122() const override { return m_ProjectWord122; }
    void SetProjectWord126(uint16_t value) override { m_ProjectWord126 = value; }
    // The member starts as 0xFFFFFFFF and the cast cuts that to 0xFFFF. A caller therefore sees
    // 0xFFFF both when nothing was set and when 0xFFFF was stored; a stored 0x0012 comes back as
    // 0x0012.
    uint16_t GetProjectWord126() const override { return static_cast<uint16_t>(m_ProjectWord126); }
    void SetProjectWord128(uint16_t value) override { m_ProjectWord128 = value; }
    uint16_t GetProjectWord128() const override { return static_cast<uint16_t>(m_ProjectWord128); }
    void SetProjectWord130(uint16_t value) override { m_ProjectWord130 = value; }
    uint16_t GetProjectWord130() const override { return static_cast<uint16_t>(m_ProjectWord130); }
    void SetProjectWord472(uint32_t value) override { m_ProjectWord472 = value; }
    // Returned at full width, so the unset value here is 0xFFFFFFFF and not 0xFFFF as for the
    // three 16-bit words above. Comparing it with 0xFFFF would miss the unset case.
    uint32_t GetProjectWord472() const override { return m_ProjectWord472; }

    // Ownership stays with the runtime. Code that must keep the table beyond the runtime's life
    // takes GetTextTableShared instead.
    Tiller::Utility::StringMap* GetTextTable() override { return m_TextTable.get(); }
    // This getter and the next two dereference their pointer directly, so the table has to exist
    // before the first call. The reference is writable, and whoever fills the table does so in
    // place.
    Tiller::Utility::StringMap& GetImageNameTable() override { return *m_ImageNameTable; }
    Tiller::Utility::StringMap& GetVideoNameTable() override { return *m_VideoNameTable; }
    Tiller::Utility::StringMap& GetScreenFileTable() override { return *m_ScreenFileTable; }
    void SetScreenLinks(uint32_t id, uint16_t count, uint32_t offset) override
    {
        // A second call for the same id replaces the entry: after (7, 2, 100) and then (7, 3,
        // 240), screen 7 has count 3 and offset 240. Links are not added up, so the caller must
        // pass the final count.
        m_ScreenLinks[id] = {count, offset};
    }
    bool GetScreenLinks(uint32_t id, uint16_t& count, uint32_t& offset) const override;
    const std::string& GetText(uint32_t textId) const override;
    std::string_view GetTextView(uint32_t textId) const override;
    // Same lookup as GetText under a second interface name; a change to GetText also changes this
    // method and GetDateTimeFormat.
    const std::string& LookupText(uint32_t textId) const override { return GetText(textId); }
    const std::string& GetImageName(uint32_t id) const override;
    const std::string& GetVideoName(uint32_t id) const override;
    void StoreControlState(uint16_t key, const std::string& path, uint32_t position,
                           int state) override;
    // The result comes back through the three reference parameters, so the returned bool has to be
    // checked before they are used.
    bool LoadControlState(uint16_t key, std::string& path, uint32_t& position,
                          int& state) const override;
    void SetCommunicationIndex(uint8_t number, int index) override
    {
        // Indexing the map creates the entry when it is missing and overwrites it otherwise, so
        // the last index set for a number counts. Reading with the same operator would insert
        // entries, which a const getter cannot do.
        m_CommunicationIndex[number] = index;
    }
    int GetCommunicationIndex(uint8_t number) const override;

    std::string& FindLanguageFile(std::string& out, uint8_t language, bool required) const override;
    std::string& FindDataLanguageFile(std::string& out, uint8_t language) const override;
    // "*_" and the number with at least two digits, ".xml".
    static std::string LanguageFilePattern(uint8_t language);

    Project::TagNameTable& GetTagNameTable() override { return *m_TagNameTable; }
    std::string& GetTagDisplayName(std::string& out, uint32_t nameIndex,
                                   bool arrayFlag) const override;

    void CountStatus(uint8_t status) override;
    // The total lives in slot 255 of the same array that holds the count of each status, so no
    // summing is needed. CountStatus has to keep that slot up to date.
    uint32_t GetStatusTotal() const override { return m_StatusCount[255]; }
    uint32_t GetStatusCount(uint8_t status) const override
    {
        // Status 0xFF has no count of its own because its slot holds the total. With a total of 12
        // in slot 255 and 4 in slot 3, status 3 gives 4, status 0xFF gives 0 and GetStatusTotal
        // gives 12.
        return status == 0xFF ? 0 : m_StatusCount[status];
    }
    void SetFirstOfStatus(uint8_t status, uint32_t index) override;
    uint32_t GetFirstOfStatus(uint8_t status) const override;

    void AddSystemValue(uint32_t id, Tag::Value* value) override
    {
        // emplace leaves an existing entry alone, so the first value registered for an id wins and
        // a later one is silently ignored. This is the opposite of the operator[] setters. The map
        // does not own the value, which must stay alive for as long as it can be looked up.
        m_SystemValues.emplace(id, value);
    }
    Tag::Value* GetSystemValue(uint32_t id) const override;

    // Overwrites an earlier value for the same number.
    void SetTempImage(uint32_t number, uint32_t value) override { m_TempImages[number] = value; }
    uint32_t GetTempImage(uint32_t number) const override;
    std::string& MakeTempImageFileName(std::string& out, uint32_t number) const override;
    void SetMediaFile(uint32_t id, const std::string& path, int a, int b) override;
    bool GetMediaFile(uint32_t id, std::string& path, int& a, int& b) const override;
    void SetRecipeControlEntry(uintptr_t value) override { m_RecipeControlEntry = value; }
    uintptr_t GetRecipeControlEntry() const override { return m_RecipeControlEntry; }
    void SetRecipeControlWord(uint16_t value) override { m_RecipeControlWord = value; }
    uint16_t GetRecipeControlWord() const override { return m_RecipeControlWord; }
    void SetLoaderFlag(uint8_t value) override { m_LoaderFlag = value; }
    uint8_t GetLoaderFlag() const override { return m_LoaderFlag; }
    void SetNoImagePrefetch(uint8_t value) override { m_NoImagePrefetch = value; }
    uint8_t IsNoImagePrefetch() const override { return m_NoImagePrefetch; }
    // Points at a member, so the result is never null and stays valid for the runtime's lifetime.
    // It must not be deleted.
    const DeviceType* GetDeviceType() const override { return &m_DeviceType; }

    // Returns a shared pointer by value, so a caller that keeps it also keeps the factory alive,
    // even after the runtime has gone.
    std::shared_ptr<Factory::Base> GetFactory() const override { return m_Factory; }

    // Changes made through this reference act on the runtime's own record at once; there is no
    // separate step to store them. The const overload gives the same record for reading only.
    SettingsRecord& GetSettingsRecord() override { return m_SettingsRecord; }
    const SettingsRecord& GetSettingsRecord() const override { return m_SettingsRecord; }
    ProjectPairSet& GetProjectMap() override { return m_ProjectMap; }
    const ProjectPairSet& GetProjectMap() const override { return m_ProjectMap; }
    Project::ScreenInfoTable& GetScreenInfoTable() override { return *m_ScreenInfoTable; }
    const Project::ScreenInfoTable& GetScreenInfoTable() const override
    {
        return *m_ScreenInfoTable;
    }
    Tag::FormatTable& GetFormatTable() override { return *m_FormatTable; }
    const Tag::FormatTable& GetFormatTable() const override { return *m_FormatTable; }
    TagRefTable& GetTagRefTable() override { return m_TagRefTable; }
    const TagRefTable& GetTagRefTable() const override { return m_TagRefTable; }
    // Table A is the table of multi-file images and table B, below, is the array table. The
    // interface names do not show this, so take care not to swap them.
    MultiFileImageTable& GetProjectTableA() override { return m_MultiFileImages; }
    ArrayTable& GetProjectTableB() override { return m_ArrayTable; }
    // Shares ownership of the very table that GetTextTable points to. Later changes to the texts
    // are visible through both.
    std::shared_ptr<Tiller::Utility::StringMap> GetTextTableShared() const override
    {
        return m_TextTable;
    }
    bool LookupTagRef(const Tag::Value* value, uint16_t& formatIndex,
                      uint8_t& variant) const override;

    std::string& GetTagDisplayName(std::string& out, const Tag::Value* tag) const override;
    uint16_t GetTagId(const Tag::Value* tag) const override;
    uint8_t GetTagFlag4(const Tag::Value* tag) const override;
    // Ignores its argument and answers false for every id.
    bool AlwaysFalse(uint32_t) const override { return false; }

    void SetRecipeManager(std::shared_ptr<RecipeManager> manager) override
    {
        // The services from here on follow one pattern. The pointer is taken by value and moved
        // in, which saves a reference count change, and the former service is released. If the
        // runtime was its last owner, raw pointers fetched earlier through the getter dangle, so
        // fetch the pointer again after a replacement.
        m_RecipeManager = std::move(manager);
    }
    // Null until a manager has been set, so callers must be ready for null. The raw pointer does
    // not extend the object's life.
    RecipeManager* GetRecipeManager() const override { return m_RecipeManager.get(); }
    void SetScripts(std::shared_ptr<Scripting::ScriptsAbs> scripts) override
    {
        m_Scripts = std::move(scripts);
    }
    Scripting::ScriptsAbs* GetScripts() const override { return m_Scripts.get(); }
    void SetGraphBlockManager(std::shared_ptr<Graphs::GraphBlockManager> manager) override
    {
        m_GraphBlockManager = std::move(manager);
    }
    Graphs::GraphBlockManager* GetGraphBlockManager() const override
    {
        return m_GraphBlockManager.get();
    }
    void SetPrinter(std::shared_ptr<Tiller::Print::PrinterAbs> printer) override
    {
        m_Printer = std::move(printer);
    }
    Tiller::Print::PrinterAbs* GetPrinter() const override { return m_Printer.get(); }
    void SetParameterList(std::shared_ptr<ParameterList> list) override
    {
        m_ParameterList = std::move(list);
    }
    ParameterList* GetParameterList() const override { return m_ParameterList.get(); }
    void SetSystemMessageTable(std::shared_ptr<SystemMessageTable> table) override
    {
        m_SystemMessageTable = std::move(table);
    }
    SystemMessageTable* GetSystemMessageTable() const override
    {
        return m_SystemMessageTable.get();
    }
    void SetTouchManager(std::shared_ptr<TouchManager> manager) override
    {
        m_TouchManager = std::move(manager);
    }
    TouchManager* GetTouchManager() const override { return m_TouchManager.get(); }
    void SetAlarmSink(std::shared_ptr<Alarm::ServiceAbs> sink) override
    {
        m_AlarmSink = std::move(sink);
    }
    Alarm::ServiceAbs* GetAlarmSink() const override { return m_AlarmSink.get(); }
    void SetControlStatusService(std::shared_ptr<Tag::CS::ServiceAbs> service) override
    {
        // Replaces a service that may have come in through the second constructor.
        m_ControlStatusService = std::move(service);
    }
    Tag::CS::ServiceAbs* GetControlStatusService() const override
    {
        return m_ControlStatusService.get();
    }
    void SetConnectionStatus(std::shared_ptr<Tag::ConnectionStatus> status) override
    {
        m_ConnectionStatus = std::move(status);
    }
    Tag::ConnectionStatus* GetConnectionStatus() const override { return m_ConnectionStatus.get(); }
    void SetScreenListener(std::shared_ptr<ScreenListenerAbs> listener) override
    {
        m_ScreenListener = std::move(listener);
    }
    ScreenListenerAbs* GetScreenListener() const override { return m_ScreenListener.get(); }
    void
    SetSpecialFunctionPermissions(std::shared_ptr<SF::detail::Permissions> permissions) override
    {
        m_SpecialFunctionPermissions = std::move(permissions);
    }
    SF::detail::Permissions* GetSpecialFunctionPermissions() const override
    {
        return m_SpecialFunctionPermissions.get();
    }
    // The runtime is the queue's sole owner and offers no setter for it. The pointer must not be
    // kept beyond the runtime.
    Tiller::Utility::DeferredCallQueue* GetDeferredCallQueue() const override
    {
        return m_DeferredCallQueue.get();
    }
    void SetDeferredCallReadyCheck(std::function<bool()> ready) override
    {
        // Replaces any earlier check. Whatever the function captures by reference must live until
        // the check is replaced or the runtime ends.
        m_DeferredCallReady = std::move(ready);
    }

    Tag::Value* GetAlarmListStateValue1() const override
    {
        // The state value getters lend a pointer whose ownership stays in m_StateValues, so
        // callers must not release it. The enumerator picks the slot, and a wrong one would still
        // compile because all slots have the same type.
        return m_StateValues[AlarmListState1].Get();
    }
    Tag::Value* GetAlarmListStateValue2() const override
    {
        return m_StateValues[AlarmListState2].Get();
    }
    Tag::Value* GetAlarmListStateValue3() const override
    {
        return m_StateValues[AlarmListState3].Get();
    }
    Tag::Value* GetAllSynchronisedValue() const override
    {
        return m_StateValues[AllSynchronisedState].Get();
    }
    Tag::Value* GetStateValueB() const override { return m_StateValues[StateB].Get(); }

    void RefreshPeriodicSystemValues() override;
    void SetSystemValues133And134(uint32_t x, uint32_t y) override;

    // The thread stays the caller's property: only its address is stored. It has to outlive its
    // use here.
    void SetTimeoutThread(Tiller::Utility::TimeoutThread* thread) override;
    void SetTimeout(uint32_t ms) override;
    void RestartTimeout() override;

    void SetCloseAlarmDialogs(bool on) override { m_CloseAlarmDialogs = on; }
    bool GetCloseAlarmDialogs() const override { return m_CloseAlarmDialogs; }
    void SetConfirmActiveAlarms(bool on) override { m_ConfirmActiveAlarms = on; }
    bool GetConfirmActiveAlarms() const override { return m_ConfirmActiveAlarms; }
    void SetEraseAlarmHistoryAtStart(bool on) override { m_EraseAlarmHistoryAtStart = on; }
    bool GetEraseAlarmHistoryAtStart() const override { return m_EraseAlarmHistoryAtStart; }
    // The three alarm kinds share one array, with errors in slot 0, warnings in slot 1 and
    // messages in slot 2. Setter and getter of a kind must use the same slot.
    void SetErrorAlarmScreen(uint16_t screenId) override { m_AlarmScreens[0] = screenId; }
    uint16_t GetErrorAlarmScreen() const override { return m_AlarmScreens[0]; }
    void SetWarningAlarmScreen(uint16_t screenId) override { m_AlarmScreens[1] = screenId; }
    uint16_t GetWarningAlarmScreen() const override { return m_AlarmScreens[1]; }
    void SetMessageAlarmScreen(uint16_t screenId) override { m_AlarmScreens[2] = screenId; }
    uint16_t GetMessageAlarmScreen() const override { return m_AlarmScreens[2]; }
    void SetGraphMenuDelay(uint8_t tenths) override { m_GraphMenuDelay = tenths; }
    // Converts tenths of a second to milliseconds: 7 tenths become 700, and the largest byte, 255,
    // gives 25500. The unsigned factor and the 32-bit result hold this without overflow.
    uint32_t GetGraphMenuDelay() const override { return m_GraphMenuDelay * 100u; }
    void SetExportDirectory(const std::string& directory) override
    {
        // An empty directory is accepted and brings back the fallback to the data directory.
        m_ExportDirectory = directory;
    }
    // Until one is set, exported files go to the data directory.
    const std::string& GetExportDirectory() const override
    {
        // The choice is made on each call, so a data directory created later is picked up too.
        // With data directory "/data/" and no export directory the result is "/data/"; after
        // setting "/usb/" it is "/usb/". The result refers to one of two members, so a reference
        // taken before SetExportDirectory may still name the data directory. Ask again instead of
        // keeping it.
        return m_ExportDirectory.empty() ? m_DataDirectory : m_ExportDirectory;
    }
    void SetWebSessionTimeout(uint32_t seconds) override { m_WebSessionTimeout = seconds; }
    uint32_t GetWebSessionTimeout() const override { return m_WebSessionTimeout; }
    // The path is ignored; no location counts as the boot medium in this implementation.
    bool IsOnBootMedium(const std::string&) const override { return false; }
    bool LoadSystemKeyTexts(const std::string& folder) override;
    void SetLastRecipe(uint16_t recipeNumber) override { m_LastRecipe = recipeNumber; }
    uint16_t GetLastRecipe() const override { return m_LastRecipe; }
    void SetLastRecipeControl(Controls::RecipeControl* control) override
    {
        // Only the address is kept. The control has to be replaced or cleared with nullptr here
        // before it is destroyed, otherwise GetLastRecipeControl hands out a dangling pointer.
        m_LastRecipeControl = control;
    }
    Controls::RecipeControl* GetLastRecipeControl() const override { return m_LastRecipeControl; }

    // The view is a separate object owned by this runtime, for code that works with RuntimeAbs
    // instead of Runtime. The reference must not be used after the runtime has ended.
    const RuntimeAbs& GetServiceView() const override;

    static constexpr uint16_t DefaultTransitionDuration = 650;

private:
    // As a nested class it may reach the private members of RuntimeImpl. It is only declared here,
    // so its definition can change without recompiling every user of this header.
    class ServiceView;

    // The nine state values, in creation order.
    enum FlagState
    {
        // The enumerators are used directly as indexes into m_StateValues, so they must start at 0
        // and have no gaps.
        LanguageState,
        WindowFrameVisibleState,
        AlarmPriorityState,
        UserLoggerActiveState,
        AlarmListState1,
        AlarmListState2,
        AlarmListState3,
        AllSynchronisedState,
        StateB,
        // Equals the number of states, 9, because counting starts at 0, and it sizes
        // m_StateValues. A new state has to go before it, or its index would lie outside the
        // array.
        FlagStateCount,
    };

    void MakeDeviceType(bool panelPc);
    void LogDeviceType() const;

    // These three have no initial value here, so every constructor must set them. Reading them
    // before that would give an indeterminate value.
    bool m_CommOff;
    bool m_Simulation;
    bool m_AtfTest;

    std::string m_ProjectDirectory;
    std::string m_ProjectName;
    std::string m_ProjectFilePath;
    std::string m_ScreenPrefetchPath;
    std::string m_VisualizationName;
    std::string m_VisualizationGroup;
    std::string m_SystemKeyboardFolder;
    std::string m_ProjectText216;
    std::string m_ProjectText464;
    std::string m_DataDirectory;
    std::string m_WebCertificatePath;
    std::string m_WebPrivateKeyPath;

    uint32_t m_CompilerVersion = 0;
    uint32_t m_BuildCount = 0;
    uint64_t m_ApplSize = 0;
    uint8_t m_ProjectChanged = 0;
    uint32_t m_DisplayWidth = 0;
    uint32_t m_DisplayHeight = 0;
    // Uses the same constant as the setter's zero case, so a project that sets no duration and one
    // that sets 0 behave alike.
    uint16_t m_TransitionDuration = DefaultTransitionDuration;
    uint32_t m_TargetPlatform = 0;
    uint32_t m_ImageCount = 0;
    std::array<uint32_t, SystemImageCount> m_SystemImageIds{};
    uint8_t m_HelpScreenFlag = 0;
    uint8_t m_ProjectFlag213 = 0;
    uint32_t m_Colour136 = 0xFFC0C0C0;
    uint32_t m_Colour140 = 0xFF000000;
    uint32_t m_Colour144 = 0xFF000080;
    uint8_t m_SystemMessageScreen = 0;
    uint8_t m_SystemMessageFlags = 0;
    uint16_t m_SystemMessageWord = 12;
    uint16_t m_WebMaxClients = 0;
    uint16_t m_WebServerPort = 0;
    uint8_t m_WebUseCertificate = 0;
    uint8_t m_WebRedirectHttp = 0;
    uint32_t m_WebLinkSetting = 0;
    uint8_t m_UserLoggerEnabled = 0;
    uint8_t m_UserLoggerDayRecord = 0;
    uint8_t m_UserLoggerSystemMessages = 0;
    uint16_t m_UserLoggerRecordsPerFile = 0;
    uint16_t m_UserLoggerFileCount = 0;
    uint32_t m_UserLoggerFileSizeMB = 0;
    uint32_t m_UserLoggerDirectoryTextId = 0;
    uint32_t m_DefaultLanguage = 0;
    uint32_t m_DateTimeFormatTextId = 0;
    uint8_t m_DefaultAlarmPriority = 0;
    uint32_t m_AlarmServiceSetting = 0;
    uint8_t m_ProjectFlag120Bit0 = 0;
    uint8_t m_ProjectFlag120Bit1 = 0;
    uint8_t m_CommunicationCount = 0;
    uint8_t m_ProjectFlag148Bit0 = 0;
    uint8_t m_ProjectFlag148Bit1 = 0;
    uint8_t m_ProjectFlag148Bit2 = 0;
    // Starts at 0xFFFF rather than 0, so an id of 0 that was really stored can be told from the
    // initial state.
    uint16_t m_StartScriptId = 0xFFFF;
    uint8_t m_ProjectPercent69 = 5;
    uint8_t m_ProjectPercent71 = 5;
    uint8_t m_ProjectFlag37 = 0;
    uint8_t m_ProjectFlag42 = 0;
    uint8_t m_ProjectByte149 = 0;
    uint32_t m_ProjectWord122 = 0;
    // These words are wider than what their setters accept. A stored 16-bit value has zero upper
    // bits, so inside the class 0xFFFFFFFF can only mean that nothing was set, a distinction lost
    // in the 16-bit getters.
    uint32_t m_ProjectWord126 = 0xFFFFFFFF;
    uint32_t m_ProjectWord128 = 0xFFFFFFFF;
    uint32_t m_ProjectWord130 = 0xFFFFFFFF;
    uint32_t m_ProjectWord472 = 0xFFFFFFFF;

    // Shared, unlike the name tables below, because GetTextTableShared gives out co-ownership.
    std::shared_ptr<Tiller::Utility::StringMap> m_TextTable;
    std::unique_ptr<Tiller::Utility::StringMap> m_ImageNameTable;
    std::unique_ptr<Tiller::Utility::StringMap> m_VideoNameTable;
    // One remembered state of a control, found by a 16-bit key. The three fields match the
    // parameters of StoreControlState and LoadControlState and belong together, so they are best
    // replaced as a whole.
    struct ControlState
    {
        std::string path;
        uint32_t position = 0;
        int state = 0;
    };
    std::map<uint16_t, ControlState> m_ControlStates;
    std::unique_ptr<Tiller::Utility::StringMap> m_ScreenFileTable;
    // The pair holds the count first and the offset second. Both are integers, so swapping them
    // would compile, with a possible narrowing of the offset to 16 bits.
    std::map<uint32_t, std::pair<uint16_t, uint32_t>> m_ScreenLinks;
    std::map<uint8_t, int> m_CommunicationIndex;
    std::unique_ptr<Project::TagNameTable> m_TagNameTable;

    // With 256 slots every uint8_t is a valid index and no range check is needed. Slots 0 to 254
    // count their own status; slot 255 is reserved for the total.
    std::array<uint32_t, 256> m_StatusCount{};
    // All slots start at 0, which is also a possible index. Check GetStatusCount before relying on
    // a first index, since 0 alone does not show that a status occurred.
    std::array<uint32_t, 256> m_FirstOfStatus{};
    // Holds borrowed pointers: destroying the map does not delete the values.
    std::map<uint32_t, Tag::Value*> m_SystemValues;
    std::unordered_map<uint32_t, uint32_t> m_TempImages;
    std::unordered_map<uint32_t, std::tuple<std::string, int, int>> m_MediaFiles;
    // Kept as a plain integer, so the runtime neither owns nor keeps alive anything it may stand
    // for.
    uintptr_t m_RecipeControlEntry = 0;
    uint16_t m_RecipeControlWord = 0xFFFF;
    uint8_t m_LoaderFlag = 0;
    uint8_t m_NoImagePrefetch = 0;
    DeviceType m_DeviceType;
    std::unique_ptr<ServiceView> m_ServiceView;

    std::shared_ptr<Factory::Base> m_Factory;
    SettingsRecord m_SettingsRecord{};
    ProjectPairSet m_ProjectMap;
    std::unique_ptr<Project::ScreenInfoTable> m_ScreenInfoTable;
    std::unique_ptr<Tag::FormatTable> m_FormatTable;
    TagRefTable m_TagRefTable;
    MultiFileImageTable m_MultiFileImages;
    ArrayTable m_ArrayTable;

    std::shared_ptr<RecipeManager> m_RecipeManager;
    std::shared_ptr<Scripting::ScriptsAbs> m_Scripts;
    std::shared_ptr<Graphs::GraphBlockManager> m_GraphBlockManager;
    std::shared_ptr<Tiller::Print::PrinterAbs> m_Printer;
    std::shared_ptr<ParameterList> m_ParameterList;
    std::shared_ptr<SystemMessageTable> m_SystemMessageTable;
    std::shared_ptr<TouchManager> m_TouchManager;
    std::shared_ptr<Alarm::ServiceAbs> m_AlarmSink;
    std::shared_ptr<Tag::CS::ServiceAbs> m_ControlStatusService;
    std::shared_ptr<Tag::ConnectionStatus> m_ConnectionStatus;
    std::shared_ptr<ScreenListenerAbs> m_ScreenListener;
    std::shared_ptr<SF::detail::Permissions> m_SpecialFunctionPermissions;
    // Empty until a check is set, and calling an empty std::function throws
    // std::bad_function_call, so test it before the call. It is declared before the queue and
    // hence destroyed after it; keep this order so that the queue never outlives the check.
    std::function<bool()> m_DeferredCallReady;
    std::unique_ptr<Tiller::Utility::DeferredCallQueue> m_DeferredCallQueue;

    // Owns the state values. Members are destroyed in reverse order, so these values go before the
    // tables and services declared above them.
    std::array<Tag::OwnedPtr<Tag::Value>, FlagStateCount> m_StateValues;
    // Starts false while both pointers below are null. A separate flag can tell values not yet
    // looked up from values looked up but not found, which a null test alone cannot do.
    bool m_PointerValuesFetched = false;
    Tag::Value* m_SystemValue133 = nullptr;
    Tag::Value* m_SystemValue134 = nullptr;

    Tiller::Utility::TimeoutThread* m_TimeoutThread = nullptr;
    // The flag is needed beside the number: m_PendingTimeout starts at 0, so the number alone
    // could not tell a waiting request for 0 ms from no request.
    bool m_TimeoutPending = false;
    uint32_t m_PendingTimeout = 0;

    bool m_CloseAlarmDialogs = false;
    bool m_ConfirmActiveAlarms = false;
    bool m_EraseAlarmHistoryAtStart = false;
    // In the order error, warning, message. All three start at 0xFFFF, so screen id 0 stays
    // distinguishable from a screen that was never set.
    std::array<uint16_t, 3> m_AlarmScreens{0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t m_GraphMenuDelay = 0;
    std::string m_ExportDirectory;
    uint32_t m_WebSessionTimeout = 0;
    uint16_t m_LastRecipe = 0xFFFF;
    Controls::RecipeControl* m_LastRecipeControl = nullptr;

public:
    // Project reading
    void SetConfiguration(std::shared_ptr<ConfigurationAbs> configuration) override;
    // Null until SetConfiguration has supplied a configuration.
    ConfigurationAbs* GetConfiguration() const override { return m_Configuration.get(); }
    Tag::Value* GetLanguageValue() override { return m_StateValues[LanguageState].Get(); }
    Tag::Value* GetWindowFrameVisibleValue() override
    {
        return m_StateValues[WindowFrameVisibleState].Get();
    }
    Tag::Value* GetAlarmPriorityValue() override { return m_StateValues[AlarmPriorityState].Get(); }
    Tag::Value* GetUserLoggerActiveValue() override
    {
        return m_StateValues[UserLoggerActiveState].Get();
    }
    void SetProjectFileTime(const Tiller::Utility::DateTime& time) override;
    // Null as long as no time has been recorded, so test it before use. The object belongs to the
    // runtime.
    const Tiller::Utility::DateTime* GetProjectFileTime() const override
    {
        return m_ProjectFileTime.get();
    }

private:
    // Declared after the tables, services and state values, so the runtime lets go of the
    // configuration while those still exist. Moving it further up would reverse that order at
    // shutdown.
    std::shared_ptr<ConfigurationAbs> m_Configuration;
    std::unique_ptr<Tiller::Utility::DateTime> m_ProjectFileTime;
};
