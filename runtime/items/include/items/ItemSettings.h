// What the item readers decode from one record of a screen file: the item head and, per item
// type, the settings the type's control is built from. Bodies whose fields only the control
// interprets stay raw beside the fields the readers use.
#pragma once

#include <controls/ItemHead.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Items {

using TextBlock = std::array<uint8_t, 24>;
using ImageBlock = std::array<uint8_t, 28>;
using RawBody = std::vector<uint8_t>;

struct LineSettings
{
    uint16_t width = 0;
    uint32_t colour = 0;
    // The end points after the zero-length correction.
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Rectangles (types 3 and 4) and ellipses.
struct ShapeSettings
{
    uint16_t width = 0;
    uint32_t lineColour = 0;
    uint32_t fillColour = 0;
    bool filled = true;
    // Type 4 only: the corner diameters of the body.
    int16_t cornerX = 0;
    int16_t cornerY = 0;
};

struct PolygonSettings
{
    uint16_t width = 0;
    uint32_t lineColour = 0;
    uint32_t fillColour = 0;
    bool filled = true;
    struct Point
    {
        uint16_t x = 0;
        uint16_t y = 0;
    };
    std::vector<Point> points; // as read, not yet closed
};

struct TextSettings
{
    TextBlock format{};
};

struct ImageItemSettings
{
    uint8_t option = 0; // body byte 0 bit 0
    ImageBlock image{};
};

// Webcam view, video and HTML viewer: the body goes whole to the run mode's factory.
struct MediaSettings
{
    RawBody body;
};

struct ScreenButtonSettings
{
    uint16_t targetScreen = 0xFFFF;
    uint8_t changeFlag = 0;
};

struct BitButtonSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    uint8_t mode = 0; // bit 0 value, bit 1 set/clear mode
    uint8_t bit = 0;
};

struct SwitchButtonSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    uint8_t mode = 0; // bits 0-3 of the mode word
    bool wrap = false;
    // n: bits 8-15, a bit count (modes 0, 1; the moving bit leaves out the sign bit of a
    // signed tag n bits wide) or a bit number.
    uint8_t count = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
};

struct StateIndicatorSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    bool stateIsValue = false;
    uint32_t states = 0;
};

struct StateButtonSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    uint8_t displayFlags = 0;
    // Label position from display flags bits 0-3: 0 -> 0, 1 -> 4, other -> 2.
    uint8_t labelPosition = 0;
    // Type 1005 only; -1 (and always for type 1004): no keyboard.
    int16_t keyboardId = -1;
    bool builtInKeyboard = false;
    uint16_t formatEntry = 0;
    uint16_t formatterIndex = 0;
    std::array<TextBlock, 3> formats{};
};

struct BargraphSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    uint32_t keyboardId = 0;
    uint32_t formatEntry = 0;
    RawBody body; // 48 bytes
};

struct GraphSettings
{
    RawBody record;           // 208 bytes
    bool shortCurves = false; // record byte 4 bit 0: 28-byte curve records
    uint8_t variant = 0;      // record byte 5
    // 1: 28-byte curves; 2: 36-byte curves and variant <= 1; 3: the others.
    uint8_t graphKind = 1;
    std::vector<RawBody> curves;
};

struct RecipeSettings
{
    RawBody body; // 36 bytes
};

struct AlarmListSettings
{
    RawBody body; // 144 bytes
    std::vector<uint32_t> columnWords;
};

struct ValueButtonSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    uint16_t keyboardId = 0;
    uint16_t keyboardParameter = 0;
    bool bindingOption = false;
    bool builtInKeyboard = false;
};

struct DateTimeSettings
{
    uint32_t formatTextId = 0;
};

struct CommandButtonSettings
{
    uint32_t command = 0;
};

struct HelpScreenSettings
{
    RawBody body; // 4 bytes
    TextBlock format{};
};

struct TableSettings
{
    RawBody body; // 50 bytes
    uint8_t listFlags = 0;
    std::vector<uint16_t> ids;
    std::array<TextBlock, 2> formats{};
};

struct SliderSettings
{
    uint32_t tag = 0xFFFFFFFFu;
    RawBody body; // 24 bytes
};

struct GaugeSettings
{
    uint8_t kind = 0; // head byte 24: 1 or 2
    RawBody body;     // 184 or 200 bytes
};

struct PopupButtonSettings
{
    uint16_t screenId = 0xFFFF;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
};

struct SubScreenSettings
{
    RawBody body; // 8 bytes
    uint8_t pageCount = 0;
};

struct ListBoxSettings
{
    struct Appearance
    {
        std::optional<ImageBlock> image; // content kind 5 only
        TextBlock format{};
    };
    RawBody body;            // 20 bytes
    uint8_t contentKind = 0; // head byte 24: 0 texts, 5 images and texts
    uint8_t flags = 0;
    uint8_t thirdKind = 0;
    // A normal, B, C, D; B and D only with flags bit 0; C a copy of A unless the third kind is 2.
    std::vector<Appearance> appearances;
    std::vector<double> values;
};

