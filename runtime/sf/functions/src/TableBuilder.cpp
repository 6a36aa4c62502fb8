#include <sf/TableBuilder.h>

#include <sf/AlarmFunctions.h>
#include <sf/Confirmation.h>
#include <sf/GraphFunctions.h>
#include <sf/IncDecTag.h>
#include <sf/KeyboardDialogs.h>
#include <sf/KeyboardKeys.h>
#include <sf/NotSupported.h>
#include <sf/TagSelection.h>
#include <sf/UserDll.h>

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
                           const FunctionServices& services)
    : m_Registry(registry), m_Runtime(runtime), m_Window(window), m_Root(root),
      m_Formats(runtime != nullptr ? &runtime->GetFormatTable() : nullptr), m_Services(services),
      m_DialogRequest(&registry.GetDialogRequest())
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

void BuildTableHalyard(SpecialFunctions& registry, Runtime* runtime,
                       Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                       const FunctionServices& services)
{
    TableBuilder builder(registry, runtime, window, root, services);
    builder.AddAlarmFunctions();
    builder.AddScreenshot();
    builder.AddCallFunctions();
    builder.AddDialogFunctions();
    builder.AddKeyboardKeys();
    builder.AddKeyboardDialogs();
    builder.AddKeyboardLayouts();
    builder.AddGraphFunctions();
}

void BuildTableHWS(SpecialFunctions& registry, Runtime* runtime,
                   Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                   const FunctionServices& services)
{
    // The web client's own entries go in first: an id keeps the first function registered.
    TableBuilder(registry, runtime, window, root, services).AddScreenshotRemote();
    BuildTableHalyard(registry, runtime, window, root, services);
}

} // namespace SF::detail
