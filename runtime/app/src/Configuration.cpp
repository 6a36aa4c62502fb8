/*
 * Gives the runtime one access point for settings from two sources: Halyard.ini, which is only
 * read here, and the application state, which is both read and written. Construction sets the
 * paths of both; Load then merges the ini file and loads the state, so an ini getter called
 * earlier sees only its built-in default. Setters change the state through m_AppState, and
 * SaveIfChanged writes it out. The state is held either in a file or by a web-backed object, and
 * m_WebState is a second, non-owning pointer to the latter. Several getters replace values that
 * would make a feature unusable, such as a port or time of 0.
 */
#include "app/Configuration.h"

#include "app/AppStateFile.h"
#include "app/AppStateWeb.h"

#include "SettingsText.h"

#include <logger/OutputPolicy.h>
#include <services/LogSetup.h>
#include <services/PathMapper.h>
#include <services/RuntimeAbs.h>
#include <services/TextHelpers.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Marks an absent conversion index. SetCurrentConversion ignores it and GetCurrentConversion
// answers 0 for it, so it is not passed on to the state as a list position.
constexpr uint16_t NoIndex = 0xFFFF;

} // namespace

Configuration::Configuration(const RuntimeAbs& runtime)
    : m_SimulationDataPath(false), m_AppState(std::make_unique<AppStateFile>())
{
    BuildPaths(runtime);
}

// The raw pointer is taken in the initialiser list, while appState still owns the object; the body
// then moves ownership into m_AppState. After the move appState is null, so reading the pointer
// later would leave m_WebState null and Load would skip the response timeout. m_WebState stays
// valid as long as m_AppState keeps this object.
Configuration::Configuration(const RuntimeAbs& runtime, std::unique_ptr<AppStateWeb> appState)
    : m_SimulationDataPath(false), m_WebState(appState.get())
{
    m_AppState = std::move(appState);
    BuildPaths(runtime);
}

Configuration::~Configuration() = default;

void Configuration::BuildPaths(const RuntimeAbs& runtime)
{
    // In simulation the project's name leads the state's file name; a name that would leave the
    // simulation folder leaves only the folder.
    const std::string& simulationFolder = m_SimulationDataPath.GetPath();
    // Outside simulation the runtime's data directory is taken unchanged. In simulation
    // ConfinedPath yields a value only for a project name it accepts, and value_or supplies the
    // plain folder otherwise.
    m_AppStateDirectory = runtime.IsSimulation()
                              ? Tiller::Utility::PathMapper::Instance()
                                    ->ConfinedPath(runtime.GetProjectName(), simulationFolder)
                                    .value_or(simulationFolder)
                              : runtime.GetDataDirectory();
    // Without its folder the state would be a name relative to wherever the program started.
    if (runtime.IsSimulation() && simulationFolder.empty()) {
        // Clears whatever the confined path gave, so that SetPath below receives an empty
        // directory. This has to happen before that call.
        m_AppStateDirectory.clear();
        HALYARD_LOG(kc::Logger::Log::Warning, "AppState")
            << "no simulation data folder: the settings of this run are not kept" << std::endl;
    }
    // "appl/" is appended without a separator, so the project directory has to end with one.
    // Backslashes become slashes over the whole path: "d:\site\" gives "d:/site/appl/". Comm.ini
    // and Halyard.ini are both looked up in this folder.
    m_ApplDirectory =
        Tiller::Utility::Text::ReplaceAll(runtime.GetProjectDirectory() + "appl/", "\\", "/");
    m_CommIniPath = m_ApplDirectory + "Comm.ini";
    m_AppState->SetPath(m_AppStateDirectory);
    m_HalyardIni.SetPath(m_ApplDirectory);
}

// Returns true only when the state was loaded and Halyard.ini held no unknown name. The state is
// loaded even after an unknown name, so a false result does not mean that nothing was loaded; the
// reset flag is handed to the state's Load for its own use.
bool Configuration::Load(const std::string& projectName, const ProjectHeaderAbs& header,
                         bool& reset)
{
    // Has to come first: it fills the ini tree with defaults and the file's values, which the two
    // timeouts below are read from. Its result is kept for the end so that an unknown key does not
    // skip the remaining steps.
    const bool knownKeys = m_HalyardIni.CheckKnownKeys();
    // Seconds a "tcp://" log output may take at the end to send what is still queued.
    kc::Logger::OutputPolicy::Dynamic::SetNetworkDrainTimeout(
        std::chrono::seconds(m_HalyardIni.GetUInt("General.LogDrainTimeout", 10)));
    // The timeout is set before m_AppState->Load because both pointers name the same object here,
    // so the load already runs with the configured value.
    if (m_WebState != nullptr) {
        m_WebState->SetResponseTimeout(GetRpcResponseTimeout());
    }
    const bool loaded = m_AppState->Load(projectName, header, reset);
    return loaded && knownKeys;
}

