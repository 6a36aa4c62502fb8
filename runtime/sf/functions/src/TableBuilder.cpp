#include <sf/TableBuilder.h>

#include <sf/Confirmation.h>
#include <sf/IncDecTag.h>
#include <sf/KeyboardDialogs.h>
#include <sf/KeyboardKeys.h>
#include <sf/RecipeFunctions.h>
#include <sf/TagSelection.h>
#include <sf/UserDll.h>
#include <sf/UserFunctions.h>

#include <app/Runtime.h>
#include <controls/Button.h>
#include <controls/GuiCommands.h>
#include <controls/ItemActions.h>
#include <controls/KitCommands.h>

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

} // namespace

TableBuilder::TableBuilder(SpecialFunctions& registry, Runtime* runtime,
                           Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                           const FunctionServices& services)
    : m_Registry(registry), m_Runtime(runtime), m_Window(window), m_Root(root),
      m_Formats(runtime != nullptr ? &runtime->GetFormatTable() : nullptr), m_Services(services),
      m_DialogRequest(&registry.GetDialogRequest())
{}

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
}

void TableBuilder::AddKeyboardKeys()
{
    KeyboardServices keys;
    keys.root = m_Root;
    keys.scripts = m_Services.scripts;
    keys.users = m_Services.users;
    keys.openPasswordChange = QueuePasswordChange;
    const KeyboardFunction with{keys};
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
    with.controls = m_Services.recipeControls;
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

void BuildTableHalyard(SpecialFunctions& registry, Runtime* runtime,
                       Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                       const FunctionServices& services)
{
    TableBuilder builder(registry, runtime, window, root, services);
    builder.AddCallFunctions();
    builder.AddDialogFunctions();
    builder.AddKeyboardKeys();
    builder.AddKeyboardDialogs();
    builder.AddKeyboardLayouts();
    builder.AddRecipeFunctions();
    builder.AddUserFunctions();
}

void BuildTableHWS(SpecialFunctions& registry, Runtime* runtime,
                   Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                   const FunctionServices& services)
{
    BuildTableHalyard(registry, runtime, window, root, services);
}

} // namespace SF::detail
