#include <sf/TableBuilder.h>

#include <sf/AlarmFunctions.h>
#include <sf/BacklightFunctions.h>
#include <sf/ClockFunctions.h>
#include <sf/CommunicationFunctions.h>
#include <sf/Confirmation.h>
#include <sf/DisplayFunctions.h>
#include <sf/EventLogFunctions.h>
#include <sf/FrontScreen.h>
#include <sf/GraphFunctions.h>
#include <sf/IncDecTag.h>
#include <sf/KeyboardDialogs.h>
#include <sf/KeyboardKeys.h>
#include <sf/ListFunctions.h>
#include <sf/MediaFunctions.h>
#include <sf/NotSupported.h>
#include <sf/ParameterListFunctions.h>
#include <sf/PrintFunctions.h>
#include <sf/ProgramFunctions.h>
#include <sf/RecipeFunctions.h>
#include <sf/Remote.h>
#include <sf/RemoteAccess.h>
#include <sf/ScriptFunctions.h>
#include <sf/SystemControl.h>
#include <sf/TagSelection.h>
#include <sf/UserDll.h>
#include <sf/UserFunctions.h>
#include <sf/WindowDialogs.h>

#include <app/Runtime.h>
#include <controls/Button.h>
#include <controls/GuiCommands.h>
#include <controls/ItemActions.h>
#include <controls/KitCommands.h>
#include <controls/SystemDialogs.h>

#include <kit/GUICommand.h>

#include <memory>

