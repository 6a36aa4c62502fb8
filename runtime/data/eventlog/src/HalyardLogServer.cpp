/*
 * Turns events of the runtime, tag changes, alarms and system messages into tab-separated texts
 * and passes them to the file logger or, while capturing, to a pending list. Init builds the
 * logger, fills the event table, applies the two ignore files and then follows the configured
 * startup state. The logging methods first check that logging is active, build their columns and
 * end in LogRecordForUser, which chooses the destination. Pieces from outside go through OneColumn
 * or are masked, because a stray tab would shift the columns. Shutdown, restart and destruction
 * share one flag, so the logger is closed once.
 */
#include "eventlog/HalyardLogServer.h"

#include <alarms/Alarm.h>
#include <alarms/ServiceAbs.h>
#include <tags/AlarmValue.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <services/DateTime.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>
#include <services/TextHelpers.h>
#include <tags/FormatTable.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <new>
#include <set>

namespace Text = Tiller::Utility::Text;
using EventLog::OneColumn;

namespace {

// Owns the one server: Create stores it and Destroy deletes it, so a pointer obtained from
// Instance must not be used after Destroy.
std::atomic<HalyardLogServer*> g_Instance{nullptr};

// Compared with the kind that the tag lookup fills in; a match masks the value even when the tag
// does not carry the Sensitive flag.
constexpr uint8_t PasswordKind = 7;

// A value shown masked anywhere (a password field) is masked here too.
bool IsSensitive(const Tag::Value& value)
{
    return value.HasFlag(Tag::Value::Sensitive);
}

// One table for the process, created on first use and read without a lock. Init therefore fills it
// and applies the ignore file before it sets m_Initialised, which the logging methods check.
std::map<int, HalyardLogServer::EventEntry>& EventTable()
{
    static std::map<int, HalyardLogServer::EventEntry> table;
    return table;
}

void FillEventTable()
{
    // The position in this list is the event id: "<User Login>" is 26 and "<Quiet On/Off on
    // Connection>" is 38. Inserting or removing a text in the middle would give all later events
    // the wrong name.
    static const char* const names[] = {"",
                                        "<Start Logging at Startup>",
                                        "<Start Logging>",
                                        "<Stop Logging>",
                                        "<Boot System>",
                                        "<Shut Down>",
                                        "<Restart Runtime>",
                                        "<Clear All Histories>",
                                        "<Clear History in Mask>",
                                        "<Clear System History>",
                                        "<Execute external>",
                                        "<Switch Summer/Winter Time>",
                                        "<Change System Time>",
                                        "<Load Recipe Start>",
                                        "<Load Recipe End>",
                                        "<Save Recipe>",
                                        "<Save Recipe and Load>",
                                        "<Clear Recipe>",
                                        "<Rename Recipe>",
                                        "<Copy Recipe Entry>",
                                        "<Paste Recipe Entry>",
                                        "<Recipe Copy to Next>",
                                        "<Recipe New to Next>",
                                        "<Recipe Save to Next>",
                                        "<Protect Recipe>",
                                        "<Restore Recipe>",
                                        "<User Login>",
                                        "<User Logout>",
                                        "<Auto Logout>",
                                        "<Change Group>",
                                        "<Change Password>",
                                        "<Delete User>",
                                        "<Lock User>",
                                        "<Unlock User>",
                                        "<New User>",
                                        "<Communication On/Off on Connection>",
                                        "<Persistent on Connection>",
                                        "<Start Sync to Connection>",
                                        "<Quiet On/Off on Connection>"};
    std::map<int, HalyardLogServer::EventEntry>& table = EventTable();
    // Rebuilding from empty enables every event again, so the ignore file has to be applied after
    // this and not before.
    table.clear();
    for (int id = 0; id < static_cast<int>(std::size(names)); ++id) {
        table[id] = {names[id], true};
    }
    // There is no event 39.
    table[HalyardLogServer::RuntimeClosed] = {"<Runtime Closed>", true};
    table[HalyardLogServer::ClientConnect] = {"<Client connect>", true};
}

std::string DecimalText(long long value)
{
    return std::to_string(value);
}

} // namespace