// False has two meanings: nothing had changed, or the save failed. A caller that needs to tell
// them apart cannot do so from this result.
bool Configuration::SaveIfChanged()
{
    return m_AppState->IsChanged() && m_AppState->Save(false);
}

void Configuration::HoldSaving()
{
    m_AppState->HoldSaving();
}

void Configuration::ResumeSaving()
{
    m_AppState->ResumeSaving(false);
}

// Writes only a value that differs from what the state reports, so repeating a setting causes no
// further write. getterDefault has to equal the default in the matching getter, since a missing
// key is compared as if it held that value. On a state without a volume, SetAudioVolume(100)
// writes nothing, while SetAudioVolume(0) stores 0. With a wrong default, a needed write could be
// skipped and the getter would go on returning its own default.
void Configuration::SetIfChanged(const std::string& key, uint32_t value, uint32_t getterDefault)
{
    if (m_AppState->GetUInt(key, getterDefault) != value) {
        m_AppState->SetUInt(key, value, true);
    }
}

void Configuration::SetAlarmPriority(bool on)
{
    SetIfChanged("General.AlarmPriority", on ? 1 : 0, 0);
}

void Configuration::SetSummerTime(bool on)
{
    SetIfChanged("General.SummerTime", on ? 1 : 0, 0);
}

void Configuration::Set12HourClock(bool on)
{
    SetIfChanged("General.12HourClock", on ? 1 : 0, 0);
}

void Configuration::SetLanguage(uint32_t language)
{
    SetIfChanged("General.Language", language, 0);
}

// The default is 1 here, unlike the other switches, to match the true that GetUserLoggerActive
// returns for a missing key. Switching the logger off in a fresh state is therefore a change and
// is stored.
void Configuration::SetUserLoggerActive(bool active)
{
    SetIfChanged("General.UserLoggerActive", active ? 1 : 0, 1);
}

void Configuration::SetAudioVolume(uint32_t volume)
{
    SetIfChanged("General.AudioVolume", volume, 100);
}

void Configuration::SetCommunicationOff(uint32_t mask)
{
    SetIfChanged("Communication.Off", mask, 0);
}

void Configuration::SetCommunicationQuiet(uint32_t value)
{
    SetIfChanged("Communication.Quiet", value, 0);
}

// Written without the comparison that SetIfChanged makes, so each call reaches the state even when
// the value is the same.
void Configuration::SetWindowFrameVisible(bool visible)
{
    m_AppState->SetBool("General.WindowFrameVisible", visible, true);
}

void Configuration::SetDefaultPrinter(const std::string& printer)
{
    m_AppState->SetString("General.CorvinOpenDefaultPrinter", printer, true);
}

void Configuration::SetWindowPos(int32_t x, int32_t y)
{
    m_AppState->SetWindowPos(x, y, false);
}

void Configuration::SetKeyboardPos(uint32_t index, uint16_t x, uint16_t y)
{
    m_AppState->SetKeyboardPos(index, x, y, false);
}

void Configuration::SetDialogPos(uint32_t index, uint16_t x, uint16_t y)
{
    m_AppState->SetDialogPos(index, x, y, false);
}

void Configuration::SetCurrentConversion(uint16_t index, uint16_t value)
{
    if (index != NoIndex) {
        m_AppState->SetConversion(index, value);
    }
}

void Configuration::SetConversionCount(uint16_t count)
{
    m_AppState->SetConversionCount(count);
}

void Configuration::SetGraphsRunning(uint16_t index, bool running)
{
    m_AppState->SetListBool("General.GraphsRunning", index, running);
}

void Configuration::SetGraphsArchiveNo(uint16_t index, uint16_t number)
{
    m_AppState->SetListUShort("General.GraphsArchiveNo", index, number);
}

