// Value keyboards: typing per display kind, limits, implied decimals, the write on acceptance,
// physical keys and remembered positions.
#include "KeyboardFixture.h"
#include "support/SystemMessageRecorder.h"

#include <screens/Keyboard.h>
#include <screens/ValueKeyboard.h>

#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <platform/gui/Beep.h>
#include <sf/Param.h>
#include <tags/FormatTable.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>

#include <kit/GUIEvent.h>

#include <map>

using namespace Halyard::Test;
using Screens::Keyboard;
using Screens::PopupPositionStore;
using Screens::ValueKeyboard;

namespace {

TEST(KeyboardFactory, BuildsTheValueKeyboardOfTheDataType)
{
    // What is asked for and what the keyboard reports can differ: 13 gives a text entry that
    // reports 7, while 14 and 0 fall back to 3.
    struct Case
    {
        int dataType;
        int reported;
        bool textEntry;
    };
    for (const Case& c :
         {Case{2, 2, false}, Case{3, 3, false}, Case{4, 4, false}, Case{5, 5, false},
          Case{6, 6, false}, Case{7, 7, false}, Case{8, 8, false}, Case{9, 9, false},
          Case{10, 10, false}, Case{11, 11, false}, Case{12, 12, false}, Case{13, 7, true},
          Case{14, 3, false}, Case{0, 3, false}}) {
        // No parent, owner or formatter is given, so the data type alone decides what is built.
        std::unique_ptr<Keyboard> keyboard = Keyboard::CreateByDataType(
            nullptr, nullptr, CGUIRect(0, 0, 10, 10), 65001, 33, false, nullptr, c.dataType);
        auto* value = dynamic_cast<ValueKeyboard*>(keyboard.get());
        ASSERT_NE(value, nullptr) << c.dataType;
        EXPECT_EQ(value->GetDataType(), c.reported) << c.dataType;
        EXPECT_EQ(value->GetEntryValue()->IsString(), c.textEntry) << c.dataType;
        EXPECT_TRUE(value->IsValueKeyboard());
    }
    // Without a formatter the data type is the same fallback, 3.
    EXPECT_EQ(Keyboard::KeyboardDataType(nullptr), 3);
}

TEST(KeyboardTimeFields, MinutesAndSecondsSkipTheMissingValues)
{
    // A time is held as its digits read as one number. Stepping 12:59 up gives 1260, whose minutes
    // do not exist, so it becomes 1300; stepping 13:00 down gives 1299, which becomes 1259. With
    // kind 8 a carry can pass through two fields: 5960 becomes 10000. A value that is already
    // valid, or of kind 0, stays as it is.
    struct Case
    {
        bool up;
        uint8_t kind;
        int64_t stepped;
        int64_t corrected;
    };
    // The value after a step of one, and after the correction.
    for (const Case& c :
         {Case{true, 5, 1260, 1300}, Case{false, 5, 1299, 1259}, Case{true, 11, 160, 200},
          Case{true, 8, 5960, 10000}, Case{false, 8, 9999, 5959}, Case{true, 10, 59999 + 1, 100000},
          Case{true, 5, 1259, 1259}, Case{true, 0, 1260, 1260}}) {
        EXPECT_EQ(Keyboard::CorrectTimeFields(c.up, c.kind, c.stepped), c.corrected)
            << int(c.kind) << " " << c.stepped;
    }
}

TEST(KeyboardKeys, CharactersMapToTheirSpecialFunctions)
{
    using Request = Keyboard::KeyRequest;
    const std::map<uint16_t, uint16_t> none;
    // Function 1195 with parameter 33, in the form that a keyboard file's key would add it.
    const std::map<uint16_t, uint16_t> mapped{{1195, 33}};
    // The return key has three outcomes: a mapped 1195 comes first, then 1166 when an answer is
    // allowed, and otherwise 1155. On a digits-only keyboard a space or a letter gives the empty
    // request, meaning that nothing is run.
    struct Case
    {
        char32_t key;
        bool digitsOnly, signKey, answerOk;
        const std::map<uint16_t, uint16_t>* keyMap;
        // Function number and parameter. A character outside ASCII travels as its UTF-8 bytes with
        // the first one lowest: C3 A9 becomes 0xA9C3.
        Request expected;
    };
    for (const Case& c : {
             Case{13, false, false, false, &mapped, {1195, 33}},
             Case{13, false, false, true, &none, {1166, 13}},
             Case{13, true, true, false, &none, {1155, 13}},
             Case{8, true, true, false, &none, {1157, 8}},
             Case{27, false, false, false, &none, {1156, 27}},
             Case{' ', false, false, false, &none, {1056, ' '}},
             Case{' ', true, true, false, &none, {}},
             Case{'-', true, true, false, &none, {1052, '-'}},
             Case{'-', false, false, false, &none, {1196, '-'}},
             Case{'.', true, false, false, &none, {1196, '.'}},
             Case{'a', true, true, false, &none, {}},
             Case{'7', true, true, false, &none, {1196, '7'}},
             Case{U'\u00e9', false, false, false, &none, {1196, 0xA9C3}},
         }) {
        EXPECT_EQ(Keyboard::MapCharacter(c.key, c.digitsOnly, c.signKey, c.answerOk, *c.keyMap),
                  c.expected)
            << uint32_t(c.key);
    }
}

TEST_F(KeyboardTest, ImpliedDecimalsTurnTheTypedNumberIntoTheScaledInteger)
{
    struct Case
    {
        uint16_t id;
        std::string shown; // typed keys, or the display text when it starts with "="
        int32_t written;
    };
    // Two implied decimals multiply by 100: 12.3 is written as 1230 and -0.5 as -50. The third
    // decimal of 12.345 is dropped, which leaves 1234.
    for (const Case& c : {Case{65009, "12.3", 1230}, Case{65012, "=12.345", 1234},
                          Case{65009, "12", 1200}, Case{65012, "=-0.5", -50}}) {
        // Each case gets a new tag, so the value checked below cannot come from the case before.
        Tag::Value* tag = TagOf<int32_t>(-100000, 100000);
        Bind(tag, 0, ConversionTwoDecimals);
        ValueKeyboard& keyboard = Open(c.id);
        ASSERT_TRUE(keyboard.IsImpliedDecimal());
        if (c.shown[0] == '=')
            keyboard.SetDisplayText(c.shown.substr(1));
        else
            Type(keyboard, c.shown);
        EXPECT_TRUE(keyboard.AcceptClose(true)) << c.shown;
        EXPECT_EQ(tag->AsInt32(), c.written) << c.shown;
    }
}

TEST_F(KeyboardTest, ImpliedDecimalKeyboardRefusesDigitsBeyondTheDecimals)
{
    Bind(TagOf<int32_t>(-1000, 100000), 0, ConversionTwoDecimals);
    ValueKeyboard& keyboard = Open(65009);
    // The 4 would be a third decimal and the two further points have no place, so the entry stays
    // at 1.23.
    Type(keyboard, "1.234..");
    EXPECT_EQ(keyboard.GetEntryText(), "1.23");
}

TEST_F(KeyboardTest, FloatEntryTypesFixedPoint)
{
    Tag::Value* tag = TagOf<float>(-1000, 1000);
    Bind(tag, 0, ConversionTwoDecimals);
    // On this keyboard the digits move in from the right with the point fixed two places from the
    // end: 1, 12, 123 show as 0.01, 0.12, 1.23. The typed point of keyboard 65009 is not needed.
    ValueKeyboard& keyboard = Open(65001);
    std::vector<std::string> shown;
    for (char c : std::string("123")) {
        keyboard.TypeCharacter(static_cast<unsigned char>(c));
        shown.push_back(keyboard.GetTextFormatterText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0.01", "0.12", "1.23"}));
    // Moves the digits back to the right: 1.23 loses its 3 and becomes 0.12.
    keyboard.Backspace();
    EXPECT_EQ(keyboard.GetTextFormatterText(), "0.12");
    EXPECT_TRUE(keyboard.AcceptClose(true));
    EXPECT_FLOAT_EQ(tag->AsFloat(), 0.12f);
}

TEST_F(KeyboardTest, EntryOutsideTheLimitsIsClampedAndNotWritten)
{
    struct Case
    {
        std::string typed;
        std::string clamped;
    };
    // One entry above the range of 10 to 100 and one below it; each is replaced by the nearer
    // limit.
    for (const Case& c : {Case{"150", "100"}, Case{"5", "10"}}) {
        Tag::Value* tag = TagOf<int32_t>(10, 100);
        // A start value inside the limits that is neither typed nor a limit, so a write by mistake
        // would show.
        tag->Set(int32_t{50});
        Bind(tag, 0, ConversionPlain);
        ValueKeyboard& keyboard = Open(65001);
        writes.clear();
        Type(keyboard, c.typed);
        EXPECT_FALSE(keyboard.AcceptClose(true)) << c.typed;
        EXPECT_TRUE(writes.empty());
        EXPECT_EQ(tag->AsInt32(), 50);
        EXPECT_EQ(keyboard.GetTextFormatterText(), c.clamped);
        // The clamped number is only a proposal. The flag makes the next digit replace it instead
        // of being appended to it.
        EXPECT_TRUE(keyboard.GetReplaceFlag());
        EXPECT_TRUE(keyboard.IsOpen());
        // The next digit starts a new number.
        Type(keyboard, "7");
        EXPECT_EQ(keyboard.GetTextFormatterText(), "7");
    }
}

TEST_F(KeyboardTest, LimitsThatExcludeEveryValueBeepAndWriteNothing)
{
    // The minimum lies above the maximum, so 50 breaks both limits and no clamped value could
    // satisfy them either.
    Bind(TagOf<int32_t>(100, 10), 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    Type(keyboard, "50");
    EXPECT_FALSE(keyboard.AcceptClose(true));
    // Tried again because the first attempt may have changed the entry; whatever it holds now must
    // be refused as well.
    EXPECT_FALSE(keyboard.AcceptClose(true));
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(beeps.empty());
}

TEST_F(KeyboardTest, DisplayKindDecidesTheAcceptedCharacters)
{
    struct Case
    {
        uint8_t kind;
        std::string typed;
        std::string entry;
    };
    // Kind 1 takes A to F but not g, kind 2 refuses 8 and 9, kind 3 accepts just 0 and 1, and kind
    // 0 drops the letter. With kind 5 the typed point ends up as the colon of 12:59.
    for (const Case& c : {Case{1, "aFg", "AF"}, Case{2, "789", "7"}, Case{3, "1021", "101"},
                          Case{0, "1a2", "12"}, Case{5, "12.59", "12:59"}}) {
        // No conversion is given, so that the display kind alone decides which characters pass.
        Bind(TagOf<int32_t>(0, 1000000), c.kind, Tag::FormatTable::NoConversion);
        ValueKeyboard& keyboard = Open(65001);
        Type(keyboard, c.typed);
        // Hex text comes back in capitals.
        EXPECT_EQ(keyboard.GetEntryText(), c.entry) << int(c.kind);
    }
}

TEST_F(KeyboardTest, TimeEntryRefusesMinutesAbove59AndStepsOverThem)
{
    Tag::Value* tag = TagOf<int32_t>(0, 1000000);
    Bind(tag, 5, Tag::FormatTable::NoConversion);
    ValueKeyboard& keyboard = Open(65001);
    // 75 minutes can be typed, and the refusal comes at acceptance.
    Type(keyboard, "1275");
    EXPECT_FALSE(keyboard.AcceptClose(true));
    EXPECT_TRUE(writes.empty());
    keyboard.Clear();
    Type(keyboard, "1259");
    // The arguments are upwards, by one instead of ten, and write through to the control. 1259 + 1
    // = 1260 is corrected to 1300, shown as 13:00.
    keyboard.Step(true, true, false);
    EXPECT_EQ(keyboard.GetTextFormatterText(), "13:00");
    keyboard.Step(false, true, false);
    EXPECT_EQ(keyboard.GetTextFormatterText(), "12:59");
    EXPECT_TRUE(keyboard.AcceptClose(true));
    // Minutes and seconds of the tag's seconds.
    EXPECT_EQ(tag->AsInt32(), 12 * 60 + 59);
}

TEST_F(KeyboardTest, SignFollowsTheEntryType)
{
    Tag::Value* tag = TagOf<int32_t>(-100, 100);
    Bind(tag, 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    // The sign may come before the number: it is kept with the zero as "-0", and the 5 then
    // replaces that zero.
    keyboard.ToggleSign();
    EXPECT_EQ(keyboard.GetTextFormatterText(), "-0");
    Type(keyboard, "5");
    EXPECT_EQ(keyboard.GetTextFormatterText(), "-5");
    EXPECT_TRUE(keyboard.AcceptClose(true));
    EXPECT_EQ(tag->AsInt32(), -5);

    // An unsigned number and a bool cannot be negative, so the sign key must leave their zero
    // alone.
    for (int type : {0, 1}) {
        Tag::Value* unsignedTag = type == 0 ? TagOf<uint16_t>(0, 100) : TagOf<bool>(false, true);
        Bind(unsignedTag, 0, ConversionPlain);
        ValueKeyboard& other = Open(65001);
        other.ToggleSign();
        EXPECT_EQ(other.GetTextFormatterText(), "0") << type;
    }
}

TEST_F(KeyboardTest, BackspaceTakesTheSeparatorWithTheDigitBeforeIt)
{
    Bind(TagOf<double>(-1000, 1000), 0, ConversionTwoDecimals);
    ValueKeyboard& keyboard = Open(65009);
    Type(keyboard, "12.");
    // One press removes the point and the 2 together, so "12." becomes "1". Removing the last
    // digit leaves "0" and not an empty entry.
    keyboard.Backspace();
    EXPECT_EQ(keyboard.GetEntryText(), "1");
    keyboard.Backspace();
    EXPECT_EQ(keyboard.GetEntryText(), "0");
}

TEST_F(KeyboardTest, TextEntryBeepsPastTheTagSize)
{
    // The size counts bytes, not characters: eight letters and one two-byte character fill the
    // ten.
    Tag::Value* tag = TextTag(10);
    Bind(tag, 0, Tag::FormatTable::NoConversion);
    ValueKeyboard& keyboard = Open(65003);
    EXPECT_EQ(keyboard.GetDataType(), 7);
    Type(keyboard, "abcdefgh");
    // Both bytes of the character arrive packed in one call, since Type would send them one at a
    // time.
    keyboard.TypeCharacter(Code("\u00e9"));
    EXPECT_TRUE(beeps.empty());
    // Two bytes of the ten are left: a third does not fit.
    keyboard.TypeCharacter('x');
    EXPECT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps.front(), (std::pair<unsigned, unsigned>{500, 100}));
    // A lone lead byte is no character.
    keyboard.TypeCharacter(0xC3);
    EXPECT_EQ(beeps.size(), 2u);
    EXPECT_EQ(keyboard.GetEntryText(), "abcdefgh\u00e9");
    // Removes both bytes of the last character; taking just one would leave broken UTF-8 in the
    // tag.
    keyboard.Backspace();
    EXPECT_EQ(keyboard.GetEntryText(), "abcdefgh");
    EXPECT_TRUE(keyboard.AcceptClose(true));
    EXPECT_EQ(tag->ToText(), "abcdefgh");
}

TEST_F(KeyboardTest, SetTextCutsAtTheLastWholeCharacter)
{
    Tag::Value* tag = TextTag(4);
    Bind(tag, 0, Tag::FormatTable::NoConversion);
    ValueKeyboard& keyboard = Open(65003);
    // The text is 1 + 1 + 2 + 2 = 6 bytes long and the tag holds 4, so the second accented
    // character is left out.
    keyboard.SetText("ab\u00e9\u00e9");
    EXPECT_EQ(keyboard.GetEntryText(), "ab\u00e9");
}

TEST_F(KeyboardTest, FailedWriteKeepsTheKeyboardOpenAndSaysSo)
{
    // Must exist before the failing acceptance, or the message would not be recorded.
    SystemMessageRecorder messages;
    Tag::Value* tag = TagOf<int32_t>(0, 100);
    Bind(tag, 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    Type(keyboard, "42");
    writeSucceeds = false;
    EXPECT_FALSE(keyboard.AcceptClose(true));
    EXPECT_TRUE(keyboard.IsOpen());
    EXPECT_EQ(messages.All().size(), 1u);
    writeSucceeds = true;
    // The entry was kept after the failure, so accepting again works without typing 42 once more.
    EXPECT_TRUE(keyboard.AcceptClose(true));
    EXPECT_EQ(tag->AsInt32(), 42);
}

TEST_F(KeyboardTest, MaskedKeyboardMarksTheValueSensitive)
{
    // 65001 shows its entry and 65007 masks it; just the masked one may leave the flag on the tag.
    for (uint16_t id : {65001, 65007}) {
        Tag::Value* tag = TagOf<int32_t>(0, 100);
        // Cleared first, so that a set flag can only come from what the keyboard does below.
        tag->SetFlag(Tag::Value::Sensitive, false);
        Bind(tag, 0, ConversionPlain);
        ValueKeyboard& keyboard = Open(id);
        Type(keyboard, "7");
        EXPECT_TRUE(keyboard.AcceptClose(true));
        EXPECT_EQ(tag->HasFlag(Tag::Value::Sensitive), id == 65007) << id;
    }
}

TEST_F(KeyboardTest, StepStopsAtTheTagLimits)
{
    Tag::Value* tag = TagOf<int32_t>(0, 15);
    tag->Set(int32_t{8});
    Bind(tag, 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    // A step of ten would give 18, above 15. The step is left out rather than cut to the limit, so
    // 8 stays. The last step below behaves the same way: 9 - 10 = -1 is under the minimum.
    keyboard.Step(true, false, false);
    EXPECT_EQ(keyboard.GetTextFormatterText(), "8");
    keyboard.Step(true, true, false);
    EXPECT_EQ(keyboard.GetTextFormatterText(), "9");
    keyboard.Step(false, false, false);
    EXPECT_EQ(keyboard.GetTextFormatterText(), "9");
}

TEST_F(KeyboardTest, ReturnRunsTheMappedCloseWithItsCode)
{
    std::vector<std::pair<uint16_t, uint32_t>> run;
    // The recorder refers to a local vector, so it may be called only while this test's body runs.
    // TearDown removes it.
    Keyboard::SetExecuteFunction([&run](uint16_t id, const SF::Param& first, const SF::Param&) {
        run.emplace_back(id, first.number);
    });
    Bind(TagOf<int32_t>(0, 100), 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    // Without a mapping, return runs 1155 with its own code 13. After the mapping is added, the
    // same key runs 1195 with the mapped 33.
    keyboard.DoChar(CGUIKeyboardEvent(ET_CHAR, 13, 0, 0));
    keyboard.AddKeyMapping(1195, 33);
    keyboard.DoChar(CGUIKeyboardEvent(ET_CHAR, 13, 0, 0));
    // This number keyboard runs nothing for a letter, so x leaves no entry between the return and
    // the sign.
    keyboard.DoChar(CGUIKeyboardEvent(ET_CHAR, 'x', 0, 0));
    keyboard.DoChar(CGUIKeyboardEvent(ET_CHAR, '-', 0, 0));
    EXPECT_EQ(run,
              (std::vector<std::pair<uint16_t, uint32_t>>{{1155, 13}, {1195, 33}, {1052, '-'}}));
}

TEST_F(KeyboardTest, PositionSurvivesARestart)
{
    // Plays the part of the lasting storage: it keeps its records when the map in memory is
    // cleared.
    std::map<uint32_t, std::pair<uint16_t, uint16_t>> records;
    // Makes a new store per keyboard, because each keyboard takes over ownership of its own. They
    // share the same records.
    const auto store = [&records] {
        return std::make_unique<PopupPositionStore>(PopupPositionStore::OverWords(
            PopupPositionStore::KeyboardMap(),
            [&records](uint32_t id, uint16_t& x, uint16_t& y) {
                const auto found = records.find(id);
                // An unknown keyboard reports false and leaves x and y alone, so the first opening
                // stays at its default place.
                if (found == records.end())
                    return false;
                std::tie(x, y) = found->second;
                return true;
            },
            [&records](uint32_t id, uint16_t x, uint16_t y) {
                records[id] = {x, y};
            }));
    };
    Bind(TagOf<int32_t>(0, 100), 0, ConversionPlain);
    ValueKeyboard& first = Open(65001, 200, nullptr, store());
    EXPECT_EQ(first.GetRelXPos(), 0);
    first.SetRelPos(30, 40);
    // The new place reaches the records when the popup closes.
    first.OnClosePopup();
    EXPECT_EQ(records.at(65001), (std::pair<uint16_t, uint16_t>{30, 40}));

    // Acts as the restart: with the map empty, the position can come only from the records.
    PopupPositionStore::KeyboardMap().clear();
    ValueKeyboard& again = Open(65001, 200, nullptr, store());
    EXPECT_EQ(again.GetRelXPos(), 30);
    EXPECT_EQ(again.GetRelYPos(), 40);

    // A place off the display is not used.
    PopupPositionStore::KeyboardMap().clear();
    records[65001] = {700, 400};
    ValueKeyboard& off = Open(65001, 200, nullptr, store());
    EXPECT_EQ(off.GetRelXPos(), 0);
    EXPECT_EQ(off.GetRelYPos(), 0);
}

TEST_F(KeyboardTest, ThroughOperationsWriteTheControlAtEveryKey)
{
    Tag::Value* tag = TagOf<int32_t>(-100, 100);
    // The keyboard needs a control that is bound to the same formatter, since the through
    // operations write by way of it.
    auto* control = new Controls::TextControl(&top, nullptr, Controls::TextFormatRecord{},
                                              CGUIRect(0, 0, 50, 20));
    control->InstallBinding(&Bind(tag, 0, ConversionPlain), false);
    // A width of zero together with an owner makes the keyboard work in place, without a popup of
    // its own.
    ValueKeyboard& keyboard = Open(65001, 0, control);
    ASSERT_TRUE(keyboard.IsInPlace());
    std::vector<int32_t> seen;
    // The tag is read after every key: 4, then 42, the sign gives -42, backspace -4, clear 0, and
    // a step of ten gives 10.
    keyboard.TypeDigitThrough('4');
    seen.push_back(tag->AsInt32());
    keyboard.TypeDigitThrough('2');
    seen.push_back(tag->AsInt32());
    keyboard.ToggleSignThrough();
    seen.push_back(tag->AsInt32());
    keyboard.BackspaceThrough();
    seen.push_back(tag->AsInt32());
    keyboard.ClearThrough();
    seen.push_back(tag->AsInt32());
    keyboard.Step(true, false, true);
    seen.push_back(tag->AsInt32());
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 42, -42, -4, 0, 10}));
    // These operations go past the write function that acceptance uses, so nothing is recorded.
    EXPECT_TRUE(writes.empty());
    // The control must let go of the fixture's formatter before the fixture destroys it.
    control->InstallBinding(nullptr, false);
}

// The control of an in-place keyboard shows the entry while the keyboard is open, and its own
// value again when the keyboard goes while still open.
TEST_F(KeyboardTest, AnInPlaceKeyboardThatGoesGivesItsControlItsOwnValueBack)
{
    Tag::Value* tag = TagOf<int32_t>(0, 9999);
    tag->Set(int32_t{1234});
    // The field has a formatter of its own, separate from the one bound for the keyboard. That
    // makes it visible whose text it shows.
    Controls::ValueButton* control = ValueField();
    const auto shown = [control] { return Shown(*control); };
    ASSERT_EQ(shown(), "1234");
    Bind(tag, 0, ConversionPlain);
    ValueKeyboard* keyboard = &Open(65001, 0, control);
    ASSERT_TRUE(keyboard->IsInPlace());
    Type(*keyboard, "56");
    EXPECT_EQ(shown(), "56");
    EXPECT_EQ(tag->AsInt32(), 1234) << "nothing is written before acceptance";
    // Deleted without being closed first, so its destructor has to hand the field back. Otherwise
    // the field would be left with the keyboard's binding and still show 56.
    delete keyboard;
    EXPECT_EQ(control->GetBinding(), control->GetOwnFormatter());
    EXPECT_EQ(shown(), "1234");
}

TEST_F(KeyboardTest, OpenBindsTheLimitAndEntryFieldsMaskedOnAMaskedKeyboard)
{
    for (uint16_t id : {65001, 65007}) {
        Tag::Value* tag = TagOf<int32_t>(-5, 50);
        tag->Set(int32_t{42});
        Bind(tag, 0, ConversionPlain);
        // Built by hand instead of with the fixture's Open, because the fields must be registered
        // before the keyboard opens and binds them.
        auto* keyboard = dynamic_cast<ValueKeyboard*>(
            Keyboard::CreateForFormatter(&top, nullptr, CGUIRect(0, 0, 200, 100), id,
                                         Screens::ScreenAbs::KindKeyboard, false, nullptr,
                                         bound.get())
                .release());
        ASSERT_NE(keyboard, nullptr);
        std::map<uint16_t, Controls::TextControl*> fields;
        // The roles of the minimum, the maximum and the entry, as the texts -5, 50 and 42 below
        // show.
        for (uint16_t role : {1183, 1184, 1185}) {
            fields[role] = new Controls::TextControl(
                keyboard, keyboard, Controls::TextFormatRecord{}, CGUIRect(0, 0, 80, 20));
            keyboard->RegisterRoleControl(role, fields[role]);
        }
        ASSERT_TRUE(keyboard->Open(bound.get(), nullptr, nullptr, nullptr));
        ASSERT_TRUE(keyboard->Reload());
        const bool masked = id == 65007;
        const auto shown = [&](uint16_t role) { return fields[role]->GetTextElement()->GetText(); };
        // The mask has one star per character, sign included: "-5" becomes two stars and the typed
        // "7" one.
        EXPECT_EQ(shown(1183), masked ? "**" : "-5") << id;
        EXPECT_EQ(shown(1184), masked ? "**" : "50") << id;
        EXPECT_EQ(shown(1185), masked ? "**" : "42") << id;
        Type(*keyboard, "7");
        EXPECT_EQ(shown(1185), masked ? "*" : "7") << id;
    }
}

// A maximum that another tag gives follows that tag while the keyboard is open: the field shows
// it and acceptance clamps to it. Once closed, the keyboard no longer watches the tag.
TEST_F(KeyboardTest, ALimitFromAnotherTagFollowsItWhileTheKeyboardIsOpen)
{
    Tag::Value* tag = TagOf<int32_t>(0, 100);
    auto* limit = dynamic_cast<Tag::NumericValue<int32_t>*>(TagAt(1));
    ASSERT_NE(limit, nullptr);
    limit->Set(int32_t{50});
    // From here on the maximum comes from tag 1, so its 50 counts and no longer the fixed 100.
    static_cast<Tag::NumericValue<int32_t>*>(tag)->GetLimits().maximum.Bind(*limit);
    Bind(tag, 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    auto* field = new Controls::TextControl(&keyboard, &keyboard, Controls::TextFormatRecord{},
                                            CGUIRect(0, 0, 80, 20));
    keyboard.RegisterKeyboardItem(Keyboard::RoleMaximum, *field, 0, 0);
    // The field was registered after Open had already run, so it needs this call to get its
    // binding.
    keyboard.BindChildren();
    // Shown as the root shows a popup: its held-back updates flow from then on.
    keyboard.SetInvisible(false);
    keyboard.Refresh();
    // Runs the tasks that are waiting in the queue, so that the field has its text before it is
    // checked.
    Tiller::Utility::TaskQueue::Instance().Run();
    const auto shown = [&] { return field->GetTextElement()->GetText(); };
    EXPECT_EQ(shown(), "50");

    Change(1, 70);
    EXPECT_EQ(shown(), "70");
    Type(keyboard, "90");
    // 90 was allowed by the fixed limit of 100 but not by the current 70, so the entry becomes 70
    // and nothing is written.
    EXPECT_FALSE(keyboard.AcceptClose(true)) << "above the new maximum";
    EXPECT_EQ(keyboard.GetEntryText(), "70");
    Change(1, 95);
    // Replaces the clamped 70 instead of extending it, and 90 is now below the maximum of 95.
    Type(keyboard, "90");
    EXPECT_TRUE(keyboard.AcceptClose(true));
    EXPECT_EQ(writes, (std::vector<std::string>{"90"}));

    // Closing ends the watch on tag 1, so the change to 20 must not reach the field, which keeps
    // its 95.
    keyboard.OnClosePopup();
    Change(1, 20);
    EXPECT_EQ(shown(), "95") << "a closed keyboard still follows the limit";
}

// The command items of a keyboard file become its fields, the key whose parameter return sends,
// and nothing for other functions.
TEST_F(KeyboardTest, KeyboardItemsBecomeFieldsAndTheMappedReturnKey)
{
    Bind(TagOf<int32_t>(0, 100), 0, ConversionPlain);
    ValueKeyboard& keyboard = Open(65001);
    Controls::TextControl* fields[3] = {};
    for (Controls::TextControl*& field : fields)
        field = new Controls::TextControl(&keyboard, &keyboard, Controls::TextFormatRecord{},
                                          CGUIRect(0, 0, 80, 20));
    // The two numbers after the control are the item's parameters. An entry field has no use for
    // them.
    keyboard.RegisterKeyboardItem(Keyboard::RoleEntry, *fields[0], 0, 0);
    // Adds its parameter 33 to the key map under 1195, which is what the return key then sends.
    keyboard.RegisterKeyboardItem(Keyboard::FunctionAcceptWithCode, *fields[1], 33, 0);
    // A plain digit key adds neither a field nor a mapping; the checks below look for both.
    keyboard.RegisterKeyboardItem(Keyboard::FunctionEnterKey, *fields[2], '7', 0);
    EXPECT_EQ(keyboard.GetRoleControls(Keyboard::RoleEntry),
              (std::vector<Controls::ControlBase*>{fields[0]}));
    EXPECT_EQ(keyboard.GetKeyMap(), (std::map<uint16_t, uint16_t>{{1195, 33}}));
    EXPECT_TRUE(keyboard.GetRoleControls(Keyboard::FunctionEnterKey).empty());
    // Connects the fields registered since Open. After that, the entry field follows the typing.
    keyboard.BindChildren();
    Type(keyboard, "42");
    EXPECT_EQ(fields[0]->GetTextElement()->GetText(), "42");
}

} // namespace