bool HalyardLogServer::Create(Runtime& runtime, UL::PrefixCreator prefixCreator)
{
    // A second call leaves the existing server and its prefix creator in place and answers false.
    if (g_Instance.load() != nullptr) {
        return false;
    }
    auto* server = new (std::nothrow) HalyardLogServer(runtime, std::move(prefixCreator));
    if (server == nullptr) {
        return false;
    }
    g_Instance.store(server);
    Tag::TagChangeLog::Install(server);
    return true;
}

bool HalyardLogServer::CreateWithDefaultPrefix(Runtime& runtime)
{
    return Create(runtime, UL::FilenamePrefixCreatorDefault(runtime.GetProjectName()));
}

bool HalyardLogServer::CreateWithWebUniquePrefix(Runtime& runtime)
{
    return Create(runtime, UL::FilenamePrefixCreatorWebUnique(runtime.GetProjectName()));
}

HalyardLogServer* HalyardLogServer::Instance()
{
    return g_Instance.load();
}

void HalyardLogServer::Destroy()
{
    // The pointer is taken out before the delete, so Instance no longer hands out the server while
    // it is being destroyed, and a repeated Destroy finds null and returns.
    HalyardLogServer* server = g_Instance.exchange(nullptr);
    if (server == nullptr) {
        return;
    }
    // Removes the hook only while it still points here; a tag change log installed later by
    // someone else stays in place.
    if (Tag::TagChangeLog::Instance() == server) {
        Tag::TagChangeLog::Install(nullptr);
    }
    delete server;
}

HalyardLogServer::HalyardLogServer(Runtime& runtime, UL::PrefixCreator prefixCreator)
    : m_Runtime(runtime), m_PrefixCreator(std::move(prefixCreator))
{
    m_Pending.reserve(10);
}

HalyardLogServer::~HalyardLogServer()
{
    // The exchange lets only the first of destructor, LogShutDown and LogRestartRuntime close the
    // logger. Close joins the writer thread, whose stopped handler captures this object, so it has
    // to happen while the members still exist.
    if (m_UserLogger && !m_ShutDown.exchange(true)) {
        m_UserLogger->Close();
    }
}

const std::map<int, HalyardLogServer::EventEntry>& HalyardLogServer::Events()
{
    return EventTable();
}

// True also when the project has the user log disabled; m_UserLogger then stays null, which is why
// the other methods test it before use. A repeated call changes nothing. False means there was no
// memory for the logger.
bool HalyardLogServer::Init()
{
    if (m_Initialised.load() || m_UserLogger) {
        return true;
    }
    if (m_Runtime.GetUserLoggerEnabled() == 0) {
        return true;
    }
    try {
        m_UserLogger =
            std::make_unique<EventLog::UserLogger>(EventLog::UserLoggerSettings::From(m_Runtime));
    } catch (const std::bad_alloc&) {
        SystemMessage::PostOutOfMemory("HalyardLogServer");
        return false;
    }
    // Set before any write can be requested, so a failed open on the writer thread finds its
    // handler.
    m_UserLogger->SetStoppedHandler([this] { NotifyWriterStopped(); });
    m_UserLogger->Init(m_Runtime.GetText(m_Runtime.GetUserLoggerDirectoryTextId()),
                       m_PrefixCreator);
    // The order matters: LoadIgnoreFunctions switches off entries that must already be in the
    // table, and StartLogging does nothing until m_Initialised is true.
    FillEventTable();
    LoadIgnoreFunctions();
    LoadIgnoreTags();
    m_Initialised = true;
    ApplyStartupSetting();
    return true;
}

// The null test comes first because the later terms use the logger. Suppression 2 blocks
// everything; any other nonzero value blocks only IsLogging. With suppression 1, for example, this
// answers true and IsLogging false.
bool HalyardLogServer::IsLoggingActive() const
{
    return m_UserLogger && !m_ShutDown.load() && m_UserLogger->IsRunning() &&
           m_Initialised.load() && m_Suppression.load() != 2;
}