struct GroupSettings
{
    uint32_t value = 0;
    uint16_t childCount = 0;
};

struct TransitionButtonSettings
{
    uint16_t targetScreen = 0xFFFF;
    uint8_t kind = 0;
    uint8_t flags = 0; // bits 0-3
    uint16_t parameter1 = 0;
    uint16_t parameter2 = 0;
    uint16_t parameter3 = 0;
};

// What a command item runs when pressed, released or clicked.
struct CommandAction
{
    enum Kind : uint8_t
    {
        None,
        SpecialFunction,       // click: function (first, second)
        PressReleaseFunction,  // press: function (first, second); release: (second, first)
        PressAndClickFunction, // press and click: function (first, second)
        TagCommand,            // click: tag command with keyboard `first` and value `second`
        PrinterTagCommand,     // click: the printer's tag command
        Command,               // click: command code `function`
        CommandWithParameter,  // click: command code `function`, parameter `first`, 0xFFFF
        KeyboardItem,      // click: command item action (keyboard `first`, `function`, `second`)
        KeyboardKey,       // the keyboard registers the button as its key for `function`
        KeyboardParameter, // the keyboard takes `first`; click: function (first, second)
    };
    // Where a keyboard item's keyboard id comes from.
    enum KeyboardSource : uint8_t
    {
        FixedKeyboard,
        FirstLoginKeyboard,
        SecondLoginKeyboard,
    };
    Kind kind = None;
    uint16_t function = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    KeyboardSource keyboard = FixedKeyboard;
};

// What a command item binds itself to.
struct CommandBinding
{
    enum Kind : uint8_t
    {
        None,
        RuntimeState,        // a state value of the runtime, named by `which`
        InternalValue,       // the internal value `valueId`; `stateNow`: the state is set at once
        LanguageValue,       // state 1 while the language value equals `argument`
        PrinterPost,         // the printer's command post action
        GraphCommand,        // the trend graph function of the id
        GraphViewer,         // the viewer value of graph block `argument`
        ParameterListSort,   // sort command `which` (0 id, 1 description, 2 descend) of list
                             // `argument`
        SubScreenNavigation, // navigation button of the sub-screen container `argument`
    };
    enum RuntimeValue : uint8_t
    {
        AlarmListState1,
        AlarmListState2,
        AlarmListState3,
        AlarmPriority,
        UserLoggerActive,
    };
    Kind kind = None;
    uint32_t valueId = 0;
    uint32_t argument = 0;
    uint8_t which = 0;
    bool stateNow = false;
};

struct CommandItemSettings
{
    uint16_t function = 0;
    bool firstIsNumber = true;
    bool secondIsNumber = true;
    uint32_t first = 0;
    uint32_t second = 0;
    // The project texts of the parameters given as text ids.
    std::string firstText;
    std::string secondText;
    uint8_t states = 0;
    uint8_t flags = 0;
    bool keyboardVariant = false;
    // Keyboard variant: the button's extra flag (flags bit 1).
    bool extraFlag = false;
    // Keyboard id 1172 builds a scroll navigation control instead of a button; its text format
    // record is read only when head byte 24 is 0.
    std::optional<TextBlock> navigationFormat;
    CommandAction press;
    CommandAction click;
    CommandAction release;
    CommandBinding binding;
};

using ItemDetails =
    std::variant<std::monostate, LineSettings, ShapeSettings, PolygonSettings, TextSettings,
                 ImageItemSettings, MediaSettings, ScreenButtonSettings, BitButtonSettings,
                 SwitchButtonSettings, StateIndicatorSettings, StateButtonSettings,
                 BargraphSettings, GraphSettings, RecipeSettings, AlarmListSettings,
                 ValueButtonSettings, DateTimeSettings, CommandButtonSettings, HelpScreenSettings,
                 TableSettings, SliderSettings, GaugeSettings, PopupButtonSettings,
                 SubScreenSettings, ListBoxSettings, GroupSettings, TransitionButtonSettings,
                 CommandItemSettings>;

// The appearance of one state after the body, in the form head byte 24 chose.
struct StateAppearance
{
    std::vector<ImageBlock> images;
    std::optional<TextBlock> text;
    std::optional<std::array<uint8_t, 12>> colour;
};

struct ItemSettings
{
    Controls::ItemHead head;
    // The number of state appearances that follow the body.
    uint32_t stateCount = 0;
    // Set by readers whose item is not built (a button bound to no tag): the record is skipped.
    bool skip = false;
    // The binding block's action kinds become 0 (the slider).
    bool dropActionKinds = false;
    // Text items prepare their text at once (incremental loading).
    bool prepareNow = false;
    ItemDetails details;
};

// The command item's actions and binding for its function id (both creators).
void PlanCommandItem(CommandItemSettings& settings);

} // namespace Items
