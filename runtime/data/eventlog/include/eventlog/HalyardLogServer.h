// The one entry point of the event log: decides what is logged, builds the entry texts, adds the
// user logged in and hands the entries to the user logger.
#pragma once

#include <eventlog/FilenamePrefixCreator.h>
#include <eventlog/LogSpecialFunctionsAbs.h>
#include <eventlog/UserLogger.h>

#include <tags/TagChangeLog.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Runtime;

namespace Tiller::Utility {
class DateTime;
}

namespace Tag {
class Value;
class ValueFormatter;
} // namespace Tag

namespace Alarm {
class Alarm;
}

// Entry operations run on their callers' threads (tag changes on whichever thread writes the
// tag); start, stop, login, logout, Init and shut-down on the GUI thread. The state they share is
// atomic or under a lock. Every operation of a server that is not initialised, has no user logger
// or has shut down does nothing.
class HalyardLogServer final : public Tag::TagChangeLogAbs
{
public:
    struct PendingRecord
    {
        std::string user;
        int category = 0;
        std::string text;
    };

    struct EventEntry
    {
        std::string name;
        bool enabled = true;
    };

    enum EventId : int
    {
        StartLoggingAtStartup = 1,
        StartLoggingEvent = 2,
        StopLoggingEvent = 3,
        BootSystem = 4,
        ShutDown = 5,
        RestartRuntime = 6,
        ClearAllHistories = 7,
        ClearHistoryInMask = 8,
        ClearSystemHistory = 9,
        ExecuteExternal = 10,
        SwitchSummerWinterTime = 11,
        ChangeSystemTime = 12,
        LoadRecipeStart = 13,
        LoadRecipeEnd = 14,
        SaveRecipe = 15,
        SaveRecipeAndLoad = 16,
        ClearRecipe = 17,
        RenameRecipe = 18,
        CopyRecipeEntry = 19,
        PasteRecipeEntry = 20,
        RecipeCopyToNext = 21,
        RecipeNewToNext = 22,
        RecipeSaveToNext = 23,
        ProtectRecipe = 24,
        RestoreRecipe = 25,
        UserLogin = 26,
        UserLogout = 27,
        AutoLogout = 28,
        ChangeGroup = 29,
        ChangePassword = 30,
        DeleteUser = 31,
        LockUser = 32,
        UnlockUser = 33,
        NewUser = 34,
        CommunicationOnOff = 35,
        PersistentOnOff = 36,
        StartSync = 37,
        QuietOnOff = 38,
        RuntimeClosed = 40,
        ClientConnect = 41,
    };

    static constexpr uint32_t LoggingActiveSystemValue = 129;
    static constexpr uint32_t WriterWaitMs = 10000;
    static constexpr int IgnoreLineLimit = 1001;

    // Installs the server as the tag model's change log. False when one exists already.
    static bool Create(Runtime& runtime, UL::PrefixCreator prefixCreator);
    static bool CreateWithDefaultPrefix(Runtime& runtime);
    static bool CreateWithWebUniquePrefix(Runtime& runtime);
    static HalyardLogServer* Instance();
    static void Destroy();

    ~HalyardLogServer() override;
    HalyardLogServer(const HalyardLogServer&) = delete;
    HalyardLogServer& operator=(const HalyardLogServer&) = delete;

    // GUI thread, once (the runner GUI's construction).
    bool Init();

    // Entries.
    bool LogEvent(int id, const std::string& detail = {}, bool twoColumns = false);
    void LogTagChange(Tag::ValueFormatter& newValue, Tag::ValueFormatter& oldValue);
    bool IsTagChangeLogged(const Tag::Value& value) const;
    void LogValueTag(const Tag::Value& value);
    void LogStringTag(const Tag::Value& value);
    void LogText(const std::string& text);
    void LogSystemMessage(int number, const std::string& text);
    void LogRecord(int category, const std::string& text);
    // An alarm history entry that an alarm service appended; its text comes from the runtime's
    // alarm sink. System alarms and alarms not marked for logging write nothing.
    void LogAlarm(const Alarm::Alarm& alarm);