bool HalyardLogServer::IsLogging() const
{
    return IsLoggingActive() && m_Suppression.load() == 0;
}

std::string HalyardLogServer::GetCurrentUser() const
{
    std::lock_guard<std::mutex> lock(m_UserLock);
    return m_CurrentUser;
}

// Callers must have checked IsLoggingActive, since the logger is used here without a null test.
// Capture 0 queues the record for the file, 1 keeps it in the pending list with the user name as
// given, and any other value drops it. The text has to arrive with its outside pieces already
// cleaned, because its tabs are the column separators and are left alone.
void HalyardLogServer::LogRecordForUser(const std::string& user, int category,
                                        const std::string& text)
{
    const int capture = m_Capture.load();
    if (capture == 0) {
        m_UserLogger->Log(OneColumn(user), category, text);
    } else if (capture == 1) {
        std::lock_guard<std::mutex> lock(m_PendingLock);
        m_Pending.push_back({user, category, text});
    }
}

// The text is passed on unchanged, tabs included, so the caller decides its columns.
void HalyardLogServer::LogRecord(int category, const std::string& text)
{
    if (IsLoggingActive()) {
        LogRecordForUser(GetCurrentUser(), category, text);
    }
}

// True while logging is inactive, although nothing is recorded; false when the id is unknown or
// the event was switched off by the ignore file.
bool HalyardLogServer::LogEvent(int id, const std::string& detail, bool twoColumns)
{
    if (!IsLoggingActive()) {
        return true;
    }
    const auto& table = EventTable();
    const auto found = table.find(id);
    if (found == table.end() || !found->second.enabled) {
        return false;
    }
    std::string text = found->second.name;
    if (!detail.empty()) {
        // The name is followed by an old and a new column. A two-column detail brings its own tab
        // and fills both, as in "<Rename Recipe>", "A", "B"; a single detail skips the old column
        // and lands in the new one, as in "<User Login>", blank, "op1".
        text += twoColumns ? "\t" : "\t\t";
        text += detail;
    }
    LogRecordForUser(GetCurrentUser(),
                     id > QuietOnOff ? EventLog::CategoryInfo : EventLog::CategoryFunction, text);
    return true;
}

bool HalyardLogServer::LogExecuteExternal(const std::string& program, const std::string& arguments)
{
    std::string detail = OneColumn(program);
    if (!arguments.empty()) {
        detail += " " + OneColumn(arguments);
    }
    return LogEvent(ExecuteExternal, detail);
}

bool HalyardLogServer::LogChangeSystemTime(const Tiller::Utility::DateTime& before,
                                           const Tiller::Utility::DateTime& after)
{
    if (before.ToTimestamp() == after.ToTimestamp()) {
        return true;
    }
    // LogEvent also answers true when logging is inactive, and the logger may then be null. The
    // state taken here is what permits the RequestWrite below.
    const bool active = IsLoggingActive();
    const std::string pattern = "YYYY-MM-DD hh:mm:ss";
    const bool logged = LogEvent(
        ChangeSystemTime, before.Format(pattern, true) + "\t" + after.Format(pattern, true), true);
    if (logged && active) {
        m_UserLogger->RequestWrite();
    }
    return logged;
}

bool HalyardLogServer::LogRenameRecipe(const std::string& oldName, const std::string& newName)
{
    return LogEvent(RenameRecipe, OneColumn(oldName) + "\t" + OneColumn(newName), true);
}

bool HalyardLogServer::LogUserLogin(const std::string& name)
{
    if (name == GetCurrentUser()) {
        return true;
    }
    // Logged before the switch, so the record's user is still the previous one and the new name
    // stands in the detail. The lock is taken only afterwards: LogEvent calls GetCurrentUser,
    // which locks the same non-recursive mutex. The user changes even when the event is not
    // logged.
    const bool logged = LogEvent(UserLogin, OneColumn(name));
    std::lock_guard<std::mutex> lock(m_UserLock);
    m_CurrentUser = name;
    return logged;
}

