// The creators of the buttons and state controls, the text, the group and the date/time
// display: each builds its control from the decoded settings and, after the state appearances
// and the binding block, attaches its press, release and refresh actions.
#include "ScreenCreators.h"

#include <items/Appearance.h>
#include <items/ControlFactory.h>
#include <items/GraphItems.h>

#include <app/Runtime.h>
#include <controls/ControlServices.h>
#include <controls/HelpCommands.h>
#include <controls/ItemActions.h>
#include <controls/KeyboardActions.h>
#include <controls/ParameterList.h>
#include <controls/PopupButton.h>
#include <controls/PrinterActions.h>
#include <controls/SmallControls.h>
#include <controls/StateButton.h>
#include <controls/SubScreenContainer.h>
#include <controls/UserFieldActions.h>
#include <controls/ValueButton.h>
#include <runner/RunnerGUI.h>
#include <screens/ScreenFileLayout.h>
#include <tags/ValueManager.h>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;

// The label position that Formatter uses by default; ReadStateButton gives the same 4 to a state
// button with display flag 1.
constexpr uint8_t LabelAfterValue = 4;

// The subscription host that the controls are built with; without a container they get null.
Controls::SubscriptionHostAbs* HostOf(const BuildContext& context)
{
    return context.container ? context.container->GetSubscriptionHost() : nullptr;
}

// The formatter a button reads and writes its tag through.
std::unique_ptr<Tag::ValueFormatter> Formatter(uint32_t tag, uint8_t kind = 0,
                                               const Tag::FormatTable* table = nullptr,
                                               uint16_t conversion = 0,
                                               uint8_t labelPosition = LabelAfterValue)
{
    // A tag that is not found still gives a formatter, one with an empty value pointer. A found
    // value is only borrowed, so the formatter does not own it.
    Tag::Value* value = Tag::ValueManager::Instance()->Find(tag);
    return std::make_unique<Tag::ValueFormatter>(value ? Tag::Value::OwnedPtr::Borrow(value)
                                                       : Tag::Value::OwnedPtr(),
                                                 kind, table, conversion, labelPosition);
}

// The value that the finishers hand to their write actions. It is null both for a control without
// a binding and for a binding whose tag was not found.
Tag::Value* BoundValue(Controls::ControlBase& control)
{
    const Tag::ValueFormatter* binding = control.GetBinding();
    return binding ? binding->GetValue() : nullptr;
}

// Casts to a reference, so a control that is not a Button throws std::bad_cast. Use it only where
// the creator is sure to have made a Button; FinishCommandItem, whose creator may build something
// else, tests a pointer instead.
Controls::Button& AsButton(Controls::ControlBase& control)
{
    return dynamic_cast<Controls::Button&>(control);
}

// The tag is passed in separately because each settings type keeps its own; ButtonOnTag fetches
// it.
Controls::ControlBase* CreateButton(const ItemSettings& settings, const BuildContext& context,
                                    uint32_t tag)
{
    return new Controls::Button(context.kitParent, HostOf(context), settings.head, Formatter(tag));
}

// Picks one of three ways to write the bit. Mode bit 0x02 gives a single write on release; without
// it, bit 0x80 of the head's input byte gives the momentary form, and otherwise a release toggles
// the bit. Mode bit 0x01 reverses the written value: mode 0x02 passes true for setFirst and 0x03
// passes false. The toggle ignores that bit.
void FinishBitButton(Controls::ControlBase& control, const ItemSettings& settings,
                     const BuildContext&)
{
    const auto& body = std::get<BitButtonSettings>(settings.details);
    Controls::Button& button = AsButton(control);
    Tag::Value* value = BoundValue(control);
    const bool syncWrite = (settings.head.inputByte & 0x80) != 0;
    const bool setFirst = (body.mode & 0x01) == 0;
    // State 0 is chosen here, before any value arrives; afterwards the value-change action selects
    // the state from the bit.
    button.SelectState(0);
    if ((body.mode & 0x02) != 0) {
        button.SetReleaseAction(
            std::make_unique<Controls::BitWriteAction>(value, syncWrite, setFirst, body.bit));
    } else if (syncWrite) {
        // Momentary: the bit is written on press and written back on release, also when the
        // button is hidden while held.
        button.SetReleaseOnHide(true);
        button.SetPressAction(
            std::make_unique<Controls::BitWriteAction>(value, true, setFirst, body.bit));
        button.SetReleaseAction(
            std::make_unique<Controls::BitWriteAction>(value, true, !setFirst, body.bit));
    } else {
        button.SetReleaseAction(std::make_unique<Controls::ToggleBitAction>(value, body.bit));
    }
    button.SetValueChangeAction(std::make_unique<Controls::BitStateAction>(&button, body.bit));
}

