// The one object through which the runtime reaches the loaded project: settings, tables, paths.
#pragma once

#include <app/RuntimeTables.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class ConfigurationAbs;
class RuntimeAbs;

// Services of subsystems that their creators hand to the runtime.
class RecipeManager;
class ParameterList;
class SystemMessageTable;
class TouchManager;

namespace Factory {
class Base;
}

namespace Scripting {
class ScriptsAbs;
}

namespace Graphs {
class GraphBlockManager;
}

namespace Alarm {
class ServiceAbs;
}

namespace Controls {
class RecipeControl;
}

namespace SF::detail {
class Permissions;
}

namespace Tiller::Print {
class PrinterAbs;
}

namespace Tiller::Utility {
class DateTime;
class StringMap;
class DeferredCallQueue;
class TimeoutThread;
} // namespace Tiller::Utility

namespace Tag {
class Value;
class FormatTable;
class ConnectionStatus;
namespace CS {
class ServiceAbs;
}
} // namespace Tag

namespace Project {
class TagNameTable;
class ScreenInfoTable;
} // namespace Project

// Told the current screen id after every finished screen change.
class ScreenListenerAbs
{
public:
    virtual ~ScreenListenerAbs() = default;
    virtual void OnScreen(uint16_t screenId) = 0;
};

// Thrown by Runtime::GetSystemValue for an id that no tag definition registered.
class UnkownSystemValueID : public std::logic_error
{
public:
    explicit UnkownSystemValueID(uint32_t id);
};

// The machine the runtime runs on; family 5 until known.
struct DeviceType
{
    int family = 5;
    int model = 0;
    std::string typeName;
    std::string compactName;

    // "LQ", "LR", "LS", "Desktop", "unknown", "invalid", else "unknown*".
    static const char* FamilyName(int family);
};

class Runtime
{
public:
    static constexpr std::size_t SystemImageCount = 21;

    virtual ~Runtime() = default;

    // Start-up flags.
    virtual bool IsSimulation() const = 0;
    virtual bool IsAtfTest() const = 0;
    virtual bool IsCommOff() const = 0;

    // Identification and paths. Directories end in "/".
    virtual void SetProjectDirectory(const std::string& directory) = 0;
    virtual const std::string& GetProjectDirectory() const = 0;
    virtual const std::string& GetProjectName() const = 0;
    virtual void SetProjectName(const std::string& name) = 0;
    // The name before its last "."; the whole name when it has none.
    virtual std::string& GetProjectBaseName(std::string& out) const = 0;
    virtual void SetProjectFilePath(const std::string& path) = 0;
    virtual const std::string& GetProjectFilePath() const = 0;
    virtual void SetScreenPrefetchPath(const std::string& path) = 0;
    virtual const std::string& GetScreenPrefetchPath() const = 0;
    virtual void SetProjectText464(const std::string& text) = 0;
    virtual const std::string& GetProjectText464() const = 0;
    // Stores the text of the id.
    virtual void SetProjectText216(uint32_t textId) = 0;
    virtual const std::string& GetProjectText216() const = 0;
    virtual void SetVisualizationName(const std::string& name) = 0;
    virtual std::string& GetVisualizationName(std::string& out) const = 0;
    virtual void SetVisualizationGroup(const std::string& group) = 0;
    virtual std::string& GetVisualizationGroup(std::string& out) const = 0;
    virtual void SetSystemKeyboardFolder(const std::string& folder) = 0;

    // Screen files: ids above 65000 are the built-in keyboards of the current language.
    virtual std::string& GetMgfDirectory(std::string& out) const = 0;
    virtual std::string& GetMgfFilePath(std::string& out, uint32_t screenId) const = 0;
    virtual std::string& GetMgfVariantPath(std::string& out, uint32_t screenId,
                                           int variant) const = 0;
    virtual std::string& GetScreenFilePath(std::string& out, uint32_t screenId) const = 0;
    virtual std::string& GetScreenName(std::string& out, uint32_t screenId) const = 0;
    // "<CUSTOM>" at the start names the project's custom folder, made absolute.
    virtual std::string& MapCustomPath(std::string& out, const std::string& path) const = 0;