// The record still carries the user who is leaving, because the name is cleared after it. With
// nobody logged in, the answer is true and no record is made.
bool HalyardLogServer::LogLogout(int id)
{
    if (GetCurrentUser().empty()) {
        return true;
    }
    const bool logged = LogEvent(id);
    std::lock_guard<std::mutex> lock(m_UserLock);
    m_CurrentUser.clear();
    return logged;
}

bool HalyardLogServer::LogChangeGroup(const std::string& user, int group)
{
    return LogEvent(ChangeGroup, OneColumn(user) + " (Group " + DecimalText(group) + ")");
}

// The detail starts with a blank: connection 3 switched on gives " 3 (On)".
bool HalyardLogServer::LogOnOff(int id, int connection, bool on)
{
    return LogEvent(id, " " + DecimalText(connection) + (on ? " (On)" : " (Off)"));
}

bool HalyardLogServer::LogCommunicationOnOff(int connection, bool on)
{
    return LogOnOff(CommunicationOnOff, connection, on);
}

bool HalyardLogServer::LogPersistentOnOff(int connection, bool on)
{
    return LogOnOff(PersistentOnOff, connection, on);
}

bool HalyardLogServer::LogQuietOnOff(int connection, bool on)
{
    return LogOnOff(QuietOnOff, connection, on);
}

bool HalyardLogServer::LogStartSync(int connection)
{
    return LogEvent(StartSync, " " + DecimalText(connection));
}

// Uses the columns of a tag change: the name, an empty old value, the state in place of the new
// value, and the alarm text in place of the label. An alarm without a definition leaves the name
// blank, and without an alarm sink the text stays blank, but the record is still made.
void HalyardLogServer::LogAlarm(const Alarm::Alarm& alarm)
{
    if (!IsLoggingActive() || !alarm.IsLogged() || alarm.IsSystemAlarm()) {
        return;
    }
    int category = EventLog::CategoryMessageLog;
    if (alarm.GetClass() == 0) {
        category = EventLog::CategoryErrorLog;
    } else if (alarm.GetClass() == 1) {
        category = EventLog::CategoryWarningLog;
    }
    const Tag::AlarmValue* definition = alarm.GetDefinition();
    std::string name;
    if (definition != nullptr) {
        name = TagName(*definition);
    }
    std::string text;
    if (Alarm::ServiceAbs* sink = m_Runtime.GetAlarmSink()) {
        text = OneColumn(sink->GetText(alarm));
    }
    LogRecordForUser(GetCurrentUser(), category,
                     name + "\t\t" + alarm.GetStateString() + "\t" + text);
}

std::string HalyardLogServer::TagName(const Tag::Value& value) const
{
    std::string name;
    m_Runtime.GetTagDisplayName(name, &value);
    return OneColumn(name);
}

bool HalyardLogServer::DisplayFormat(const Tag::Value& value, uint16_t& index, uint8_t& kind) const
{
    // Defaults for a tag the lookup does not know; several callers ignore the answer and use index
    // and kind directly.
    index = Tag::FormatTable::NoConversion;
    kind = 0;
    return m_Runtime.LookupTagRef(&value, index, kind);
}

bool HalyardLogServer::IsTagChangeLogged(const Tag::Value& value) const
{
    return Tag::TagChangeLog::IsTagChangeLogged(this, value);
}