    // The event hooks.
    bool LogClearAllHistories() { return LogEvent(ClearAllHistories); }
    bool LogClearHistoryInMask() { return LogEvent(ClearHistoryInMask); }
    bool LogClearSystemHistory() { return LogEvent(ClearSystemHistory); }
    bool LogExecuteExternal(const std::string& program, const std::string& arguments);
    bool LogSwitchSummerWinterTime() { return LogEvent(SwitchSummerWinterTime); }
    bool LogChangeSystemTime(const Tiller::Utility::DateTime& before,
                             const Tiller::Utility::DateTime& after);
    bool LogLoadRecipeStart(const std::string& name) { return LogNamed(LoadRecipeStart, name); }
    bool LogLoadRecipeEnd(const std::string& name) { return LogNamed(LoadRecipeEnd, name); }
    bool LogSaveRecipe(const std::string& name) { return LogNamed(SaveRecipe, name); }
    bool LogSaveRecipeAndLoad(const std::string& name) { return LogNamed(SaveRecipeAndLoad, name); }
    bool LogClearRecipe(const std::string& name) { return LogNamed(ClearRecipe, name); }
    bool LogRenameRecipe(const std::string& oldName, const std::string& newName);
    bool LogCopyRecipeEntry(const std::string& name) { return LogNamed(CopyRecipeEntry, name); }
    bool LogPasteRecipeEntry(const std::string& name) { return LogNamed(PasteRecipeEntry, name); }
    bool LogRecipeCopyToNext(const std::string& name) { return LogNamed(RecipeCopyToNext, name); }
    bool LogRecipeNewToNext(const std::string& name) { return LogNamed(RecipeNewToNext, name); }
    bool LogRecipeSaveToNext(const std::string& name) { return LogNamed(RecipeSaveToNext, name); }
    bool LogProtectRecipe(const std::string& name) { return LogNamed(ProtectRecipe, name); }
    bool LogRestoreRecipe(const std::string& name) { return LogNamed(RestoreRecipe, name); }
    bool LogUserLogin(const std::string& name);
    bool LogUserLogout() { return LogLogout(UserLogout); }
    bool LogAutoLogout() { return LogLogout(AutoLogout); }
    bool LogChangeGroup(const std::string& user, int group);
    bool LogChangePassword(const std::string& user) { return LogNamed(ChangePassword, user); }
    bool LogDeleteUser(const std::string& user) { return LogNamed(DeleteUser, user); }
    bool LogLockUser(const std::string& user) { return LogNamed(LockUser, user); }
    bool LogUnlockUser(const std::string& user) { return LogNamed(UnlockUser, user); }
    bool LogNewUser(const std::string& user) { return LogNamed(NewUser, user); }
    bool LogCommunicationOnOff(int connection, bool on);
    bool LogPersistentOnOff(int connection, bool on);
    bool LogStartSync(int connection);
    bool LogQuietOnOff(int connection, bool on);
    bool LogClientConnect(const std::string& text) { return LogNamed(ClientConnect, text); }

    // Control.
    bool StartLogging(bool atStartup);
    void StopLogging();
    void ApplyStartupSetting();
    void Flush(bool force);
    void WaitForWriter();
    void LogBootSystem();
    // Writes the closing entry, then stops the writer thread; from then on nothing is logged.
    void LogShutDown(bool runtimeClosed);
    void LogRestartRuntime();
    std::string GetCurrentLogFileName() const;

    // Suppression: 0 normal, 1 no tag changes, 2 nothing.
    int GetSuppressionLevel() const { return m_Suppression.load(); }
    void SetSuppressionLevel(int level) { m_Suppression.store(level); }

    // Capture (the tag RPC): 0 to the user logger, 1 into the pending list, else dropped.
    int GetCaptureState() const { return m_Capture.load(); }
    void SetCaptureState(int state) { m_Capture.store(state); }
    std::size_t GetPendingCount() const;
    PendingRecord GetPending(std::size_t index) const;
    void ClearPending(bool resetCapture);

    // The registry through which the writer's StartStopLog call goes; not owned, may be null.
    void SetSpecialFunctions(EventLog::LogSpecialFunctionsAbs* functions);
    // Whether a system message number is an error one (the project's system-message table);
    // without a classifier every message is logged as a message.
    void SetSystemMessageClassifier(std::function<bool(int number)> isError);

    std::string GetCurrentUser() const;
    uint16_t GetIgnoredTagCount() const { return m_IgnoredTags; }
    uint16_t GetIgnoredFunctionCount() const { return m_IgnoredFunctions; }
    bool IsInitialised() const { return m_Initialised.load(); }
    EventLog::UserLogger* GetUserLogger() const { return m_UserLogger.get(); }

    // The process-wide event table.
    static const std::map<int, EventEntry>& Events();

    // Tag::TagChangeLogAbs: the tag model's setters report here.
    bool IsLogging() const override;
    void LogTagChange(const Tag::Value& value, const Tag::Value& old) override;
    // A change given as texts (string tags); nothing when the texts are equal.
    void LogTagEvent(const Tag::Value& value, const std::string& oldText,
                     const std::string& newText) override;

private:
    HalyardLogServer(Runtime& runtime, UL::PrefixCreator prefixCreator);

    bool IsLoggingActive() const;
    bool LogNamed(int id, const std::string& name)
    {
        return LogEvent(id, EventLog::OneColumn(name));
    }
    bool LogLogout(int id);
    bool LogOnOff(int id, int connection, bool on);
    void LogRecordForUser(const std::string& user, int category, const std::string& text);
    void SetLoggingActiveValues(bool on);
    void LoadIgnoreFunctions();
    void LoadIgnoreTags();
    std::vector<std::string> ReadIgnoreFile(const std::string& name) const;
    // The tag's name and display format (index, kind).
    std::string TagName(const Tag::Value& value) const;
    bool DisplayFormat(const Tag::Value& value, uint16_t& index, uint8_t& kind) const;
    void NotifyWriterStopped();

    Runtime& m_Runtime;
    UL::PrefixCreator m_PrefixCreator;
    std::unique_ptr<EventLog::UserLogger> m_UserLogger;

    mutable std::mutex m_UserLock;
    std::string m_CurrentUser;

    uint16_t m_IgnoredTags = 0;
    uint16_t m_IgnoredFunctions = 0;
    bool m_ShutDownLogged = false;
    std::atomic<bool> m_ShutDown{false};
    std::atomic<bool> m_Initialised{false};
    std::atomic<int> m_Suppression{0};
    std::atomic<int> m_Capture{0};

    mutable std::mutex m_PendingLock;
    std::vector<PendingRecord> m_Pending;

    std::atomic<EventLog::LogSpecialFunctionsAbs*> m_SpecialFunctions{nullptr};
    std::function<bool(int)> m_IsErrorMessage;
};