    // Data directory: the path last given to CreatePath.
    virtual void CreateDataDirectory(uint32_t textId) = 0;
    virtual void CreatePath(std::string path) = 0;
    virtual const std::string& GetDataDirectory() const = 0;

    // Identification and format settings.
    virtual void SetCompilerVersion(uint32_t value) = 0;
    virtual uint32_t GetCompilerVersion() const = 0;
    virtual void SetBuildCount(uint32_t value) = 0;
    virtual uint32_t GetBuildCount() const = 0;
    virtual void SetApplSize(uint64_t value) = 0;
    virtual uint64_t GetApplSize() const = 0;
    virtual void SetProjectChanged(uint8_t value) = 0;
    virtual uint8_t IsProjectChanged() const = 0;

    // Display and screens.
    virtual void SetDisplayWidth(uint32_t value) = 0;
    virtual uint32_t GetDisplayWidth() const = 0;
    virtual void SetDisplayHeight(uint32_t value) = 0;
    virtual uint32_t GetDisplayHeight() const = 0;
    // 0 stores the default of 650 ms.
    virtual void SetTransitionDuration(uint16_t value) = 0;
    virtual uint16_t GetTransitionDuration() const = 0;
    virtual void SetTargetPlatform(uint32_t value) = 0;
    virtual uint32_t GetTargetPlatform() const = 0;
    virtual void SetImageCount(uint32_t value) = 0;
    virtual uint32_t GetImageCount() const = 0;
    virtual void SetSystemImageIds(const std::array<uint32_t, SystemImageCount>& ids) = 0;
    // 0 for an index of 21 or more.
    virtual uint32_t GetSystemImageId(uint16_t index) const = 0;
    virtual void SetHelpScreenFlag(uint8_t value) = 0;
    virtual bool IsHelpScreenFlag() const = 0;
    virtual void SetProjectFlag213(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag213() const = 0;
    virtual void SetColour136(uint32_t value) = 0;
    virtual uint32_t GetColour136() const = 0;
    virtual void SetColour140(uint32_t value) = 0;
    virtual uint32_t GetColour140() const = 0;
    virtual void SetColour144(uint32_t value) = 0;
    virtual uint32_t GetColour144() const = 0;

    // System-message view: header bytes 38 to 40 are its font id, style and size.
    virtual void SetSystemMessageScreen(uint8_t value) = 0;
    virtual uint8_t GetSystemMessageScreen() const = 0;
    virtual void SetSystemMessageFlags(uint8_t value) = 0;
    virtual uint8_t GetSystemMessageFlags() const = 0;
    virtual void SetSystemMessageWord(uint16_t value) = 0;
    virtual uint16_t GetSystemMessageWord() const = 0;
    // The project's list font (the graph menu's curve list) is the system-message view's: its
    // id, its size setting and its style (bit 0 bold, bit 1 italic).
    uint8_t GetListFontId() const { return GetSystemMessageScreen(); }
    uint16_t GetListFontSize() const { return GetSystemMessageWord(); }
    uint8_t GetListFontStyle() const { return GetSystemMessageFlags(); }

    // Web visualisation.
    virtual void SetWebMaxClients(uint16_t value) = 0;
    virtual uint16_t GetWebMaxClients() const = 0;
    virtual void SetWebServerPort(uint16_t value) = 0;
    virtual uint16_t GetWebServerPort() const = 0;
    virtual void SetWebUseCertificate(uint8_t value) = 0;
    virtual uint8_t GetWebUseCertificate() const = 0;
    virtual void SetWebRedirectHttp(uint8_t value) = 0;
    virtual uint8_t GetWebRedirectHttp() const = 0;
    virtual void SetWebCertificatePath(const std::string& path) = 0;
    virtual const std::string& GetWebCertificatePath() const = 0;
    virtual void SetWebPrivateKeyPath(const std::string& path) = 0;
    virtual const std::string& GetWebPrivateKeyPath() const = 0;
    virtual void SetWebLinkSetting(uint32_t value) = 0;
    virtual uint32_t GetWebLinkSetting() const = 0;

    // Event log.
    virtual void SetUserLoggerEnabled(uint8_t value) = 0;
    virtual uint8_t GetUserLoggerEnabled() const = 0;
    virtual void SetUserLoggerDayRecord(uint8_t value) = 0;
    virtual uint8_t GetUserLoggerDayRecord() const = 0;
    virtual void SetUserLoggerSystemMessages(uint8_t value) = 0;
    virtual uint8_t GetUserLoggerSystemMessages() const = 0;
    virtual void SetUserLoggerRecordsPerFile(uint16_t value) = 0;
    virtual uint16_t GetUserLoggerRecordsPerFile() const = 0;
    virtual void SetUserLoggerFileCount(uint16_t value) = 0;
    virtual uint16_t GetUserLoggerFileCount() const = 0;
    virtual void SetUserLoggerFileSizeMB(uint32_t value) = 0;
    virtual uint32_t GetUserLoggerFileSizeMB() const = 0;
    virtual void SetUserLoggerDirectoryTextId(uint32_t value) = 0;
    virtual uint32_t GetUserLoggerDirectoryTextId() const = 0;

    // Language, date and time.
    virtual void SetDefaultLanguage(uint8_t value) = 0;
    virtual uint8_t GetDefaultLanguage() const = 0;
    virtual void SetDateTimeFormatTextId(uint32_t textId) = 0;
    virtual const std::string& GetDateTimeFormat() const = 0;

    // Alarms and tags.
    virtual void SetDefaultAlarmPriority(uint8_t value) = 0;
    virtual uint8_t GetDefaultAlarmPriority() const = 0;
    virtual void SetAlarmServiceSetting(uint32_t value) = 0;
    virtual uint32_t GetAlarmServiceSetting() const = 0;
    virtual void SetProjectFlag120Bit0(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag120Bit0() const = 0;
    virtual void SetProjectFlag120Bit1(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag120Bit1() const = 0;
    virtual void SetCommunicationCount(uint8_t value) = 0;
    virtual uint8_t GetCommunicationCount() const = 0;
    virtual void SetProjectFlag148Bit0(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag148Bit0() const = 0;
    virtual void SetProjectFlag148Bit1(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag148Bit1() const = 0;
    virtual void SetProjectFlag148Bit2(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag148Bit2() const = 0;

    // Start and further values.
    virtual void SetStartScriptId(uint16_t value) = 0;
    virtual uint16_t GetStartScriptId() const = 0;
    virtual void SetProjectPercent69(uint8_t value) = 0;
    // The stored value times 100.
    virtual uint32_t GetProjectPercent69() const = 0;
    virtual void SetProjectPercent71(uint8_t value) = 0;
    virtual uint32_t GetProjectPercent71() const = 0;
    virtual void SetProjectFlag37(uint8_t value) = 0;
    virtual uint8_t GetProjectFlag37() const = 0;
    virtual void SetProjectFlag42(uint8_t value) = 0;
    virtual bool IsProjectFlag42() const = 0;
    virtual void SetProjectByte149(uint8_t value) = 0;
    virtual uint8_t GetProjectByte149() const = 0;
    virtual void SetProjectWord122(uint32_t value) = 0;
    virtual uint32_t GetProjectWord122() const = 0;
    virtual void SetProjectWord126(uint16_t value) = 0;
    virtual uint16_t GetProjectWord126() const = 0;
    virtual void SetProjectWord128(uint16_t value) = 0;
    virtual uint16_t GetProjectWord128() const = 0;
    virtual void SetProjectWord130(uint16_t value) = 0;
    virtual uint16_t GetProjectWord130() const = 0;
    virtual void SetProjectWord472(uint32_t value) = 0;
    virtual uint32_t GetProjectWord472() const = 0;

    // Project tables; unknown ids give empty texts.
    virtual Tiller::Utility::StringMap* GetTextTable() = 0;
    virtual Tiller::Utility::StringMap& GetImageNameTable() = 0;
    virtual Tiller::Utility::StringMap& GetVideoNameTable() = 0;
    // Screen or keyboard id to file name.
    virtual Tiller::Utility::StringMap& GetScreenFileTable() = 0;
    // Where a screen's prefetch links lie in the screen prefetch file: entry count and byte
    // offset. False for an id the table does not know.
    virtual void SetScreenLinks(uint32_t id, uint16_t count, uint32_t offset) = 0;
    virtual bool GetScreenLinks(uint32_t id, uint16_t& count, uint32_t& offset) const = 0;
    virtual const std::string& GetText(uint32_t textId) const = 0;
    // Empty (null data) for an unknown id.
    virtual std::string_view GetTextView(uint32_t textId) const = 0;
    virtual const std::string& LookupText(uint32_t textId) const = 0;
    virtual const std::string& GetImageName(uint32_t id) const = 0;
    virtual const std::string& GetVideoName(uint32_t id) const = 0;
    // What a media control leaves behind when its screen goes, for its next show: stored when
    // the key has no entry or its path differs from the given one read with "/" for "\\";
    // otherwise the entry stays as it was.
    virtual void StoreControlState(uint16_t key, const std::string& path, uint32_t position,
                                   int state) = 0;
    // False, the out-parameters untouched, when the key has no entry.
    virtual bool LoadControlState(uint16_t key, std::string& path, uint32_t& position,
                                  int& state) const = 0;
    virtual void SetCommunicationIndex(uint8_t number, int index) = 0;
    // -1 for a communication number that was never set.
    virtual int GetCommunicationIndex(uint8_t number) const = 0;

    // Language files "*_NN.xml" (at least two digits). In the project's "appl/lang/" folder:
    // a missing file posts "no matching file", with the shut-down action when required; more
    // than one posts an error. Empty when not exactly one file matches.
    virtual std::string& FindLanguageFile(std::string& out, uint8_t language,
                                          bool required) const = 0;
    // In the data directory, without messages.
    virtual std::string& FindDataLanguageFile(std::string& out, uint8_t language) const = 0;

    // Structured tag names: path, own name and, with the array flag, "[element]"; empty for the
    // record index 0xFFFFFFFF.
    virtual Project::TagNameTable& GetTagNameTable() = 0;
    virtual std::string& GetTagDisplayName(std::string& out, uint32_t nameIndex,
                                           bool arrayFlag) const = 0;

    // Status statistics by the type code of a tag definition; 255 is the running total.
    virtual void CountStatus(uint8_t status) = 0;
    virtual uint32_t GetStatusTotal() const = 0;
    virtual uint32_t GetStatusCount(uint8_t status) const = 0;
    // The first call for a status wins.
    virtual void SetFirstOfStatus(uint8_t status, uint32_t index) = 0;
    virtual uint32_t GetFirstOfStatus(uint8_t status) const = 0;

    // System values are owned by the value pool; an id keeps its first value.
    virtual void AddSystemValue(uint32_t id, Tag::Value* value) = 0;
    // Throws UnkownSystemValueID.
    virtual Tag::Value* GetSystemValue(uint32_t id) const = 0;

    // Scratch state that controls share.
    virtual void SetTempImage(uint32_t number, uint32_t value) = 0;
    virtual uint32_t GetTempImage(uint32_t number) const = 0;
    virtual std::string& MakeTempImageFileName(std::string& out, uint32_t number) const = 0;
    virtual void SetMediaFile(uint32_t id, const std::string& path, int a, int b) = 0;
    virtual bool GetMediaFile(uint32_t id, std::string& path, int& a, int& b) const = 0;
    // The recipe context of the value entry in progress (0 for none); a pointer's width.
    virtual void SetRecipeControlEntry(uintptr_t value) = 0;
    virtual uintptr_t GetRecipeControlEntry() const = 0;
    virtual void SetRecipeControlWord(uint16_t value) = 0;
    virtual uint16_t GetRecipeControlWord() const = 0;
    virtual void SetLoaderFlag(uint8_t value) = 0;
    virtual uint8_t GetLoaderFlag() const = 0;
    virtual void SetNoImagePrefetch(uint8_t value) = 0;
    virtual uint8_t IsNoImagePrefetch() const = 0;
    virtual const DeviceType* GetDeviceType() const = 0;

    // The run-mode factory given at construction; empty when none was.
    virtual std::shared_ptr<Factory::Base> GetFactory() const = 0;

    // Project tables that the project reader fills.
    virtual SettingsRecord& GetSettingsRecord() = 0;
    virtual const SettingsRecord& GetSettingsRecord() const = 0;
    virtual ProjectPairSet& GetProjectMap() = 0;
    virtual const ProjectPairSet& GetProjectMap() const = 0;
    virtual Project::ScreenInfoTable& GetScreenInfoTable() = 0;
    virtual const Project::ScreenInfoTable& GetScreenInfoTable() const = 0;
    virtual Tag::FormatTable& GetFormatTable() = 0;
    virtual const Tag::FormatTable& GetFormatTable() const = 0;
    virtual TagRefTable& GetTagRefTable() = 0;
    virtual const TagRefTable& GetTagRefTable() const = 0;
    // The multi-file images.
    virtual MultiFileImageTable& GetProjectTableA() = 0;
    // The arrays by number.
    virtual ArrayTable& GetProjectTableB() = 0;
    virtual std::shared_ptr<Tiller::Utility::StringMap> GetTextTableShared() const = 0;
    // False, and the outputs unchanged, for a value without an entry.
    virtual bool LookupTagRef(const Tag::Value* value, uint16_t& formatIndex,
                              uint8_t& variant) const = 0;

    // Tag definitions: the 16-bit number the definition carries (0xFFFF for null) and bit 4 of
    // its flags (0 for null).
    virtual std::string& GetTagDisplayName(std::string& out, const Tag::Value* tag) const = 0;
    virtual uint16_t GetTagId(const Tag::Value* tag) const = 0;
    virtual uint8_t GetTagFlag4(const Tag::Value* tag) const = 0;
    virtual bool AlwaysFalse(uint32_t) const = 0;

    // Services held by the runtime and set by whoever creates them; null until then. A
    // replaced service is released.
    virtual void SetRecipeManager(std::shared_ptr<RecipeManager> manager) = 0;
    virtual RecipeManager* GetRecipeManager() const = 0;
    virtual void SetScripts(std::shared_ptr<Scripting::ScriptsAbs> scripts) = 0;
    virtual Scripting::ScriptsAbs* GetScripts() const = 0;
    virtual void SetGraphBlockManager(std::shared_ptr<Graphs::GraphBlockManager> manager) = 0;
    virtual Graphs::GraphBlockManager* GetGraphBlockManager() const = 0;
    virtual void SetPrinter(std::shared_ptr<Tiller::Print::PrinterAbs> printer) = 0;
    virtual Tiller::Print::PrinterAbs* GetPrinter() const = 0;
    virtual void SetParameterList(std::shared_ptr<ParameterList> list) = 0;
    virtual ParameterList* GetParameterList() const = 0;
    virtual void SetSystemMessageTable(std::shared_ptr<SystemMessageTable> table) = 0;
    virtual SystemMessageTable* GetSystemMessageTable() const = 0;
    virtual void SetTouchManager(std::shared_ptr<TouchManager> manager) = 0;
    virtual TouchManager* GetTouchManager() const = 0;
    virtual void SetAlarmSink(std::shared_ptr<Alarm::ServiceAbs> sink) = 0;
    virtual Alarm::ServiceAbs* GetAlarmSink() const = 0;
    virtual void SetControlStatusService(std::shared_ptr<Tag::CS::ServiceAbs> service) = 0;
    virtual Tag::CS::ServiceAbs* GetControlStatusService() const = 0;
    virtual void SetConnectionStatus(std::shared_ptr<Tag::ConnectionStatus> status) = 0;
    virtual Tag::ConnectionStatus* GetConnectionStatus() const = 0;
    virtual void SetScreenListener(std::shared_ptr<ScreenListenerAbs> listener) = 0;
    virtual ScreenListenerAbs* GetScreenListener() const = 0;
    virtual void
    SetSpecialFunctionPermissions(std::shared_ptr<SF::detail::Permissions> permissions) = 0;
    virtual SF::detail::Permissions* GetSpecialFunctionPermissions() const = 0;
    // Made with the runtime; dispatches only while the ready check says so.
    virtual Tiller::Utility::DeferredCallQueue* GetDeferredCallQueue() const = 0;
    // The root visualization's ready flag; without one nothing is dispatched.
    virtual void SetDeferredCallReadyCheck(std::function<bool()> ready) = 0;

    // Further runtime state values: uint8 values, made with 0, each with its own lock.
    // Alarm history shown, system history shown, alarm autoscroll.
    virtual Tag::Value* GetAlarmListStateValue1() const = 0;
    virtual Tag::Value* GetAlarmListStateValue2() const = 0;
    virtual Tag::Value* GetAlarmListStateValue3() const = 0;
    virtual Tag::Value* GetAllSynchronisedValue() const = 0;
    // Set while an alarm that needs confirmation is active or unconfirmed.
    virtual Tag::Value* GetStateValueB() const = 0;

    // Update of system values 16, 17 and 143, each one that exists (the main loop's 5 s tick).
    virtual void RefreshPeriodicSystemValues() = 0;
    // The pointer position into system values 133 and 134, each one that exists.
    virtual void SetSystemValues133And134(uint32_t x, uint32_t y) = 0;

    // Time-out 2 (display time-out) of the time-out thread; 0 switches it off. A time-out set
    // before the thread is attached applies when it is.
    virtual void SetTimeoutThread(Tiller::Utility::TimeoutThread* thread) = 0;
    virtual void SetTimeout(uint32_t ms) = 0;
    virtual void RestartTimeout() = 0;

    // Settings that the project header does not carry; their users set them.
    virtual void SetCloseAlarmDialogs(bool on) = 0;
    // An alarm leaving the alarm list closes a dialog opened for it.
    virtual bool GetCloseAlarmDialogs() const = 0;
    virtual void SetConfirmActiveAlarms(bool on) = 0;
    // Alarms that need confirmation may be confirmed while still active.
    virtual bool GetConfirmActiveAlarms() const = 0;
    // Every start begins with an empty alarm history (off by default).
    virtual void SetEraseAlarmHistoryAtStart(bool on) = 0;
    virtual bool GetEraseAlarmHistoryAtStart() const = 0;
    // The screens an unconfirmed alarm of each class switches to; 0xFFFF none (the default).
    virtual void SetErrorAlarmScreen(uint16_t screenId) = 0;
    virtual uint16_t GetErrorAlarmScreen() const = 0;
    virtual void SetWarningAlarmScreen(uint16_t screenId) = 0;
    virtual uint16_t GetWarningAlarmScreen() const = 0;
    virtual void SetMessageAlarmScreen(uint16_t screenId) = 0;
    virtual uint16_t GetMessageAlarmScreen() const = 0;
    // Tenths of a second; the getter gives milliseconds.
    virtual void SetGraphMenuDelay(uint8_t tenths) = 0;
    virtual uint32_t GetGraphMenuDelay() const = 0;
    // Base directory of exported files (history exports, screenshots).
    virtual void SetExportDirectory(const std::string& directory) = 0;
    virtual const std::string& GetExportDirectory() const = 0;
    // Seconds of browser inactivity after which a web-server process drops its link; 0 none.
    virtual void SetWebSessionTimeout(uint32_t seconds) = 0;
    virtual uint32_t GetWebSessionTimeout() const = 0;
    // This runtime knows no protected boot medium: false for every directory.
    virtual bool IsOnBootMedium(const std::string& directory) const = 0;
    // "SYSKEYTEXT.XML" of the folder into the system key texts; false when it cannot be read.
    virtual bool LoadSystemKeyTexts(const std::string& folder) = 0;
    // The recipe (0xFFFF none) and recipe control last worked on.
    virtual void SetLastRecipe(uint16_t recipeNumber) = 0;
    virtual uint16_t GetLastRecipe() const = 0;
    virtual void SetLastRecipeControl(Controls::RecipeControl* control) = 0;
    virtual Controls::RecipeControl* GetLastRecipeControl() const = 0;

    // The view of the runtime that the service layer reads.
    virtual const RuntimeAbs& GetServiceView() const = 0;

    // Project reading
    // The configuration of the run, handed over by the project reader; null before.
    virtual void SetConfiguration(std::shared_ptr<ConfigurationAbs> configuration) = 0;
    virtual ConfigurationAbs* GetConfiguration() const = 0;
    // State values the GUI and the application state share: uint8 values, 0 at construction.
    virtual Tag::Value* GetLanguageValue() = 0;
    virtual Tag::Value* GetWindowFrameVisibleValue() = 0;
    virtual Tag::Value* GetAlarmPriorityValue() = 0;
    virtual Tag::Value* GetUserLoggerActiveValue() = 0;
    // The current time at construction; the project reader stores the file's last-write time.
    virtual void SetProjectFileTime(const Tiller::Utility::DateTime& time) = 0;
    virtual const Tiller::Utility::DateTime* GetProjectFileTime() const = 0;
};