// The new value decides for both sides: its kind and Sensitive flag determine whether the old text
// is masked as well. Without a new value there is nothing to name, so no record is made.
void HalyardLogServer::LogTagChange(Tag::ValueFormatter& newValue, Tag::ValueFormatter& oldValue)
{
    const Tag::Value* value = newValue.GetValue();
    if (!IsLoggingActive() || value == nullptr) {
        return;
    }
    uint16_t index = 0;
    uint8_t kind = 0;
    DisplayFormat(*value, index, kind);
    std::string newText;
    std::string oldText;
    if (kind == PasswordKind || IsSensitive(*value)) {
        // Whatever its type, a password never reaches the log.
        newText = Text::MaskPassword(Tag::ValueToText(*value));
        // Masking starts from the plain value text, not from the formatter's output; a missing old
        // value gives an empty column.
        oldText = oldValue.GetValue() ? Text::MaskPassword(Tag::ValueToText(*oldValue.GetValue()))
                                      : std::string();
    } else {
        newText = OneColumn(newValue.GetText());
        oldText = OneColumn(oldValue.GetText());
    }
    LogRecordForUser(GetCurrentUser(), EventLog::CategoryTagChange,
                     TagName(*value) + "\t" + oldText + "\t" + newText + "\t" +
                         OneColumn(newValue.GetLabel()));
}

// Both values are formatted with the kind and format index looked up for the new one, so the two
// texts in the record are comparable. The check for active logging is left to the overload called
// at the end.
void HalyardLogServer::LogTagChange(const Tag::Value& value, const Tag::Value& old)
{
    uint16_t index = 0;
    uint8_t kind = 0;
    DisplayFormat(value, index, kind);
    const Tag::FormatTable* table = &m_Runtime.GetFormatTable();
    Tag::ValueFormatter newValue(Tag::Value::OwnedPtr::Borrow(const_cast<Tag::Value*>(&value)),
                                 kind, table, index);
    Tag::ValueFormatter oldValue(Tag::Value::OwnedPtr::Borrow(const_cast<Tag::Value*>(&old)), kind,
                                 table, index);
    LogTagChange(newValue, oldValue);
}

void HalyardLogServer::LogTagEvent(const Tag::Value& value, const std::string& oldText,
                                   const std::string& newText)
{
    // The texts are compared before masking, so a changed password still leaves a record, even if
    // its two masked texts look alike.
    if (!IsTagChangeLogged(value) || oldText == newText) {
        return;
    }
    uint16_t index = 0;
    uint8_t kind = 0;
    // Either sign is enough: a failed lookup leaves the decision to the Sensitive flag alone.
    const bool masked =
        (DisplayFormat(value, index, kind) && kind == PasswordKind) || IsSensitive(value);
    const std::string before = masked ? Text::MaskPassword(oldText) : OneColumn(oldText);
    const std::string after = masked ? Text::MaskPassword(newText) : OneColumn(newText);
    LogRecordForUser(GetCurrentUser(), EventLog::CategoryTagChange,
                     TagName(value) + "\t" + before + "\t" + after);
}

// Records a value without a change: the old column stays empty and the value stands in the new
// one, followed by its label.
void HalyardLogServer::LogValueTag(const Tag::Value& value)
{
    if (!IsLoggingActive()) {
        return;
    }
    uint16_t index = 0;
    uint8_t kind = 0;
    DisplayFormat(value, index, kind);
    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(const_cast<Tag::Value*>(&value)),
                                  kind, &m_Runtime.GetFormatTable(), index);
    const std::string text = kind == PasswordKind || IsSensitive(value)
                                 ? Text::MaskPassword(Tag::ValueToText(value))
                                 : OneColumn(formatter.GetText());
    LogRecordForUser(GetCurrentUser(), EventLog::CategoryTagLog,
                     TagName(value) + "\t\t" + text + "\t" + OneColumn(formatter.GetLabel()));
}

void HalyardLogServer::LogStringTag(const Tag::Value& value)
{
    // Tags of other types are passed over without a record; LogValueTag takes any type.
    if (!IsLoggingActive() || !value.IsString()) {
        return;
    }
    uint16_t index = 0;
    uint8_t kind = 0;
    const bool masked =
        (DisplayFormat(value, index, kind) && kind == PasswordKind) || IsSensitive(value);
    const std::string text = value.ToText();
    LogRecordForUser(GetCurrentUser(), EventLog::CategoryTagLog,
                     TagName(value) + "\t\t" +
                         (masked ? Text::MaskPassword(text) : OneColumn(text)));
}