void FinishSwitchButton(Controls::ControlBase& control, const ItemSettings& settings,
                        const BuildContext&)
{
    const auto& body = std::get<SwitchButtonSettings>(settings.details);
    Controls::Button& button = AsButton(control);
    Tag::Value* value = BoundValue(control);
    // The body's 32-bit values are written in the tag's own width.
    const auto first = static_cast<int64_t>(static_cast<int32_t>(body.value1));
    // Both constants pass through int32_t on the way to 64 bits, which keeps their sign:
    // 0xFFFFFFFF becomes -1 instead of 4294967295.
    const auto second = static_cast<int64_t>(static_cast<int32_t>(body.value2));
    switch (body.mode) {
    case 0:
    case 1:
        // Modes 0 and 1 move a bit through count positions and differ only in the last argument,
        // the direction.
        button.SetReleaseAction(std::make_unique<Controls::BitShiftAction>(
            value, body.count, body.wrap, body.mode == 0));
        button.SetValueChangeAction(
            std::make_unique<Controls::LowestBitStateAction>(&button, body.count + 1u));
        // Returns instead of breaking, because the line after the switch would set a
        // BitStateAction where this mode needs the lowest-bit one.
        return;
    case 2:
        button.SetReleaseAction(std::make_unique<Controls::ConstantWriteAction>(value, first));
        break;
    // The remaining modes write the first constant on press and the second on release.
    default:
        button.SetPressAction(std::make_unique<Controls::ConstantWriteAction>(value, first));
        button.SetReleaseAction(std::make_unique<Controls::ConstantWriteAction>(value, second));
        break;
    }
    // For the constant-writing modes count is a bit number: that bit of the tag picks between the
    // two states.
    button.SetValueChangeAction(std::make_unique<Controls::BitStateAction>(&button, body.count));
}

// Chooses how the tag selects the state: by its value itself, or by its lowest set bit among the
// given number of states.
void FinishStateIndicator(Controls::ControlBase& control, const ItemSettings& settings,
                          const BuildContext&)
{
    const auto& body = std::get<StateIndicatorSettings>(settings.details);
    if (body.stateIsValue)
        control.SetValueChangeAction(std::make_unique<Controls::ValueStateAction>(&control));
    else
        control.SetValueChangeAction(
            std::make_unique<Controls::LowestBitStateAction>(&control, body.states));
}

// Builds the button with a formatter that carries the project's format table, or null for the
// table when there is no environment. Shared by the plain state button and the keyboard one, which
// differ only in the keyboard id that the finisher looks at.
Controls::ControlBase* CreateStateButton(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<StateButtonSettings>(settings.details);
    auto button = Controls::CreateStateButton(
        context.kitParent, HostOf(context), settings.head,
        Formatter(body.tag, static_cast<uint8_t>(body.formatEntry),
                  context.environment ? context.environment->formats : nullptr, body.formatterIndex,
                  body.labelPosition));
    if (!button)
        return nullptr;
    // The unique_ptr still owns the button here, so it is freed if adding the look throws;
    // ownership is given up only on return.
    AddStateButtonLook(*button, body.formats);
    return button.release();
}

void FinishStateButton(Controls::ControlBase& control, const ItemSettings& settings,
                       const BuildContext&)
{
    const auto& body = std::get<StateButtonSettings>(settings.details);
    auto& button = dynamic_cast<Controls::StateButtonBase&>(control);
    // An id of -1 means no keyboard, and the button then gets no release action. Any other id is
    // cast back to its unsigned form, so the stored -526 goes out as 65010.
    if (body.keyboardId != -1)
        button.SetReleaseAction(std::make_unique<Controls::QueuedKeyboardAction>(
            &button, static_cast<uint16_t>(body.keyboardId)));
    // This refresh action just redraws the button; unlike the bit and switch buttons, it is given
    // no bit or state count.
    button.SetValueChangeAction(std::make_unique<Controls::RedrawAction>(&button));
}