// Works in two steps: the list is first lengthened if it has no entry at this index, then the
// single entry is set. With no list stored and index 2, the text "0 0 0 " is written and its third
// entry then replaced by seconds. Existing entries are carried over and new ones start at 0, which
// is also what GetGraphExported returns for a missing entry.
void Configuration::SetGraphExported(uint16_t index, uint32_t seconds)
{
    // A fresh state has no such list: it grows to the block's entry at the block's first
    // export, so that the next start knows which samples of an interrupted run are archived.
    const std::string key = "General.GraphsExported";
    std::vector<uint32_t> entries =
        SettingsText::ReadList<uint32_t>(m_AppState->GetString(key, ""), SettingsText::ToUInt);
    // An index already inside the list skips the rewrite. Index 2 with three entries passes
    // straight on to SetListUInt, with two entries it grows the list to three.
    if (index >= entries.size()) {
        entries.resize(std::size_t{index} + 1, 0);
        std::string list;
        // Entries are written as signed decimals, each followed by a space, so a value of
        // 0x80000000 or more appears as a negative number in the text.
        for (uint32_t entry : entries) {
            list += std::to_string(static_cast<int32_t>(entry)) + ' ';
        }
        m_AppState->SetString(key, list, false);
    }
    m_AppState->SetListUInt(key, index, seconds);
}

void Configuration::SetRecipes(uint16_t index, uint16_t recipe)
{
    m_AppState->SetListUShort("General.Recipes", index, recipe);
}

// The signed chart number is stored through its unsigned bit pattern: -1 is kept as 0xFFFFFFFF.
// GetGraphActiveChart casts it back, so the two casts have to stay a pair.
void Configuration::SetGraphsActiveCharts(uint16_t index, int32_t chart)
{
    m_AppState->SetListUInt("General.GraphsActiveCharts", index, static_cast<uint32_t>(chart));
}

std::string Configuration::GetSimulationDataPath() const
{
    return m_SimulationDataPath.GetPath();
}

bool Configuration::GetAlarmPriority() const
{
    return m_AppState->GetUInt("General.AlarmPriority", 0) != 0;
}

bool Configuration::GetSummerTime() const
{
    return m_AppState->GetUInt("General.SummerTime", 0) != 0;
}

bool Configuration::Get12HourClock() const
{
    return m_AppState->GetUInt("General.12HourClock", 0) != 0;
}

uint32_t Configuration::GetLanguage() const
{
    return m_AppState->GetUInt("General.Language", 0);
}

bool Configuration::GetWindowFrameVisible() const
{
    return m_AppState->GetBool("General.WindowFrameVisible", true);
}

bool Configuration::GetWindowPos(int32_t& x, int32_t& y) const
{
    return m_AppState->GetWindowPos(x, y);
}

bool Configuration::GetUserLoggerActive() const
{
    return m_AppState->GetBool("General.UserLoggerActive", true);
}

uint32_t Configuration::GetCommunicationOff() const
{
    return m_AppState->GetUInt("Communication.Off", 0);
}

uint32_t Configuration::GetCommunicationQuiet() const
{
    return m_AppState->GetUInt("Communication.Quiet", 0);
}

uint16_t Configuration::GetCurrentConversion(uint16_t index) const
{
    return index == NoIndex ? 0 : m_AppState->GetConversion(index, 0);
}

bool Configuration::GetKeyboardPos(uint32_t index, uint16_t& x, uint16_t& y) const
{
    return m_AppState->GetKeyboardPos(index, x, y);
}

bool Configuration::GetDialogPos(uint32_t index, uint16_t& x, uint16_t& y) const
{
    return m_AppState->GetDialogPos(index, x, y);
}

// This default and those of the other ini getters also stand as text in the KnownKeys table of
// HalyardIni.cpp. Once Load has run, the table's text fills in for a key missing from the file,
// and the number here applies only to text that cannot be read as a number. A changed default has
// to be changed in both places.
uint32_t Configuration::GetSchedulerStrategy() const
{
    return m_HalyardIni.GetUInt("Scheduler.Strategy", 2);
}

uint32_t Configuration::GetQuantumVisualization() const
{
    return m_HalyardIni.GetUInt("Scheduler.QuantumVisualization", 100);
}

uint32_t Configuration::GetQuantumCommunication() const
{
    return m_HalyardIni.GetUInt("Scheduler.QuantumCommunication", 5);
}

uint32_t Configuration::GetQuantumSuspend() const
{
    return m_HalyardIni.GetUInt("Scheduler.QuantumSuspend", 5);
}

bool Configuration::GetTurnCommOffOnConnectFail() const
{
    return m_HalyardIni.GetBool("Communication.TurnCommOffOnConnectFail", false);
}

std::string Configuration::GetCommIniPath() const
{
    return m_CommIniPath;
}