void HalyardLogServer::LogText(const std::string& text)
{
    if (IsLoggingActive()) {
        // The text is cleaned before it is wrapped, and the three tabs keep the empty columns:
        // "A", a tab and "B" become "<A B>" followed by three blank columns.
        LogRecordForUser(GetCurrentUser(), EventLog::CategoryInfo,
                         "<" + OneColumn(text) + ">\t\t\t");
    }
}

void HalyardLogServer::LogSystemMessage(int number, const std::string& text)
{
    if (!IsLoggingActive() || m_Runtime.GetUserLoggerSystemMessages() == 0) {
        return;
    }
    // Without a classifier each message counts as an ordinary one; the first test also prevents
    // calling an empty std::function, which would throw.
    const bool error = m_IsErrorMessage && m_IsErrorMessage(number);
    LogRecordForUser(GetCurrentUser(),
                     error ? EventLog::CategoryErrorLog : EventLog::CategoryMessageLog,
                     OneColumn(text));
}

// Mirrors the state for the rest of the runtime. Each target may be absent and is then skipped;
// whether records are accepted depends on the logger, not on these values.
void HalyardLogServer::SetLoggingActiveValues(bool on)
{
    const int32_t value = on ? 1 : 0;
    try {
        if (Tag::Value* systemValue = m_Runtime.GetSystemValue(LoggingActiveSystemValue)) {
            systemValue->Set(value);
        }
    } catch (const UnkownSystemValueID&) {
        // Projects that do not define it have no such mirror.
    }
    if (Tag::Value* active = m_Runtime.GetUserLoggerActiveValue()) {
        active->Set(value);
    }
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration()) {
        configuration->SetUserLoggerActive(on);
    }
}

// True also when there is nothing to do: no logger, already running, not initialised or shut down.
bool HalyardLogServer::StartLogging(bool atStartup)
{
    if (!m_UserLogger || m_ShutDown.load() || m_UserLogger->IsRunning() || !m_Initialised.load()) {
        return true;
    }
    // After a reported path error, a start requested later repeats the report and is refused,
    // while the start from Init still goes ahead.
    if (m_UserLogger->HasReportedPathError() && !atStartup) {
        m_UserLogger->ReportPathError();
        return false;
    }
    // Has to come before the start record, since the logger accepts records only while running.
    m_UserLogger->SetRunning(true);
    SetLoggingActiveValues(true);
    const auto& table = EventTable();
    const auto found = table.find(atStartup ? StartLoggingAtStartup : StartLoggingEvent);
    // Logging is already on at this point; false here tells only that the start event is switched
    // off and no start line is written.
    if (found == table.end() || !found->second.enabled) {
        return false;
    }
    std::string text = found->second.name;
    // With two tags and one function ignored, the line ends in " (2 tag(s) ignored by
    // IGNORETAG.TXT, 1 function(s) ignored by IGNOREFUNC.TXT)". The second part opens the bracket
    // itself when no tags are ignored.
    if (m_IgnoredTags != 0 || m_IgnoredFunctions != 0) {
        std::string note;
        if (m_IgnoredTags != 0) {
            note = " (" + DecimalText(m_IgnoredTags) + " tag(s) ignored by IGNORETAG.TXT";
        }
        if (m_IgnoredFunctions != 0) {
            note += (note.empty() ? " (" : ", ") + DecimalText(m_IgnoredFunctions) +
                    " function(s) ignored by IGNOREFUNC.TXT";
        }
        text += note + ")";
    }
    if (IsLoggingActive()) {
        LogRecordForUser(GetCurrentUser(), EventLog::CategoryInfo, text);
    }
    return true;
}

void HalyardLogServer::StopLogging()
{
    if (!IsLoggingActive()) {
        return;
    }
    const auto& table = EventTable();
    const auto found = table.find(StopLoggingEvent);
    const bool logStop = found != table.end() && found->second.enabled;
    if (logStop) {
        // Queued while the logger still runs; after SetRunning(false) this line would be refused.
        LogRecordForUser(GetCurrentUser(), EventLog::CategoryInfo, found->second.name);
    }
    // Refuse first, then write: every record accepted before the stop is in that write.
    m_UserLogger->SetRunning(false);
    if (logStop) {
        m_UserLogger->RequestWrite(true);
    }
    SetLoggingActiveValues(false);
}