Controls::ControlBase* CreateValueButton(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<ValueButtonSettings>(settings.details);
    // Display kind 6 is the text kind: it shows strings and gives numbers no text at all, so a
    // field on a numeric tag would stay blank and its keyboard would read every entry as 0.
    // Numbers are shown and entered in decimal.
    const Tag::Value* value = Tag::ValueManager::Instance()->Find(body.tag);
    // A tag that is not found counts as not numeric and gets the text kind 6.
    auto binding = Formatter(body.tag, value != nullptr && value->IsNumeric() ? 0 : 6);
    // Has to happen before the binding is moved into the button below.
    if (body.bindingOption)
        Controls::SetPasswordDisplay(*binding, true);
    auto* button = new Controls::ValueButton(context.kitParent, HostOf(context), settings.head,
                                             std::move(binding), body.keyboardId);
    button->SetSystemKeyboard(body.builtInKeyboard);
    return button;
}

void FinishValueButton(Controls::ControlBase& control, const ItemSettings& settings,
                       const BuildContext&)
{
    const auto& body = std::get<ValueButtonSettings>(settings.details);
    Controls::Button& button = AsButton(control);
    // The action opens the keyboard from the body's id and parameter; whether it is the built-in
    // one was already told to the button in CreateValueButton.
    button.SetReleaseAction(std::make_unique<Controls::KeyboardAction>(&button, body.keyboardId,
                                                                       body.keyboardParameter));
    button.SetValueChangeAction(std::make_unique<Controls::ValueTextAction>(&button));
}

Controls::ControlBase* CreateText(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<TextSettings>(settings.details);
    // The screen is the text's host: a text with embedded tag values takes its pieces and
    // observes their tags through it.
    auto* text =
        new Controls::TextControl(context.kitParent, HostOf(context), ToFormatRecord(body.format),
                                  Controls::RectOfHead(settings.head), false);
    // Prepares the text at once when the settings ask for it; otherwise that is left for later.
    if (settings.prepareNow)
        text->PrepareText();
    return text;
}

Controls::ControlBase* CreateGroup(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<GroupSettings>(settings.details);
    const Controls::ItemHead& head = settings.head;
    // The group takes its position and its size, not its edges: left 20 and right 120 give a width
    // of 100.
    auto* group =
        new Controls::GroupControl(context.kitParent, HostOf(context), head.left, head.top,
                                   static_cast<float>(head.right - head.left),
                                   static_cast<float>(head.bottom - head.top), body.value);
    return group;
}

Controls::ControlBase* CreateDateTime(const ItemSettings& settings, const BuildContext& context)
{
    // The display gets the address of the runner's own date/time object, or null when there is no
    // runner.
    RunnerGUI* runner = RunnerGUI::Instance();
    return new Controls::DateTimeDisplay(context.kitParent, HostOf(context), settings.head,
                                         runner ? &runner->GetDateTime() : nullptr);
}

void FinishDateTime(Controls::ControlBase& control, const ItemSettings& settings,
                    const BuildContext& context)
{
    const auto& body = std::get<DateTimeSettings>(settings.details);
    auto& display = dynamic_cast<Controls::DateTimeDisplay&>(control);
    // The format is looked up once, while the control is being finished, and is then passed to the
    // action as text. Without an environment it is empty.
    const std::string format =
        context.environment ? context.environment->ProjectText(body.formatTextId) : "";
    display.SetValueChangeAction(std::make_unique<Controls::DateTimeTextAction>(&display, format));
}

// A button without a tag binding, for items whose actions come from their own settings. BoundValue
// has nothing to return for such a button, so its finishers do not call it.
Controls::ControlBase* CreatePlainButton(const ItemSettings& settings, const BuildContext& context)
{
    return new Controls::Button(context.kitParent, HostOf(context), settings.head, nullptr);
}