namespace SF::detail {

namespace {

constexpr std::uint16_t PasswordChangeCommand = 1340;

void Add(SpecialFunctions& registry, std::initializer_list<std::uint16_t> ids,
         const SpecialFunctions::Function& function)
{
    for (const std::uint16_t id : ids) {
        registry.Add(id, function);
    }
}

using NamedIds = std::initializer_list<std::pair<std::uint16_t, const char*>>;

void AddNotSupported(SpecialFunctions& registry, NamedIds entries)
{
    for (const auto& [id, name] : entries) {
        registry.Add(id, NotSupported{name});
    }
}

void AddRange(SpecialFunctions& registry, std::uint16_t first, std::uint16_t last,
              const SpecialFunctions::Function& function)
{
    for (std::uint32_t id = first; id <= last; ++id) {
        registry.Add(static_cast<std::uint16_t>(id), function);
    }
}

void QueuePasswordChange(std::uint16_t keyboard, std::uint16_t extra)
{
    auto action =
        keyboard == 0xFFFF
            ? std::make_unique<Controls::CommandAction>(PasswordChangeCommand)
            : std::make_unique<Controls::CommandAction>(keyboard, PasswordChangeCommand, extra);
    CGUICommandHandler::Instance().AddCommand(
        std::make_shared<Controls::ActionCommand>(std::move(action)));
}

KeyboardServices KeysOf(KeyboardHostAbs* root, const FunctionServices& services)
{
    KeyboardServices keys;
    keys.root = root;
    keys.scripts = services.scripts;
    keys.users = services.users;
    keys.openPasswordChange = QueuePasswordChange;
    return keys;
}

} // namespace

TableBuilder::TableBuilder(SpecialFunctions& registry, Runtime* runtime,
                           Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                           const FunctionServices& services, std::shared_ptr<RpcClient> remote)
    : m_Registry(registry), m_Runtime(runtime), m_Window(window), m_Root(root),
      m_Formats(runtime != nullptr ? &runtime->GetFormatTable() : nullptr), m_Services(services),
      m_DialogRequest(&registry.GetDialogRequest()), m_Remote(std::move(remote))
{}

void TableBuilder::AddAlarmFunctions()
{
    Alarm::ServiceAbs* alarms = m_Runtime != nullptr ? m_Runtime->GetAlarmSink() : nullptr;
    const Tag::Value* autoScroll =
        m_Runtime != nullptr ? m_Runtime->GetAlarmListStateValue3() : nullptr;
    const AlarmListFunction list{m_Services.screens, autoScroll};
    Add(m_Registry, {0, 1, 2, 3, 4, 5, 10, 12, 13, 14, 15, 16, 20, 137}, list);
    Add(m_Registry, {11, 21, 22, 24}, AlarmServiceFunction{alarms, m_Services.screens});
    Add(m_Registry, {206, 207, 210, 211, 214, 215, 216, 217},
        SaveHistoryInFile{alarms, m_Runtime != nullptr ? m_Runtime->GetExportDirectory() : ""});
}

void TableBuilder::AddScreenshot()
{
    const std::string directory = m_Runtime != nullptr ? m_Runtime->GetExportDirectory() : "";
    Add(m_Registry, {212, 255}, SaveAsBMP{m_Services.screens, directory});
}

void TableBuilder::AddScreenshotRemote()
{
    Add(m_Registry, {212}, NotSupported{"Save Screen as Bitmap Var"});
    Add(m_Registry, {255}, NotSupported{"Save Screen as Bitmap"});
}

void TableBuilder::AddGraphFunctions()
{
    Graphs::GraphBlockManager* blocks =
        m_Runtime != nullptr ? m_Runtime->GetGraphBlockManager() : nullptr;
    const GraphControlFunction graph{m_Services.screens};
    AddRange(m_Registry, 3075, 3076, graph);
    AddRange(m_Registry, 3078, 3083, graph);
    AddRange(m_Registry, 3086, 3090, graph);
    Add(m_Registry, {3100}, graph);
    const GraphBlockFunction block{blocks, {KeysOf(m_Root, m_Services), m_DialogRequest}};
    Add(m_Registry, {3084, 3085, 3101, 3102, 3103, 65280}, block);
    AddRange(m_Registry, 3091, 3099, block);
}

void TableBuilder::AddDialogFunctions()
{
    Add(m_Registry, {218, 219}, CloseDialog{{m_Root}});
    Add(m_Registry, {65534}, CloseHelpScreen{{m_Root}});
}

void TableBuilder::AddCallFunctions()
{
    Add(m_Registry, {202}, SelectASCIITag{m_Root});
    Add(m_Registry, {203}, SelectNumTag{m_Root});
    Add(m_Registry, {213}, CallDll{m_Runtime});
    Add(m_Registry, {180}, BeepFault{});
    Add(m_Registry, {181}, CallScript{m_Runtime});
    Add(m_Registry, {231}, CallScriptParam{m_Runtime});
    Add(m_Registry, {197, 209}, ExternalExecute{});
    Add(m_Registry, {198}, CallUserAcknowledgeDialog{});
}

void TableBuilder::AddSystemControl()
{
    Add(m_Registry, {98}, RestartHalyard{});
    Add(m_Registry, {99}, Reboot{});
    Add(m_Registry, {100}, ShutDown{});
}

void TableBuilder::AddDateTimeSetters()
{
    Add(m_Registry, {144}, SetYear{});
    Add(m_Registry, {145}, SetMonth{});
    Add(m_Registry, {146}, SetDay{});
    Add(m_Registry, {147}, SetHour{});
    Add(m_Registry, {148}, SetMinute{});
    Add(m_Registry, {149}, SetSecond{});
}

void TableBuilder::AddClockFunctions()
{
    Add(m_Registry, {101}, USTimeFormat{m_Runtime});
    Add(m_Registry, {102}, Summertime{m_Runtime});
    Add(m_Registry, {150}, ReadPLCDateTime{m_Runtime});
    Add(m_Registry, {151}, WritePLCDateTime{m_Runtime});
}

void TableBuilder::AddLogFunctions()
{
    Add(m_Registry, {4096}, StartStopLog{m_Runtime});
    Add(m_Registry, {4097}, FlushLog{});
    Add(m_Registry, {4098}, ValueTagLog{});
    Add(m_Registry, {4099}, StringTagLog{});
    Add(m_Registry, {4100}, TextLog{});
}

void TableBuilder::AddBacklightAndTouch()
{
    Add(m_Registry, {103}, TouchLock{m_Runtime});
    Add(m_Registry, {126}, SetBacklightStatic{m_Runtime});
    Add(m_Registry, {127}, SetBacklightDynamic{m_Runtime});
    Add(m_Registry, {128}, SetBacklight{m_Runtime, 100});
    Add(m_Registry, {129}, SetBacklight{m_Runtime, 80});
    Add(m_Registry, {130}, SetBacklight{m_Runtime, 60});
    Add(m_Registry, {131}, SetBacklight{m_Runtime, 40});
    Add(m_Registry, {133}, BacklightOff{m_Runtime});
    Add(m_Registry, {134}, BacklightLDV{m_Runtime});
}

void TableBuilder::AddScreenNavigation()
{
    Add(m_Registry, {32}, PreviousScreen{});
}

void TableBuilder::AddWindowFunctions()
{
    Add(m_Registry, {164}, WindowFrame{m_Runtime, m_Services.showWindowFrame});
    Add(m_Registry, {165}, ShowAbout_Local{m_Services.showAbout ? m_Services.showAbout : [] {
            Controls::OpenAboutDialog();
        }});
}

void TableBuilder::AddConversionFunctions()
{
    Add(m_Registry, {4352}, NextConversion{m_Runtime});
    Add(m_Registry, {4353}, SetConversion{m_Runtime});
}

void TableBuilder::AddLanguageFunctions()
{
    Add(m_Registry, {612}, ChangeLanguage{m_Runtime});
}

void TableBuilder::AddWebServerFunctions()
{
    Add(m_Registry, {6144}, DisconnectAllClients{});
}

void TableBuilder::AddParameterListFunctions()
{
    FrontScreenAbs* finder = m_Services.screens;
    AddRange(m_Registry, 3584, 3589, ParameterListScroll{finder});
    Add(m_Registry, {3590}, ParameterListHelp{finder});
    Add(m_Registry, {3591}, ParameterListSortById{finder});
    Add(m_Registry, {3592}, ParameterListSortByDescription{finder});
    Add(m_Registry, {3593}, ParameterListSortDescend{finder});
}

void TableBuilder::AddListBoxFunctions()
{
    FrontScreenAbs* finder = m_Services.screens;
    AddRange(m_Registry, 5632, 5639, ListBoxScroll{finder});
}

void TableBuilder::AddSubScreenFunctions()
{
    FrontScreenAbs* finder = m_Services.screens;
    Add(m_Registry, {4608}, NextSubScreen{finder});
    Add(m_Registry, {4609}, PrevSubScreen{finder});
    Add(m_Registry, {4610}, GotoSubScreen{finder});
    Add(m_Registry, {4611}, FirstSubScreen{finder});
    Add(m_Registry, {4612}, LastSubScreen{finder});
}

void TableBuilder::AddMediaFunctions()
{
    FrontScreenAbs* finder = m_Services.screens;
    Add(m_Registry, {4864, 4865}, WebcamStartStop{finder, m_Runtime});
    Add(m_Registry, {4866, 4867}, WebcamCaptureImage{finder, m_Runtime});
    Add(m_Registry, {4868, 4869}, WebcamCaptureAsImage{finder, m_Runtime});
    AddRange(m_Registry, 5120, 5122, VideoPlayerStartStopPause{finder, m_Runtime});
    Add(m_Registry, {5123, 5124}, VideoPlayerLoadVideo{finder, m_Runtime});
    Add(m_Registry, {5125, 5126}, VideoPlayerSelectVideo{finder, m_Runtime});
    Add(m_Registry, {5376, 5377}, LoadImage{finder, m_Runtime});
    Add(m_Registry, {5378, 5379}, SelectImage{finder, m_Runtime});
    Add(m_Registry, {5888, 5889}, LoadHTMLUrl{finder, m_Runtime});
}

void TableBuilder::AddPrintFunctions()
{
    Add(m_Registry, {768}, PrintHistory{m_Runtime});
    Add(m_Registry, {781}, PrintReport{m_Runtime});
    Add(m_Registry, {788, 789}, PrintoutScreen{m_Runtime});
    Add(m_Registry, {800}, SelectPrinter{});
    Add(m_Registry, {801, 802}, PrintParamList{m_Runtime});
}

void TableBuilder::AddShowCurrentLog()
{
    Add(m_Registry, {4101}, ShowCurrentLog{});
}

namespace {

// The ids of communication n (0 to 7): switched off, off in mode 1, counter reset, quiet.
struct CommunicationIds
{
    std::uint16_t off;
    std::uint16_t offMode1;
    std::uint16_t reset;
    std::uint16_t quiet;
};

CommunicationIds IdsOfCommunication(std::uint8_t n)
{
    return {static_cast<std::uint16_t>(n < 4 ? 2816 + n : 2850 + n - 4),
            static_cast<std::uint16_t>(2842 + n),
            static_cast<std::uint16_t>(n < 4 ? 2830 + n : 2862 + n - 4),
            static_cast<std::uint16_t>(2880 + n)};
}

} // namespace

void TableBuilder::AddCommunicationFunctions()
{
    for (std::uint8_t n = 0; n < 8; ++n) {
        const CommunicationIds ids = IdsOfCommunication(n);
        Add(m_Registry, {ids.off}, SetCommunicationOff{m_Runtime, n, 0});
        Add(m_Registry, {ids.offMode1}, SetCommunicationOff{m_Runtime, n, 1});
        Add(m_Registry, {ids.reset}, ResetCounter{n});
        Add(m_Registry, {ids.quiet}, SetCommunicationQuiet{m_Runtime, n});
    }
    Add(m_Registry, {2874}, StartSync{});
    Runtime* runtime = m_Runtime;
    Add(m_Registry, {2820},
        ShowSerialMapping{m_Services.showSerialMapping ? m_Services.showSerialMapping : [runtime] {
            Controls::OpenComPortDialog(runtime);
        }});
}

// The daemon owns the communications; a web-server process has no serial mapping dialog and does
// not start the synchronisation.
void TableBuilder::AddCommunicationFunctionsRemote()
{
    const Remote remote{m_Remote};
    for (std::uint8_t n = 0; n < 8; ++n) {
        const CommunicationIds ids = IdsOfCommunication(n);
        Add(m_Registry, {ids.off, ids.offMode1, ids.reset, ids.quiet}, remote);
    }
    AddNotSupported(m_Registry, {{2820, "Serial Mapping"}});
}

void TableBuilder::AddKeyboardKeys()
{
    const KeyboardFunction with{KeysOf(m_Root, m_Services)};
    Add(m_Registry, {1051, 1155, 1156, 1167, 1195}, CloseKeyboard{with});
    Add(m_Registry, {1052}, Sign{with});
    Add(m_Registry, {1056}, Space{with});
    Add(m_Registry, {1152}, Clear{with});
    Add(m_Registry, {1157}, Backspace{with});
    Add(m_Registry, {1160}, Dec1{with});
    Add(m_Registry, {1161}, Dec10{with});
    Add(m_Registry, {1162}, Inc1{with});
    Add(m_Registry, {1163}, Inc10{with});
    Add(m_Registry, {1191}, SetKeyboardValue{with});
    Add(m_Registry, {1192}, SetKeyboardString{with});
    Add(m_Registry, {1193}, SetKeyboardValueRet{with});
    Add(m_Registry, {1194}, SetKeyboardStringRet{with});
    Add(m_Registry, {1196}, EnterKey{with});
    Add(m_Registry, {1544, 1581, 1664}, SyncronKey{with});
    AddRange(m_Registry, 1584, 1593, SyncronKey{with});
    Add(m_Registry, {1672}, SyncDec1{with});
    Add(m_Registry, {1673}, SyncDec10{with});
    Add(m_Registry, {1674}, SyncInc1{with});
    Add(m_Registry, {1675}, SyncInc10{with});
    AddRange(m_Registry, 1681, 1684, IncDecTag{m_Formats});
}

void TableBuilder::AddKeyboardDialogs()
{
    const KeyboardDialogFunction with{m_Root};
    Add(m_Registry, {257, 258, 261, 262, 263, 265}, NumericKeyboard{with});
    Add(m_Registry, {378}, UserDefinedKeyboard{with});
    Add(m_Registry, {456}, AlphaNumericKeyboard{with});
    const Answer answer{&m_Registry, m_Services.scripts};
    Add(m_Registry, {1165, 1218}, AnswerCancel{answer});
    Add(m_Registry, {1166, 1217}, AnswerOK{answer});
    Add(m_Registry, {1199, 1216}, AnswerYes{answer});
    AddRange(m_Registry, 1168, 1171, ScrollNavigation{with});
    Add(m_Registry, {1185, 1186}, MoveKeyboard{with});
    AddRange(m_Registry, 1223, 1226, DisplayCursorNavigation{with});
}

void TableBuilder::AddKeyboardLayouts()
{
    const KeyboardLayoutFunction with{{m_Root}, Controls::PostKeyboardLayoutCommand};
    Add(m_Registry, {1154, 1187}, ChangeCAPSLayout{with});
    Add(m_Registry, {1153, 1198}, ChangeALTGRLayout{with});
    Add(m_Registry, {1220, 1222}, ChangeALTLayout{with});
}

void TableBuilder::AddRecipeFunctions()
{
    detail::RecipeServices with;
    with.runtime = m_Runtime;
    with.controls = m_Services.screens;
    with.request = m_DialogRequest;
    with.keyboard.root = m_Root;
    with.keyboard.scripts = m_Services.scripts;
    Add(m_Registry, {2048}, ChangeRecipeProtection{with});
    Add(m_Registry, {2049}, SaveRecipeEntry{with});
    Add(m_Registry, {2050}, LoadRecipeEntry{with});
    Add(m_Registry, {2051}, CopyRecipeEntry{with});
    AddRange(m_Registry, 2052, 2054, EditRecipeEntry{with});
    Add(m_Registry, {2055, 2070}, ChangeRecipeEntryName{with});
    AddRange(m_Registry, 2056, 2061, RecipeScroll{with});
    Add(m_Registry, {2062}, SelectLoadRecipeEntry{with});
    Add(m_Registry, {2063, 2071}, SaveAsRecipeEntry{with});
    Add(m_Registry, {2067, 2072}, SaveAsLoadRecipeEntry{with});
    Add(m_Registry, {2068, 2073, 2074, 2076}, RecipeEntrySearch{with});
    Add(m_Registry, {2069, 2075}, RecipeEntrySearchNext{with});
    Add(m_Registry, {2077, 2078}, SaveAsNextRecipeEntry{with});
    Add(m_Registry, {2079, 2080}, NewNextRecipeEntry{with});
    Add(m_Registry, {2081}, CopyNextRecipeEntry{with});
    Add(m_Registry, {2083}, SaveAsRecipeEntryVar{with});
    Add(m_Registry, {2084}, SaveAsNextRecipeEntryVar{with});
    Add(m_Registry, {2085}, RecipeRefreshLabels{with});
    m_Registry.AddPlc(2048, ChangeRecipeProtectionByPlc{with});
    m_Registry.AddPlc(2049, SaveRecipeEntryByPlc{with});
    m_Registry.AddPlc(2050, LoadRecipeEntryByPlc{with});
    m_Registry.AddPlc(2055, ChangeRecipeEntryNameByPlc{with});
}

void TableBuilder::AddUserFunctions()
{
    detail::UserServices with;
    with.runtime = m_Runtime;
    with.root = m_Root;
    Add(m_Registry, {1203, 1204}, LockUnlockUser{with});
    Add(m_Registry, {1205}, MarkGroupInScrollList{with});
    Add(m_Registry,
        {1280, 1282, 1283, 1284, 1285, 1286, 1288, 1312, 1314, 1315, 1316, 1317, 1318, 1320},
        UMScriptToCommandWrapper{with});
    Add(m_Registry, {1281}, Logout{with});
    Add(m_Registry, {1287, 1319}, LoginAsUser{with});
    Add(m_Registry, {1289}, UnlockUserX{with});
    Add(m_Registry, {1290, 1322}, ChangePasswordUserX{with});
    Add(m_Registry, {1291, 1323}, ShowUsers{with});
    Add(m_Registry, {1292, 1324}, SelectUser{with});
    Add(m_Registry, {1293}, RefreshAutoLogoutTime{with});
    Add(m_Registry, {1328, 1329}, LockUser{with});
    Add(m_Registry, {1332, 1333}, ShowGroups{with});
    Add(m_Registry, {1334, 1335}, ShowUserGroups{with});
    Add(m_Registry, {1336, 1337}, ShowMember{with});
    Add(m_Registry, {1338, 1339}, SelectGroup{with});
}

void TableBuilder::AddSystemControlRemote()
{
    Add(m_Registry, {98, 99, 100}, Remote{m_Remote});
}

void TableBuilder::AddClockFunctionsRemote()
{
    Add(m_Registry, {101, 102, 150, 151}, Remote{m_Remote});
}

void TableBuilder::AddBacklightAndTouchRemote()
{
    AddNotSupported(m_Registry, {{103, "Set Touch Lock"},
                                 {126, "Brightness Static"},
                                 {127, "Brightness Dynamic"},
                                 {128, "Backlight 100%"},
                                 {129, "Backlight 80%"},
                                 {130, "Backlight 60%"},
                                 {131, "Backlight 40%"},
                                 {133, "Backlight OFF"},
                                 {134, "Backlight Learn Dim Value"}});
}

void TableBuilder::AddWindowFunctionsRemote()
{
    Add(m_Registry, {164}, Remote{m_Remote});
    Add(m_Registry, {165}, ShowAbout_Remote{});
}

// The recipe store is the panel's; 2085 is not registered in a web-server process.
void TableBuilder::AddRecipeFunctionsRemote()
{
    AddNotSupported(m_Registry, {{2048, "Protect Recipe Entry"},
                                 {2049, "Save Recipe Entry"},
                                 {2050, "Load Recipe Entry"},
                                 {2051, "Copy Recipe Entry"},
                                 {2052, "Paste Recipe Entry"},
                                 {2053, "Clear Recipe Entry"},
                                 {2054, "Restore Default Values"},
                                 {2055, "Change Recipe Entry Name"},
                                 {2056, "Line Up"},
                                 {2057, "Line Down"},
                                 {2058, "Page Up"},
                                 {2059, "Page Down"},
                                 {2060, "First Line"},
                                 {2061, "Last Line"},
                                 {2062, "Select Loaded Rec. Entry"},
                                 {2063, "Save As to next"},
                                 {2067, "Save As/Load Rec. Entry"},
                                 {2068, "Find Recipe Entry"},
                                 {2069, "Find Next Recipe Entry"},
                                 {2070, "Change Recipe Entry Name -userdef."},
                                 {2071, "Save As to next -userdef"},
                                 {2072, "Save As/Load Rec. Entry"},
                                 {2073, "Find Recipe Entry -userdef."},
                                 {2074, "Find Next Recipe Entry (start)"},
                                 {2075, "Find Next Recipe Entry (start)"},
                                 {2076, "Find Next Rcp Entry (start) -userdef."},
                                 {2077, "Save As to next"},
                                 {2078, "Save As to next -userdef"},
                                 {2079, "New to next"},
                                 {2080, "New to next -userdef"},
                                 {2081, "Copy to next"},
                                 {2083, "Save Recipe Entry As Var"},
                                 {2084, "Save As to next Var"}});
    // The PLC's variants carry the names of their main entries.
    for (const std::uint16_t id : {2048, 2049, 2050, 2055}) {
        m_Registry.AddPlc(id, *m_Registry.GetFunction(id));
    }
}

void TableBuilder::AddPrintFunctionsRemote()
{
    AddNotSupported(m_Registry, {{768, "Print History"},
                                 {781, "Print Report"},
                                 {788, "Print Screen"},
                                 {789, "Print Screen"},
                                 {800, "Change to Printer"},
                                 {801, "Print Parameter List"},
                                 {802, "Print Parameter List (no Header)"}});
}

void TableBuilder::AddShowCurrentLogRemote()
{
    AddNotSupported(m_Registry, {{4101, "View Current Log File"}});
}

void TableBuilder::AddMediaFunctionsRemote()
{
    AddNotSupported(m_Registry, {{4864, "Start Webcam"},
                                 {4865, "Start Webcam"},
                                 {4866, "Capture Image"},
                                 {4867, "Capture Image"},
                                 {4868, "Capture Image As"},
                                 {4869, "Capture Image As"},
                                 {5120, "Start Video Player"},
                                 {5121, "Stop Video Player"},
                                 {5122, "Pause Video Player"},
                                 {5123, "Load Video"},
                                 {5124, "Load Video"},
                                 {5125, "Select Video"},
                                 {5126, "Select Video"},
                                 {5376, "Load Image"},
                                 {5377, "Load Image"},
                                 {5378, "Select Image"},
                                 {5379, "Select Image"},
                                 {5888, "Load Url"},
                                 {5889, "Load Url"}});
}

void TableBuilder::AddWebServerFunctionsRemote()
{
    AddNotSupported(m_Registry, {{6144, "Disconnect all clients"}});
}

namespace {

// Both tables register the same groups in the same order; a web-server process has its own
// variants of the groups that act on the panel or in the daemon.
void Fill(TableBuilder& builder, bool webServer)
{
    builder.AddAlarmFunctions();
    builder.AddScreenNavigation();
    webServer ? builder.AddScreenshotRemote() : builder.AddScreenshot();
    builder.AddCallFunctions();
    webServer ? builder.AddSystemControlRemote() : builder.AddSystemControl();
    builder.AddDateTimeSetters();
    webServer ? builder.AddClockFunctionsRemote() : builder.AddClockFunctions();
    webServer ? builder.AddBacklightAndTouchRemote() : builder.AddBacklightAndTouch();
    builder.AddDialogFunctions();
    webServer ? builder.AddWindowFunctionsRemote() : builder.AddWindowFunctions();
    builder.AddKeyboardKeys();
    builder.AddKeyboardDialogs();
    builder.AddKeyboardLayouts();
    builder.AddGraphFunctions();
    builder.AddConversionFunctions();
    builder.AddLanguageFunctions();
    webServer ? builder.AddRecipeFunctionsRemote() : builder.AddRecipeFunctions();
    builder.AddParameterListFunctions();
    builder.AddListBoxFunctions();
    webServer ? builder.AddPrintFunctionsRemote() : builder.AddPrintFunctions();
    builder.AddLogFunctions();
    webServer ? builder.AddShowCurrentLogRemote() : builder.AddShowCurrentLog();
    builder.AddUserFunctions();
    builder.AddSubScreenFunctions();
    webServer ? builder.AddCommunicationFunctionsRemote() : builder.AddCommunicationFunctions();
    webServer ? builder.AddMediaFunctionsRemote() : builder.AddMediaFunctions();
    webServer ? builder.AddWebServerFunctionsRemote() : builder.AddWebServerFunctions();
}

} // namespace

void BuildTableHalyard(SpecialFunctions& registry, Runtime* runtime,
                       Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                       const FunctionServices& services)
{
    TableBuilder builder(registry, runtime, window, root, services);
    Fill(builder, false);
}

void BuildTableHWS(SpecialFunctions& registry, Runtime* runtime,
                   Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                   const FunctionServices& services, std::shared_ptr<RpcClient> remote)
{
    TableBuilder builder(registry, runtime, window, root, services, std::move(remote));
    Fill(builder, true);
}

} // namespace SF::detail