void HalyardLogServer::ApplyStartupSetting()
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    // Logging also starts when there is no configuration to ask.
    if (configuration == nullptr || configuration->GetUserLoggerActive()) {
        StartLogging(true);
    } else {
        StopLogging();
    }
}

void HalyardLogServer::Flush(bool force)
{
    if (!m_UserLogger || !m_Initialised.load() || m_ShutDown.load()) {
        return;
    }
    // Entries reach the file within a second of the tick; the data is synced on its own rhythm.
    if (force || (m_UserLogger->IsRunning() && m_UserLogger->HasQueuedRecords())) {
        m_UserLogger->RequestWrite(force);
    }
}

// Blocks for at most WriterWaitMs. A timeout is not passed on, so callers continue in either case.
void HalyardLogServer::WaitForWriter()
{
    if (m_UserLogger && m_Initialised.load()) {
        m_UserLogger->WaitForWriter(WriterWaitMs);
    }
}

void HalyardLogServer::LogBootSystem()
{
    if (!IsLoggingActive()) {
        return;
    }
    LogEvent(BootSystem);
    // Synced and waited for, so that the boot line normally is on the medium before the caller
    // goes on.
    m_UserLogger->RequestWrite(true);
    WaitForWriter();
}

// The line has to be logged before m_ShutDown is set, because IsLoggingActive answers false from
// then on. The logger is closed even when logging was inactive and no line could be written.
void HalyardLogServer::LogShutDown(bool runtimeClosed)
{
    if (m_ShutDownLogged) {
        return;
    }
    if (IsLoggingActive()) {
        LogEvent(runtimeClosed ? RuntimeClosed : ShutDown);
        m_UserLogger->RequestWrite(true);
        WaitForWriter();
        m_ShutDownLogged = true;
    }
    if (m_UserLogger && !m_ShutDown.exchange(true)) {
        m_UserLogger->Close();
    }
}

// Closes the logger like LogShutDown. A LogShutDown that follows finds logging inactive and the
// logger closed, so it adds no second line.
void HalyardLogServer::LogRestartRuntime()
{
    if (IsLoggingActive()) {
        LogEvent(RestartRuntime);
        m_UserLogger->RequestWrite(true);
        WaitForWriter();
    }
    if (m_UserLogger && !m_ShutDown.exchange(true)) {
        m_UserLogger->Close();
    }
}

std::string HalyardLogServer::GetCurrentLogFileName() const
{
    // After shutdown the name is empty, although the logger object still exists.
    if (!m_UserLogger || m_ShutDown.load()) {
        return {};
    }
    return m_UserLogger->GetCurrentLogFileName();
}

std::size_t HalyardLogServer::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_PendingLock);
    return m_Pending.size();
}

// Returns a copy made under the lock. The list may be cleared between GetPendingCount and this
// call, so an index past the end gives an empty record.
HalyardLogServer::PendingRecord HalyardLogServer::GetPending(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(m_PendingLock);
    return index < m_Pending.size() ? m_Pending[index] : PendingRecord{};
}

// The captured records are discarded, not forwarded to the logger. Resetting the capture sends
// later records to the file again.
void HalyardLogServer::ClearPending(bool resetCapture)
{
    std::lock_guard<std::mutex> lock(m_PendingLock);
    m_Pending.clear();
    if (resetCapture) {
        m_Capture = 0;
    }
}

// Atomic because the writer thread reads it in NotifyWriterStopped; null makes that call do
// nothing.
void HalyardLogServer::SetSpecialFunctions(EventLog::LogSpecialFunctionsAbs* functions)
{
    m_SpecialFunctions.store(functions);
}