void FinishCommandButton(Controls::ControlBase& control, const ItemSettings& settings,
                         const BuildContext&)
{
    const auto& body = std::get<CommandButtonSettings>(settings.details);
    // The body holds the command as 32 bits, but only the low 16 are passed on.
    AsButton(control).SetReleaseAction(std::make_unique<Controls::HelpCommandAction>(
        static_cast<uint16_t>(body.command), 0, &control));
}

// The pop-up screen is read now, beside the button, which keeps it; it stays hidden until a click
// hands it to the root.
Controls::ControlBase* CreatePopupButton(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<PopupButtonSettings>(settings.details);
    CGUICompositeObject* popup = nullptr;
    // The button is built in any case. It gets a null pop-up when there is no parent, no
    // environment, no screen loader or no screen id, and the tests stand before the call because
    // it uses all of these.
    if (context.kitParent != nullptr && context.environment != nullptr &&
        context.environment->loadScreen && body.screenId != Controls::NoScreen)
        popup = context.environment->loadScreen(body.screenId, *context.kitParent);
    return new Controls::PopupButton(context.kitParent, HostOf(context), settings.head, popup);
}

void FinishPopupButton(Controls::ControlBase& control, const ItemSettings& settings,
                       const BuildContext&)
{
    const auto& body = std::get<PopupButtonSettings>(settings.details);
    auto& button = dynamic_cast<Controls::PopupButton&>(control);
    // The pop-up is taken back from the button, which got it in CreatePopupButton, and may be
    // null.
    button.SetReleaseAction(std::make_unique<Controls::ButtonAction>(button.GetPopup(), body.flag1,
                                                                     body.flag2, &button));
}

void FinishTransitionButton(Controls::ControlBase& control, const ItemSettings& settings,
                            const BuildContext& context)
{
    const auto& body = std::get<TransitionButtonSettings>(settings.details);
    Controls::Button& button = AsButton(control);
    // The first byte is the kind and the next four are the flag bits, lowest first: flags 0x05
    // give kind, 1, 0, 1, 0.
    std::array<uint8_t, 5> bytes{body.kind};
    for (size_t bit = 0; bit < 4; ++bit)
        bytes[1 + bit] = (body.flags >> bit) & 0x01;
    button.SetReleaseAction(std::make_unique<Controls::ShowScreenAction>(
        &button, body.targetScreen,
        std::array<uint16_t, 3>{body.parameter1, body.parameter2, body.parameter3}, bytes));
    // On the very screen it opens, the button shows its pressed state and stays disabled.
    const bool here = context.container && context.container->GetScreenId() == body.targetScreen;
    button.SelectState(here ? 1 : 0);
    button.SetForcedDisabled(here);
}

// The number is passed on even for a text parameter, where it is the text's id; the text is left
// empty for a number.
SF::Param ParameterOf(bool isNumber, uint32_t number, const std::string& text)
{
    return SF::Param::FromNumberAndText(number, isNumber ? std::string() : text);
}

// The action of a command item's plan; null for what the later subsystems bring.
std::unique_ptr<Controls::ItemAction> MakeCommandAction(Controls::Button& button,
                                                        const CommandAction& plan,
                                                        const CommandItemSettings& item,
                                                        bool swapped)
{
    // A null result means that the plan has no action to attach, and the caller then leaves that
    // event alone or tries the next plan.
    switch (plan.kind) {
    case CommandAction::KeyboardItem:
        // The login state's keyboards come with the user dialogs.
        if (plan.keyboard != CommandAction::FixedKeyboard)
            return nullptr;
        return std::make_unique<Controls::UserFieldAction>(
            &button, plan.function, static_cast<uint16_t>(plan.first), plan.second);
    case CommandAction::SpecialFunction:
    case CommandAction::PressReleaseFunction:
    case CommandAction::PressAndClickFunction:
    case CommandAction::KeyboardParameter: {
        // These four kinds all run a function with the item's two parameters, in number or text
        // form. Copies are made so that they can be swapped and moved without touching the
        // settings, which serve the press and the release alike.
        SF::Param first = ParameterOf(item.firstIsNumber, item.first, item.firstText);
        SF::Param second = ParameterOf(item.secondIsNumber, item.second, item.secondText);
        // Set only for the release half of a press and release pair. With parameters 1 and 0, the
        // press runs with (1, 0) and the release with (0, 1), so each half has its own value in
        // first place.
        if (swapped)
            std::swap(first, second);
        return std::make_unique<Controls::SpecialFunctionAction>(plan.function, std::move(first),
                                                                 std::move(second));
    }
    case CommandAction::Command:
        return std::make_unique<Controls::CommandAction>(plan.function);
    case CommandAction::CommandWithParameter:
        // The keyboard of the code's table entry, with the item's parameter.
        return std::make_unique<Controls::CommandAction>(
            Controls::CommandAction(plan.function).GetKeyboard(), plan.function,
            static_cast<uint16_t>(plan.first));
    default:
        return nullptr;
    }
}

