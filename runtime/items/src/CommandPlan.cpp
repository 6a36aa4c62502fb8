// The command item's action and binding tables by function id.
#include <items/ItemSettings.h>

namespace Items {

namespace {

bool In(uint16_t id, uint16_t low, uint16_t high)
{
    return id >= low && id <= high;
}

CommandAction Action(CommandAction::Kind kind, uint16_t function, uint32_t first, uint32_t second)
{
    CommandAction action;
    action.kind = kind;
    action.function = function;
    action.first = first;
    action.second = second;
    return action;
}

void PlanScreenActions(CommandItemSettings& item)
{
    const uint16_t id = item.function;
    const uint32_t p1 = item.first;
    const uint32_t p2 = item.second;
    if (In(id, 144, 149)) {
        item.click = Action(CommandAction::TagCommand, id, 65006, 150u - id);
    } else if (id == 182 || id == 232) {
        const auto function = static_cast<uint16_t>(id - 1);
        item.press = Action(CommandAction::SpecialFunction, function, p1, p2);
        item.release = Action(CommandAction::SpecialFunction, function, p2, p1);
    } else if (id == 800) {
        item.click = Action(CommandAction::PrinterTagCommand, id, 0, 0);
    } else if (id == 1280 || In(id, 1282, 1286) || id == 1288 || id == 1334) {
        item.click = Action(CommandAction::Command, id, 0, 0);
    } else if (id == 1312 || In(id, 1314, 1318) || id == 1320 || id == 1335) {
        item.click = Action(CommandAction::CommandWithParameter, id, p1, 0xFFFF);
    } else if (In(id, 3072, 3074)) {
        // The trend graph drives these buttons itself.
    } else {
        item.click = Action(CommandAction::SpecialFunction, id, p1, p2);
    }
}

void PlanScreenBinding(CommandItemSettings& item)
{
    const uint16_t id = item.function;
    CommandBinding& binding = item.binding;
    const auto internal = [&](uint32_t valueId, bool stateNow) {
        binding.kind = CommandBinding::InternalValue;
        binding.valueId = valueId;
        binding.stateNow = stateNow;
    };
    const auto runtime = [&](CommandBinding::RuntimeValue which) {
        binding.kind = CommandBinding::RuntimeState;
        binding.which = which;
    };
    switch (id) {
    case 13:
        runtime(CommandBinding::AlarmListState3);
        return;
    case 14:
        runtime(CommandBinding::AlarmPriority);
        return;
    case 20:
        runtime(CommandBinding::AlarmListState1);
        return;
    case 137:
        runtime(CommandBinding::AlarmListState2);
        return;
    case 4096:
        runtime(CommandBinding::UserLoggerActive);
        return;
    case 101:
        internal(0x1000011, false);
        return;
    case 102:
        internal(0x1000010, false);
        return;
    case 103:
        internal(0x100001A, false);
        return;
    case 126:
        internal(0x1000018, false);
        return;
    case 127:
        internal(0x1000019, false);
        return;
    case 128:
        internal(0x1000016, false);
        return;
    case 129:
        internal(0x1000015, false);
        return;
    case 130:
        internal(0x1000014, false);
        return;
    case 131:
        internal(0x1000013, false);
        return;
    case 133:
        internal(0x1000017, false);
        return;
    case 612:
        binding.kind = CommandBinding::LanguageValue;
        binding.argument = item.first & 0xFF;
        return;
    case 800:
        binding.kind = CommandBinding::PrinterPost;
        return;
    case 3090:
        binding.kind = CommandBinding::GraphCommand;
        return;
    case 3099:
        binding.kind = CommandBinding::GraphViewer;
        binding.argument = item.first & 0xFFFF;
        return;
    default:
        break;
    }
    if (In(id, 2816, 2819))
        internal(0x1000000u + (id - 2816u), true);
    else if (In(id, 2850, 2853))
        internal(0x1000004u + (id - 2850u), true);
    else if (In(id, 2842, 2849))
        internal(0x1000000u + (id - 2842u), true);
    else if (In(id, 2880, 2887))
        internal(0x1000008u + (id - 2880u), true);
    else if (In(id, 3072, 3074))
        binding.kind = CommandBinding::GraphCommand;
    else if (In(id, 3591, 3593)) {
        binding.kind = CommandBinding::ParameterListSort;
        binding.which = static_cast<uint8_t>(id - 3591);
        binding.argument = item.first;
    } else if (id == 4608 || id == 4609 || id == 4611 || id == 4612) {
        binding.kind = CommandBinding::SubScreenNavigation;
        binding.argument = item.first;
    }
}

void PlanKeyboardActions(CommandItemSettings& item)
{
    const uint16_t id = item.function;
    const uint32_t p1 = item.first;
    const uint32_t p2 = item.second;
    const auto keyboardItem = [&](CommandAction::KeyboardSource source, uint32_t keyboard,
                                  uint32_t parameter) {
        item.click = Action(CommandAction::KeyboardItem, id, keyboard, parameter);
        item.click.keyboard = source;
    };
    if (id == 1176)
        keyboardItem(CommandAction::SecondLoginKeyboard, 0, p1);
    else if (id == 1177)
        keyboardItem(CommandAction::FixedKeyboard, 65123, p1);
    else if (In(id, 1178, 1180))
        keyboardItem(CommandAction::FirstLoginKeyboard, 0, p1);
    else if (In(id, 1183, 1185) || In(id, 2064, 2066) || id == 2082)
        item.click = Action(CommandAction::KeyboardKey, id, 0, 0);
    else if (id == 1186) {
        item.press = Action(CommandAction::SpecialFunction, id, p1, p2);
        item.click = item.press;
    } else if (id == 1195)
        item.click = Action(CommandAction::KeyboardParameter, id, p1, p2);
    else if (id == 1200 || id == 1208)
        keyboardItem(CommandAction::FixedKeyboard, 65126, p1);
    else if (id == 1201 || id == 1202 || id == 1209)
        keyboardItem(CommandAction::FixedKeyboard, p1, p2);
    else
        item.click = Action(CommandAction::SpecialFunction, id, p1, p2);
}

} // namespace

void PlanCommandItem(CommandItemSettings& settings)
{
    settings.press = {};
    settings.click = {};
    settings.release = {};
    settings.binding = {};
    if (settings.keyboardVariant) {
        // 1172 builds the scroll navigation control, no button.
        if (settings.function != 1172)
            PlanKeyboardActions(settings);
        return;
    }
    PlanScreenActions(settings);
    PlanScreenBinding(settings);
}

} // namespace Items