// A plain std::function without a lock, so it has to be set before other threads may log system
// messages.
void HalyardLogServer::SetSystemMessageClassifier(std::function<bool(int)> isError)
{
    m_IsErrorMessage = std::move(isError);
}

void HalyardLogServer::NotifyWriterStopped()
{
    // Runs on the writer thread. The pointer is loaded once, so the one tested is also the one
    // called.
    if (EventLog::LogSpecialFunctionsAbs* functions = m_SpecialFunctions.load()) {
        functions->Execute(EventLog::LogSpecialFunctionsAbs::StartStopLog,
                           EventLog::LogSpecialFunctionsAbs::CallerEventLog, 0);
    }
}

// The entries come back in lower case for comparison without regard to case. A file that cannot be
// opened gives an empty list, so nothing is ignored.
std::vector<std::string> HalyardLogServer::ReadIgnoreFile(const std::string& name) const
{
    std::vector<std::string> lines;
    Tiller::Utility::TextFile file;
    if (!file.Open(m_Runtime.GetProjectDirectory() + "data/" + name,
                   Tiller::Utility::TextFile::ModeRead)) {
        return lines;
    }
    for (std::string line; file.ReadLine(line);) {
        // A file written with LF alone still has one entry per line.
        std::size_t start = 0;
        // For "a", LF, "b", LF the first pass takes "a" and moves start to 2, the second takes "b"
        // and moves it to 4. That equals the size, so the closing LF adds no empty entry.
        for (;;) {
            const std::size_t end = line.find('\n', start);
            std::string entry = line.substr(start, end == std::string::npos ? end : end - start);
            if (!entry.empty() && entry.back() == '\r') {
                entry.pop_back();
            }
            lines.push_back(Text::ToLower(entry));
            // The entry that reaches the limit is still kept; the rest of the file is left unread
            // and the error is posted once.
            if (static_cast<int>(lines.size()) >= IgnoreLineLimit) {
                SystemMessage::PostError("Too many ignore entries");
                return lines;
            }
            // Without another LF, end is npos and this wraps to 0; the test that follows ends the
            // loop before start is used.
            start = end + 1;
            if (end == std::string::npos || start == line.size()) {
                break;
            }
        }
    }
    return lines;
}

void HalyardLogServer::LoadIgnoreFunctions()
{
    const std::vector<std::string> lines = ReadIgnoreFile("IGNOREFUNC.TXT");
    const std::set<std::string> ignored(lines.begin(), lines.end());
    // The table was just rebuilt with all events enabled, so the count starts over with it.
    m_IgnoredFunctions = 0;
    for (auto& [id, entry] : EventTable()) {
        // Compares the whole name with its angle brackets: the line "<User Login>" switches off
        // that event, "User Login" does not.
        if (ignored.count(Text::ToLower(entry.name)) != 0) {
            entry.enabled = false;
            ++m_IgnoredFunctions;
        }
    }
}

// Runs over the tags that exist at this moment, so they have to be loaded before Init.
void HalyardLogServer::LoadIgnoreTags()
{
    const std::vector<std::string> lines = ReadIgnoreFile("IGNORETAG.TXT");
    if (lines.empty()) {
        return;
    }
    const std::set<std::string> ignored(lines.begin(), lines.end());
    Tag::ValueManager* values = Tag::ValueManager::Instance();
    const uint32_t count = m_Runtime.GetStatusTotal();
    for (uint32_t id = 0; id < count; ++id) {
        Tag::Value* value = values->Find(id);
        // Ids may have gaps. Tags that do not log their changes are skipped, so the count in the
        // start line covers only tags switched off here.
        if (value == nullptr || !value->HasFlag(Tag::Value::LogChanges)) {
            continue;
        }
        std::string name;
        m_Runtime.GetTagDisplayName(name, value);
        if (ignored.count(Text::ToLower(name)) != 0) {
            // Changes the tag itself rather than keeping a list, so later checks need no name
            // comparison.
            value->SetLogChanges(false);
            ++m_IgnoredTags;
        }
    }
}