// The runtime's state value that a command item of the alarm lists or the user logger shows.
Tag::Value* RuntimeStateValue(Runtime& runtime, uint8_t which)
{
    // The result can be null, for an unknown selector or from the runtime itself, so the caller
    // tests it before making an action.
    switch (which) {
    case CommandBinding::AlarmListState1:
        return runtime.GetAlarmListStateValue1();
    case CommandBinding::AlarmListState2:
        return runtime.GetAlarmListStateValue2();
    case CommandBinding::AlarmListState3:
        return runtime.GetAlarmListStateValue3();
    case CommandBinding::AlarmPriority:
        return runtime.GetAlarmPriorityValue();
    case CommandBinding::UserLoggerActive:
        return runtime.GetUserLoggerActiveValue();
    default:
        return nullptr;
    }
}

// Attaches the actions that PlanCommandItem laid down for the item, then connects the button to
// the one source named by its binding. A binding whose partner is absent, such as a null runtime,
// printer or parameter list, is passed over and the button keeps its press and release actions.
void FinishCommandItem(Controls::ControlBase& control, const ItemSettings& settings,
                       const BuildContext& context, Controls::PrinterSelectionAbs* printer,
                       Runtime* runtime)
{
    const auto& item = std::get<CommandItemSettings>(settings.details);
    // CommandItemCreator can return a scroll navigation control instead of a Button. The pointer
    // cast lets such a control through untouched, where AsButton would throw.
    auto* button = dynamic_cast<Controls::Button*>(&control);
    if (button == nullptr)
        return;
    // True only when both halves are special functions; it makes the release run with swapped
    // parameters. A lone release or click keeps the parameters in their order.
    const bool pressRelease = item.press.kind == CommandAction::SpecialFunction &&
                              item.release.kind == CommandAction::SpecialFunction;
    if (auto press = MakeCommandAction(*button, item.press, item, false))
        button->SetPressAction(std::move(press));
    // A button has one release action, so the click plan is tried only when the release plan gives
    // none.
    if (auto release = MakeCommandAction(*button, item.release, item, pressRelease))
        button->SetReleaseAction(std::move(release));
    else if (auto click = MakeCommandAction(*button, item.click, item, false))
        button->SetReleaseAction(std::move(click));
    if (item.binding.kind == CommandBinding::InternalValue)
        button->SetValueChangeAction(std::make_unique<Controls::TagStateAction>(
            button, static_cast<int32_t>(item.binding.valueId)));
    if (item.binding.kind == CommandBinding::RuntimeState && runtime != nullptr) {
        // The runtime may have no value for this selector; the button then gets no state action.
        if (Tag::Value* value = RuntimeStateValue(*runtime, item.binding.which))
            button->SetValueChangeAction(std::make_unique<Controls::TagStateAction>(button, value));
    }
    // The button shows its active state by comparing the runtime's language value with the
    // binding's argument, cut to one byte.
    if (item.binding.kind == CommandBinding::LanguageValue && runtime != nullptr) {
        if (Tag::Value* language = runtime->GetLanguageValue())
            button->SetValueChangeAction(std::make_unique<Controls::EqualsStateAction>(
                button, language, static_cast<uint8_t>(item.binding.argument)));
    }
    if (item.binding.kind == CommandBinding::GraphCommand)
        BindGraphButton(*button, item.function, item.first, item.second);
    if (item.binding.kind == CommandBinding::GraphViewer)
        BindGraphBlockButton(*button, static_cast<uint16_t>(item.binding.argument));
    // The sort state comes from the plan as a plain number and is checked against the last enum
    // value before the cast, so the list never gets a state outside its range.
    ParameterList* parameters = context.environment ? context.environment->parameters : nullptr;
    if (item.binding.kind == CommandBinding::ParameterListSort && parameters != nullptr &&
        item.binding.which <= ParameterList::DescendingState)
        parameters->AddSortCommand(static_cast<uint16_t>(item.binding.argument),
                                   static_cast<ParameterList::SortState>(item.binding.which),
                                   button);
    // Registers through a static function under the binding's argument, so this needs no
    // sub-screen object at hand.
    if (item.binding.kind == CommandBinding::SubScreenNavigation)
        Controls::SubScreenContainer::RegisterNavigationButton(item.binding.argument, button,
                                                               item.function);
    // Must stay after the plan's actions: the release action set here is the one meant to hold for
    // a printer button, and its state then follows the printer selection instead of a tag.
    if (item.binding.kind == CommandBinding::PrinterPost && printer != nullptr) {
        button->SetReleaseAction(std::make_unique<Controls::SelectionAction>(printer, button));
        button->SetValueChangeAction(std::make_unique<Controls::PrinterValueAction>(printer));
    }
}

