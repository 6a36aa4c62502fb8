// System keyboards by kind, and the field bindings that show a keyboard's formatters.
#include "KeyboardFixture.h"

#include <screens/KeyboardBindings.h>
#include <screens/SystemKeyboard.h>

#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <sf/Param.h>

#include <kit/GUIEvent.h>

using namespace Halyard::Test;
using Screens::SystemKeyboard;

namespace {

// Opens system keyboards on a bound tag, types into them and checks the displayed text, the
// cursor, the beeps and the value that reaches the tag. A test binds a tag first, because the
// helper hands that binding to both the creation and the opening of the keyboard. Typing changes
// only the keyboard's own entry until it is accepted, except for the Through keys, which write at
// once. Fields registered before an opening are bound by it; for fields added later the tests
// construct the binding themselves.
class SystemKeyboardTest : public KeyboardTest
{
protected:
    // An area of width 0 makes the keyboard edit in its owner.
    SystemKeyboard& OpenSystem(uint16_t id, float width = 200,
                               Controls::ControlBase* owner = nullptr)
    {
        // Taken out of its owning pointer at once, so that the keyboard outlives this helper.
        auto* keyboard =
            SystemKeyboard::Create(&top, nullptr, CGUIRect(0, 0, width, 100), id,
                                   Screens::ScreenAbs::KindKeyboard, false, owner, bound.get())
                .release();
        EXPECT_TRUE(keyboard->Open(bound.get(), owner, nullptr, nullptr));
        return *keyboard;
    }
    // Registers a text field under a role, which is how the keyboard finds the fields to fill. The
    // keyboard is also the field's parent, and emptying it drops the field from the role list.
    Controls::TextControl* Field(Screens::Keyboard& keyboard, uint16_t role)
    {
        auto* field = new Controls::TextControl(&keyboard, &keyboard, Controls::TextFormatRecord{},
                                                CGUIRect(0, 0, 80, 20));
        keyboard.RegisterRoleControl(role, field);
        return field;
    }
    static std::string TextOf(Controls::TextControl& field)
    {
        return field.GetTextElement()->GetText();
    }
};

TEST(SystemKeyboardKinds, TheIdPicksTheKind)
{
    using K = SystemKeyboard::KeyboardKind;
    for (auto [id, kind] : {std::pair{65200, K::KindText}, std::pair{65210, K::KindText},
                            std::pair{65001, K::KindNumeric}, std::pair{65002, K::KindNumeric},
                            std::pair{65007, K::KindNumeric}, std::pair{65010, K::KindNumeric},
                            std::pair{65009, K::KindLabelled}, std::pair{65012, K::KindLabelled},
                            std::pair{65005, K::KindStepOnly}, std::pair{65006, K::KindStepOnly},
                            std::pair{65003, K::KindDialog}, std::pair{65211, K::KindDialog}}) {
        // The pairs hold plain ints, so each id is narrowed here; all of them fit 16 bits.
        EXPECT_EQ(SystemKeyboard::KindOf(static_cast<uint16_t>(id)), kind) << id;
    }
}

TEST_F(SystemKeyboardTest, NumericKindTypesByDisplayKind)
{
    struct Case
    {
        uint8_t kind;
        uint16_t conversion;
        std::string typed;
        std::string shown;
    };
    // What a kind refuses is dropped without ending the entry: kind 1 takes a and shows it as A
    // but drops g, kind 2 drops the 8 and kind 3 drops the 2 of 120. With two decimals the typed
    // point is ignored and the digits move in from the right, so 12.3 gives 1.23.
    for (const Case& c : {Case{0, ConversionPlain, "7", "7"}, Case{0, ConversionPlain, "-7", "-7"},
                          Case{1, Tag::FormatTable::NoConversion, "ag", "A"},
                          Case{2, Tag::FormatTable::NoConversion, "78", "7"},
                          Case{3, Tag::FormatTable::NoConversion, "120", "10"},
                          Case{0, ConversionTwoDecimals, "12.3", "1.23"}}) {
        Bind(TagOf<int32_t>(-1000, 100000), c.kind, c.conversion);
        SystemKeyboard& keyboard = OpenSystem(65001);
        for (char key : c.typed) {
            // The sign is toggled and not typed. In -7 it comes before any digit and has to be
            // kept for the digit that follows.
            if (key == '-')
                keyboard.ToggleSign();
            else
                keyboard.TypeCharacter(static_cast<unsigned char>(key));
        }
        EXPECT_EQ(keyboard.GetDisplayText(false), c.shown) << c.typed;
    }
}

TEST_F(SystemKeyboardTest, NumericKindTypesFixedPointAndBacksUp)
{
    Bind(TagOf<int32_t>(-1000, 1000), 0, ConversionTwoDecimals);
    SystemKeyboard& keyboard = OpenSystem(65001);
    std::vector<std::string> shown;
    for (char key : std::string("123")) {
        keyboard.TypeCharacter(static_cast<unsigned char>(key));
        shown.push_back(keyboard.GetDisplayText(false));
    }
    // Each digit pushes the others one place to the left, and the decimal point stays where the
    // conversion puts it.
    EXPECT_EQ(shown, (std::vector<std::string>{"0.01", "0.12", "1.23"}));
    // Takes off the last digit and moves the rest back: 1.23 becomes 0.12.
    keyboard.Backspace();
    EXPECT_EQ(keyboard.GetDisplayText(false), "0.12");
}

TEST_F(SystemKeyboardTest, NumericAcceptRefusesMinutesAbove59AndClampsToTheLimits)
{
    // The range is wide enough that the refusal below can only come from the minutes.
    Tag::Value* tag = TagOf<int32_t>(0, 100000);
    Bind(tag, 5, Tag::FormatTable::NoConversion);
    SystemKeyboard& time = OpenSystem(65001);
    // Read as 12:75, and 75 minutes are more than 59, so nothing is written and the keyboard stays
    // open.
    Type(time, "1275");
    EXPECT_FALSE(time.Accept(1));
    EXPECT_TRUE(writes.empty());
    time.Clear();
    Type(time, "1259");
    // The step carries into the hours, so 12:59 goes to 13:00 and the step down returns to 12:59.
    time.Step(true, true, false);
    EXPECT_EQ(time.GetDisplayText(true), "13:00");
    time.Step(false, true, false);
    EXPECT_EQ(time.GetDisplayText(true), "12:59");
    EXPECT_TRUE(time.Accept(1));
    // The tag holds plain minutes: 12 * 60 + 59 = 779.
    EXPECT_EQ(tag->AsInt32(), 12 * 60 + 59);

    tag = TagOf<int32_t>(10, 100);
    Bind(tag, 0, ConversionPlain);
    SystemKeyboard& limited = OpenSystem(65001);
    // The accepted time was recorded as a write, so the list is emptied before the second keyboard
    // is checked.
    writes.clear();
    Type(limited, "500");
    // 500 is above the limit of 100. The entry is set to the limit and shown for another look
    // instead of being written, so accepting takes a second press.
    EXPECT_FALSE(limited.Accept(1));
    EXPECT_EQ(limited.GetDisplayText(false), "100");
    EXPECT_TRUE(limited.GetReplaceFlag());
    EXPECT_TRUE(writes.empty());
    // Cancelling writes nothing and closes.
    EXPECT_TRUE(limited.Accept(0));
    EXPECT_TRUE(writes.empty());
}

TEST_F(SystemKeyboardTest, LabelledKindKeepsTheDecimalsTyped)
{
    Tag::Value* tag = TagOf<int32_t>(0, 100000);
    Bind(tag, 0, ConversionTwoDecimals);
    SystemKeyboard& keyboard = OpenSystem(65009);
    Type(keyboard, "12.345");
    // Here the point is taken as typed and a third decimal is dropped, where the numeric kind
    // would shift the digits in from the right.
    EXPECT_EQ(keyboard.GetDisplayFormatter()->GetText(true), "12.34");
    EXPECT_TRUE(keyboard.Accept(1));
    // The raw value has no point: 12.34 with two decimals is stored as 1234.
    EXPECT_EQ(tag->AsInt32(), 1234);
}

TEST_F(SystemKeyboardTest, TextKindInsertsAtTheCursorAndBeepsPastTheSize)
{
    Tag::Value* tag = TextTag(10);
    tag->Set(std::string("abcd"));
    Bind(tag, 0, Tag::FormatTable::NoConversion);
    SystemKeyboard& keyboard = OpenSystem(65200);
    // Opening places the cursor behind the existing text.
    EXPECT_EQ(keyboard.GetCursor(), 4u);
    // With the flag left on, the first character could replace the whole text instead of being
    // inserted.
    keyboard.SetReplaceFlag(false);
    keyboard.SetCursor(2);
    keyboard.TypeCharacter(Code("\u00e9"));
    EXPECT_EQ(keyboard.GetDisplayText(true), "ab\u00e9cd");
    // The cursor counts bytes. The accented letter takes two in UTF-8, so it moves from 2 to 4.
    EXPECT_EQ(keyboard.GetCursor(), 4u);
    keyboard.Backspace();
    EXPECT_EQ(keyboard.GetDisplayText(true), "abcd");
    // Backspace removes the whole letter, both bytes, and never leaves half of one behind.
    EXPECT_EQ(keyboard.GetCursor(), 2u);
    keyboard.SetCursor(4);
    // Four characters and six more fill the size of 10 exactly, so the beep has to wait for the
    // next one.
    Type(keyboard, "efghij");
    EXPECT_TRUE(beeps.empty());
    keyboard.TypeCharacter('k');
    EXPECT_EQ(beeps.size(), 1u);
    // The character that did not fit is dropped and the text before it stays as it was.
    EXPECT_EQ(keyboard.GetDisplayText(true), "abcdefghij");
    EXPECT_TRUE(keyboard.Accept(1));
    EXPECT_EQ(tag->ToText(), "abcdefghij");
}

TEST_F(SystemKeyboardTest, PhysicalKeysOfNumericKindsTypeDigitsOnly)
{
    std::vector<std::pair<uint16_t, uint32_t>> run;
    // Takes the place of the real command execution and notes the command id with the character
    // passed to it.
    Screens::Keyboard::SetExecuteFunction(
        [&run](uint16_t id, const SF::Param& first, const SF::Param&) {
            run.emplace_back(id, first.number);
        });
    Bind(TagOf<int32_t>(0, 100), 0, ConversionPlain);
    SystemKeyboard& numeric = OpenSystem(65001);
    for (char32_t key : {U' ', U'a', U'5', U'-'})
        numeric.DoChar(CGUIKeyboardEvent(ET_CHAR, key, 0, 0));
    // The space and the letter start no command at all, and the minus goes to a command of its
    // own, as it changes the sign and is not a character.
    EXPECT_EQ(run, (std::vector<std::pair<uint16_t, uint32_t>>{{1196, '5'}, {1052, '-'}}));
    run.clear();
    SystemKeyboard& text = OpenSystem(65200);
    for (char32_t key : {U' ', U'a', U'-'})
        text.DoChar(CGUIKeyboardEvent(ET_CHAR, key, 0, 0));
    // For text the minus is an ordinary character, while the space has its own command.
    EXPECT_EQ(run,
              (std::vector<std::pair<uint16_t, uint32_t>>{{1056, ' '}, {1196, 'a'}, {1196, '-'}}));
}

TEST_F(SystemKeyboardTest, FieldBindingMasksPerCharacterAndBlanksAtATypeLimit)
{
    Tag::Value* tag = TextTag(20);
    Bind(tag, 0, Tag::FormatTable::NoConversion);
    SystemKeyboard& keyboard = OpenSystem(65200);
    Controls::TextControl* field = Field(keyboard, 1183);
    // Four letters of two bytes each: a mask made per byte would show eight stars.
    Tag::ValueFormatter shown(Tag::Value::CreateString("\u00e4\u00f6\u00fc\u00df", 10), 0);
    Screens::KeyboardFieldBinding masked(*field, keyboard, shown, true, false);
    EXPECT_EQ(TextOf(*field), "****");

    // The tag's range spans the whole type and its value stands at the upper end, which is the
    // case the last argument of the binding asks about.
    Tag::Value* limit =
        TagOf<int64_t>(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    limit->Set(std::numeric_limits<int64_t>::max());
    Bind(limit, 0, ConversionPlain);
    SystemKeyboard& atLimit = OpenSystem(65001);
    Controls::TextControl* other = Field(atLimit, 1183);
    Tag::ValueFormatter plain(Tag::Value::CreateString("12", 10), 0);
    // The text 12 is no limit itself. The field goes blank because of the tag the keyboard is
    // bound to.
    Screens::KeyboardFieldBinding blank(*other, atLimit, plain, false, true);
    EXPECT_EQ(TextOf(*other), "");
    // A second binding on the same field without that argument shows the text again.
    Screens::KeyboardFieldBinding notBlank(*other, atLimit, plain, false, false);
    EXPECT_EQ(TextOf(*other), "12");
}

TEST_F(SystemKeyboardTest, TextBindingKeepsTheCaretInsideTheText)
{
    Tag::Value* tag = TextTag(20);
    tag->Set(std::string("ab\u00e9d"));
    Bind(tag, 0, Tag::FormatTable::NoConversion);
    SystemKeyboard& keyboard = OpenSystem(65200);
    Controls::TextControl* field = Field(keyboard, 1185);
    // Set beyond the end on purpose, before the binding exists.
    keyboard.SetCursor(10);
    Screens::KeyboardTextBinding binding(keyboard, *field, *keyboard.GetDisplayFormatter(), false,
                                         false);
    // The text has four letters but five bytes, so the caret is pulled back to 5.
    EXPECT_EQ(keyboard.GetCursor(), 5u);
    EXPECT_EQ(TextOf(*field), "ab\u00e9d");
}

TEST_F(SystemKeyboardTest, OpenBindsTheEntryAndLimitFields)
{
    Tag::Value* tag = TagOf<int32_t>(-5, 50);
    tag->Set(int32_t{7});
    Bind(tag, 0, ConversionPlain);
    // Created without the helper, because the fields must be registered before the keyboard is
    // opened for the opening to bind them.
    auto* keyboard =
        SystemKeyboard::Create(&top, nullptr, CGUIRect(0, 0, 200, 100), 65001,
                               Screens::ScreenAbs::KindKeyboard, false, nullptr, bound.get())
            .release();
    Controls::TextControl* entry = Field(*keyboard, 1185);
    Controls::TextControl* minimum = Field(*keyboard, 1183);
    Controls::TextControl* maximum = Field(*keyboard, 1184);
    ASSERT_TRUE(keyboard->Open(bound.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(TextOf(*entry), "7");
    EXPECT_EQ(TextOf(*minimum), "-5");
    EXPECT_EQ(TextOf(*maximum), "50");
    Type(*keyboard, "42");
    // The entry field follows the typing, with no acceptance needed.
    EXPECT_EQ(TextOf(*entry), "42");
    // Opened again without a close: the fields follow the new formatters.
    ASSERT_TRUE(keyboard->Open(bound.get(), nullptr, nullptr, nullptr));
    EXPECT_EQ(TextOf(*minimum), "-5");
    keyboard->OnClosePopup();
    // Closing removes the bindings from the fields, although the fields remain registered.
    EXPECT_EQ(keyboard->GetBinding(entry), nullptr);
    // A keyboard emptied by its loader keeps no field.
    keyboard->RemoveAllControls();
    EXPECT_TRUE(keyboard->GetRoleControls(1185).empty());
}

} // namespace

// Edited in place, the owner field shows what is typed, in each kind, also after an opening made
// again while open; the Through keys still write the field's own tag; the close gives the field
// its tag's text back.
TEST_F(SystemKeyboardTest, AnInPlaceKeyboardShowsTheEntryInItsOwner)
{
    struct Case
    {
        uint16_t id;
        bool text;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{65001, false, "56", "56"}, Case{65009, false, "56", "56"},
                          Case{65200, true, "xy", "xy"}}) {
        SCOPED_TRACE(c.id);
        Tag::Value* tag = c.text ? TextTag(10) : TagOf<int32_t>(0, 9999);
        if (c.text)
            tag->Set(std::string("abc"));
        else
            tag->Set(int32_t{1234});
        // Kept before the keyboard opens, to show later that typing alone left the tag untouched.
        const std::string own = tag->ToText();
        Bind(tag, 0, c.text ? Tag::FormatTable::NoConversion : ConversionPlain);
        Controls::ValueButton* field = ValueField();
        ASSERT_EQ(Shown(*field), own);
        // The width of 0 makes the keyboard edit in the owner field passed with it.
        SystemKeyboard& keyboard = OpenSystem(c.id, 0, field);
        ASSERT_TRUE(keyboard.IsInPlace());
        ASSERT_TRUE(keyboard.Open(bound.get(), field, nullptr, nullptr)) << "opened again";
        Type(keyboard, c.typed);
        EXPECT_EQ(Shown(*field), c.shown);
        EXPECT_EQ(tag->ToText(), own) << "nothing written before acceptance";
        if (!c.text) {
            // The digit joins the entry 56, and the resulting 567 is written without an
            // acceptance.
            keyboard.TypeDigitThrough('7');
            EXPECT_EQ(tag->ToText(), "567") << "the Through key writes the field's own tag";
        }
        keyboard.OnClosePopup();
        // The field is bound to its own formatter again and no longer to one of the keyboard's.
        EXPECT_EQ(field->GetBinding(), field->GetOwnFormatter());
        // Compared with the tag as it is now: 567 for the numeric kinds, abc for the text.
        EXPECT_EQ(Shown(*field), tag->ToText());
        // The keyboard goes before the field it was opened for.
        delete &keyboard;
        delete field;
    }
}