bool Configuration::GetGraphRunning(uint16_t index) const
{
    return m_AppState->GetListBool("General.GraphsRunning", index, false);
}

uint16_t Configuration::GetGraphArchiveNo(uint16_t index) const
{
    return m_AppState->GetListUShort("General.GraphsArchiveNo", index, 0);
}

uint32_t Configuration::GetGraphExported(uint16_t index) const
{
    return m_AppState->GetListUInt("General.GraphsExported", index, 0);
}

// The ini value is a list with one entry per index; an index past its end gives false, so a short
// list leaves the later buffers off.
bool Configuration::GetCreateGraphBufferOnDemand(uint16_t index) const
{
    return m_HalyardIni.GetListBool("Performance.CreateGraphBufferOnDemand", index, false);
}

uint16_t Configuration::GetRecipe(uint16_t index) const
{
    return m_AppState->GetListUShort("General.Recipes", index, 0);
}

// The setting counts units of 1048576 bytes and the shift converts it to bytes: the default 3
// becomes 3145728.
uint32_t Configuration::GetMinimumFreeMemory() const
{
    return m_HalyardIni.GetUInt("Performance.MinimumFreeMemory", 3) << 20;
}

// Read as a signed number because the default is -1, which an unsigned read could not express.
int32_t Configuration::GetScreenCacheMaxCount() const
{
    return m_HalyardIni.GetInt("Performance.ScreenCacheMaxCount", -1);
}

uint32_t Configuration::GetOverlapCheck() const
{
    return m_HalyardIni.GetUInt("Performance.OverlapCheck", 1);
}

std::string Configuration::GetDefaultPrinter() const
{
    return m_AppState->GetString("General.CorvinOpenDefaultPrinter", "");
}

uint32_t Configuration::GetRpcResponseTimeout() const
{
    return m_HalyardIni.GetUInt("H2H.RpcResponseTimeout", 1000);
}

uint32_t Configuration::GetAssignResultTimeout() const
{
    return m_HalyardIni.GetUInt("H2H.AssignResultTimeout", DefaultAssignResultTimeout);
}

// Missing or unreadable text already yields the default inside GetUInt, so the check below is
// needed only for an explicit 0.
uint32_t Configuration::GetCommEmulationTimeout() const
{
    // A wait of 0 would fail every emulated operation before the daemon could answer.
    const uint32_t ms =
        m_HalyardIni.GetUInt("H2H.CommEmulationTimeout", DefaultCommEmulationTimeout);
    return ms == 0 ? DefaultCommEmulationTimeout : ms;
}

uint32_t Configuration::GetH2HMaxMessageSize() const
{
    // A limit of 0 would refuse every message: the link takes the default then.
    const uint32_t bytes = m_HalyardIni.GetUInt("H2H.MaxMessageSize", DefaultH2HMaxMessageSize);
    return bytes == 0 ? DefaultH2HMaxMessageSize : bytes;
}

uint32_t Configuration::GetHWSMemoryThreshold() const
{
    return m_HalyardIni.GetUInt("Web.HWSMemoryThreshold", 20);
}

// Read at 32 bits and checked before narrowing. A text of 65616 would otherwise be cut to 80 and
// pass as a valid port; here 0 and anything above 65535 give 80 by choice, not by wrapping.
uint16_t Configuration::GetWebRedirectPort() const
{
    const uint32_t port = m_HalyardIni.GetUInt("Web.RedirectPort", 80);
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 80;
}

// Takes each fallback from a default-constructed WebGuard, so the struct's own initialisers decide
// what unreadable text gives. Only the session lifetime and the handshake deadline are raised to
// at least 1; a 0 in the other fields is passed on unchanged. The key names differ from the fields
// in places: LoginDelay fills loginDelayMs, and LoginLockoutTime fills loginLockoutSeconds.
ConfigurationAbs::WebGuard Configuration::GetWebGuard() const
{
    const WebGuard defaults;
    WebGuard guard;
    guard.loginFreeAttempts =
        m_HalyardIni.GetUInt("Web.LoginFreeAttempts", defaults.loginFreeAttempts);
    guard.loginDelayMs = m_HalyardIni.GetUInt("Web.LoginDelay", defaults.loginDelayMs);
    guard.loginDelayMaxMs = m_HalyardIni.GetUInt("Web.LoginDelayMax", defaults.loginDelayMaxMs);
    guard.loginLockoutAfter =
        m_HalyardIni.GetUInt("Web.LoginLockoutAfter", defaults.loginLockoutAfter);
    guard.loginLockoutSeconds =
        m_HalyardIni.GetUInt("Web.LoginLockoutTime", defaults.loginLockoutSeconds);
    // A lifetime or deadline of 0 would end every session and handshake at once.
    guard.sessionLifetimeSeconds = std::max<uint32_t>(
        1, m_HalyardIni.GetUInt("Web.SessionLifetime", defaults.sessionLifetimeSeconds));
    guard.handshakeSeconds = std::max<uint32_t>(
        1, m_HalyardIni.GetUInt("Web.HandshakeTimeout", defaults.handshakeSeconds));
    guard.handshakesPerAddress =
        m_HalyardIni.GetUInt("Web.HandshakesPerAddress", defaults.handshakesPerAddress);
    guard.hwsLogsKept = m_HalyardIni.GetUInt("Web.HwsLogsKept", defaults.hwsLogsKept);
    return guard;
}