// Makes a creator for a button whose settings type has a tag member. Settings must be the type
// that ReadBody stores for the item type it is registered under, or std::get throws.
template <class Settings> ControlCreator ButtonOnTag()
{
    return [](const ItemSettings& settings, const BuildContext& context) {
        return CreateButton(settings, context, std::get<Settings>(settings.details).tag);
    };
}

} // namespace

// Pairs each item type with the creator that builds its control and, where the control has
// actions, the finisher that attaches them. Text and group have none and are registered without a
// finisher.
void RegisterButtonCreators(ControlFactory& factory)
{
    factory.Register(Type::Text, CreateText);
    factory.Register(Type::Group, CreateGroup);
    factory.Register(Type::DateTime, CreateDateTime, FinishDateTime);
    factory.Register(Type::BitButton, ButtonOnTag<BitButtonSettings>(), FinishBitButton);
    factory.Register(Type::SwitchButton, ButtonOnTag<SwitchButtonSettings>(), FinishSwitchButton);
    factory.Register(Type::StateIndicator, ButtonOnTag<StateIndicatorSettings>(),
                     FinishStateIndicator);
    factory.Register(Type::StateButton, CreateStateButton, FinishStateButton);
    factory.Register(Type::StateButtonKeyboard, CreateStateButton, FinishStateButton);
    factory.Register(Type::ValueButton, CreateValueButton, FinishValueButton);
    factory.Register(Type::CommandButton, CreatePlainButton, FinishCommandButton);
    factory.Register(Type::PopupButton, CreatePopupButton, FinishPopupButton);
    factory.Register(Type::TransitionButton, CreatePlainButton, FinishTransitionButton);
    // Registered here with no navigation rows and no printer selection, so a printer binding stays
    // unattached with this finisher.
    factory.Register(Type::CommandItem, CommandItemCreator({}), CommandItemFinisher(nullptr));
}

// Returns a creator that keeps its own copy of the rows, so the caller's may go away. The scroll
// navigation is built only for a keyboard variant with that function code; the same code without a
// keyboard gives an ordinary button.
ControlCreator CommandItemCreator(NavigationRows rows)
{
    return [rows = std::move(rows)](const ItemSettings& settings, const BuildContext& context) {
        const auto& item = std::get<CommandItemSettings>(settings.details);
        if (item.keyboardVariant && item.function == ScrollNavigationCode)
            return CreateScrollNavigation(settings, context, rows);
        return CreatePlainButton(settings, context);
    };
}

// Binds the printer selection and the runtime into a finisher with the factory's signature. Both
// are kept as plain pointers, either may be null, and what they point to must live as long as the
// finisher can be called.
ControlFinisher CommandItemFinisher(Controls::PrinterSelectionAbs* printer, Runtime* runtime)
{
    return [printer, runtime](Controls::ControlBase& control, const ItemSettings& settings,
                              const BuildContext& context) {
        FinishCommandItem(control, settings, context, printer, runtime);
    };
}

} // namespace Items
