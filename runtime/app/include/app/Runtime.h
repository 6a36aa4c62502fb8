// The one object through which the runtime reaches the loaded project: settings, tables, paths.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class RuntimeAbs;

namespace Tiller::Utility {
class StringMap;
}

namespace Tag {
class Value;
}

namespace Project {
class TagNameTable;
}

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
    virtual std::string& GetMgfVariantPath(std::string& out, uint32_t screenId, int variant) const = 0;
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
    virtual const std::string& GetText(uint32_t textId) const = 0;
    // Empty (null data) for an unknown id.
    virtual std::string_view GetTextView(uint32_t textId) const = 0;
    virtual const std::string& LookupText(uint32_t textId) const = 0;
    virtual const std::string& GetImageName(uint32_t id) const = 0;
    virtual const std::string& GetVideoName(uint32_t id) const = 0;
    virtual void SetCommunicationIndex(uint8_t number, int index) = 0;
    // -1 for a communication number that was never set.
    virtual int GetCommunicationIndex(uint8_t number) const = 0;

    // Language files "*_NN.xml" (at least two digits). In the project's "appl/lang/" folder:
    // a missing file posts "no matching file", with the shut-down action when required; more
    // than one posts an error. Empty when not exactly one file matches.
    virtual std::string& FindLanguageFile(std::string& out, uint8_t language, bool required) const = 0;
    // In the data directory, without messages.
    virtual std::string& FindDataLanguageFile(std::string& out, uint8_t language) const = 0;

    // Structured tag names: path, own name and, with the array flag, "[element]"; empty for the
    // record index 0xFFFFFFFF.
    virtual Project::TagNameTable& GetTagNameTable() = 0;
    virtual std::string& GetTagDisplayName(std::string& out, uint32_t nameIndex, bool arrayFlag) const = 0;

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
    virtual void SetRecipeControlEntry(uint32_t value) = 0;
    virtual uint32_t GetRecipeControlEntry() const = 0;
    virtual void SetRecipeControlWord(uint16_t value) = 0;
    virtual uint16_t GetRecipeControlWord() const = 0;
    virtual void SetLoaderFlag(uint8_t value) = 0;
    virtual uint8_t GetLoaderFlag() const = 0;
    virtual void SetNoImagePrefetch(uint8_t value) = 0;
    virtual uint8_t IsNoImagePrefetch() const = 0;
    virtual const DeviceType* GetDeviceType() const = 0;

    // The view of the runtime that the service layer reads.
    virtual const RuntimeAbs& GetServiceView() const = 0;
};