uint32_t Configuration::GetAudioVolume() const
{
    return m_AppState->GetUInt("General.AudioVolume", 100);
}

uint32_t Configuration::GetWebcamTimeout() const
{
    return m_HalyardIni.GetUInt("General.WebcamTimeout", 10);
}

bool Configuration::GetPrefetchingAfterDataSync() const
{
    return m_HalyardIni.GetBool("Performance.PrefetchingAfterDataSync", false);
}

bool Configuration::GetUseC8StringHandling() const
{
    return m_HalyardIni.GetBool("General.UseC8StringHandling", false);
}

bool Configuration::GetStreamButtonSecureWin32Touch() const
{
    return m_HalyardIni.GetBool("General.StreamButtonSecureWin32Touch", false);
}

// Only a positive number counts. Zero, a negative number or unreadable text falls back to the base
// class's bound, so the ini file cannot switch the bound off by setting 0.
uint32_t Configuration::GetScriptMaxInstructions() const
{
    // Read signed, so that a negative text does not wrap into a huge bound.
    const int32_t count = m_HalyardIni.GetInt("Scripts.MaxInstructions", 0);
    return count > 0 ? static_cast<uint32_t>(count) : ConfigurationAbs::GetScriptMaxInstructions();
}

// Follows the same rule as the instruction bound: the 0 passed as default sends unreadable text
// down the same path as an explicit 0.
uint32_t Configuration::GetScriptMaxRunTimeMs() const
{
    const int32_t ms = m_HalyardIni.GetInt("Scripts.MaxRunTimeMs", 0);
    return ms > 0 ? static_cast<uint32_t>(ms) : ConfigurationAbs::GetScriptMaxRunTimeMs();
}

// Unlike the script bounds, 0 is accepted here and returned as 0. Unreadable text gives 1000, and
// only a negative number falls back to the base class's value: "-5" is refused, "0" and "250" are
// taken as they are.
uint32_t Configuration::GetGuiReadBoundMs() const
{
    // Read signed, so that a negative text does not wrap into a wait of weeks.
    const int32_t ms = m_HalyardIni.GetInt("Communication.GuiReadBoundMs", 1000);
    return ms >= 0 ? static_cast<uint32_t>(ms) : ConfigurationAbs::GetGuiReadBoundMs();
}

// Zero, a negative or an invalid text gives the default: no double click or an instant long press
// would leave the operator without clicks.
static uint32_t PointerTimeMs(const HalyardIni& ini, const char* key)
{
    // The 0 passed as default folds unreadable text into the same test as zero and negative
    // numbers.
    const int32_t ms = ini.GetInt(key, 0);
    return ms > 0 ? static_cast<uint32_t>(ms) : ConfigurationAbs::DefaultPointerTimeMs;
}

uint32_t Configuration::GetDoubleClickTimeMs() const
{
    return PointerTimeMs(m_HalyardIni, "Input.DoubleClickTimeMs");
}

uint32_t Configuration::GetLongPressTimeMs() const
{
    return PointerTimeMs(m_HalyardIni, "Input.LongPressTimeMs");
}

// A missing entry reads as 0xFFFFFFFF, which the cast turns into -1, so a graph without a stored
// chart gives -1 rather than chart 0.
int32_t Configuration::GetGraphActiveChart(uint16_t index) const
{
    return static_cast<int32_t>(
        m_AppState->GetListUInt("General.GraphsActiveCharts", index, 0xFFFFFFFF));
}

std::string Configuration::GetPrintPdfFolder() const
{
    return m_HalyardIni.GetString("Print.PdfFolder", "");
}
