// Keyboards over tags of the value pool with formats of zero and two decimals; accepted entries
// are written through a recording write function and the refusal tone is recorded.
#pragma once

#include "ScreenFixture.h"

#include <screens/Keyboard.h>
#include <screens/ValueKeyboard.h>

#include <controls/ItemActions.h>
#include <controls/TextElement.h>
#include <controls/ValueButton.h>
#include <platform/gui/Beep.h>
#include <tags/FormatTable.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>

#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

// These indices match the order in which SetUp adds the conversions, so the two must change
// together.
inline constexpr uint16_t ConversionPlain = 0;
inline constexpr uint16_t ConversionTwoDecimals = 1;

inline uint32_t Code(const std::string& character)
{
    return Screens::Keyboard::CodeOf(character);
}

class KeyboardTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The first pass adds format 0 without decimals and conversion 0, the second format 1 with
        // two decimals and conversion 1. Each conversion refers to the format of its own pass.
        for (uint8_t decimals : {0, 2}) {
            auto entry = std::make_unique<Tag::FormatEntry>();
            entry->decimals = decimals;
            table.AddEntry(std::move(entry));
            const auto index = static_cast<uint16_t>(decimals == 0 ? 0 : 1);
            table.AddConversion(
                std::make_unique<Tag::Conversion>(nullptr, std::vector<uint16_t>{index}, 0, index));
        }
        Screens::Keyboard::SetWriteFunction(
            [this](Tag::ValueFormatter& formatter, const std::string& text) {
                // The text is recorded even when the write is made to fail. In that case
                // SetFromText is not reached and the tag keeps its value.
                writes.push_back(text);
                return writeSucceeds && formatter.SetFromText(text);
            });
        // Keeps the function that was installed before, so that TearDown can put it back.
        previousBeep = Platform::SetBeepFunction([this](unsigned hz, unsigned ms) {
            beeps.push_back({hz, ms});
        });
        // Remembered positions are shared by the process; one left by an earlier test would move a
        // keyboard here.
        Screens::PopupPositionStore::KeyboardMap().clear();
    }
    void TearDown() override
    {
        // The installed functions refer to this fixture, so they must be removed before it is
        // destroyed.
        Screens::Keyboard::SetWriteFunction(nullptr);
        Screens::Keyboard::SetExecuteFunction(nullptr);
        Platform::SetBeepFunction(previousBeep);
        Screens::PopupPositionStore::KeyboardMap().clear();
        ScreenTest::TearDown();
    }

    // Tag index 0 as a value of T with the limits given.
    template <class T> Tag::Value* TagOf(T minimum, T maximum)
    {
        auto value = Tag::Value::Create<T>(T{});
        // The cast is right because the value was just created for the same T.
        auto* numeric = static_cast<Tag::NumericValue<T>*>(value.Get());
        numeric->SetMinimum(minimum);
        numeric->SetMaximum(maximum);
        Tag::ValueManager::Instance()->SetValue(FirstTag, std::move(value));
        // Looked up again, because the local handle was moved into the manager.
        return TagAt(0);
    }
    Tag::Value* TextTag(uint16_t size)
    {
        Tag::ValueManager::Instance()->SetValue(FirstTag, Tag::Value::CreateString(size, 0));
        return TagAt(0);
    }
    Tag::ValueFormatter& Bind(Tag::Value* value, uint8_t kind, uint16_t conversion)
    {
        // Destroys the formatter of the previous call, and references to that one end with it. The
        // formatter also keeps a pointer to the table.
        bound = std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr(value, true), kind,
                                                      &table, conversion, 0);
        return *bound;
    }
    // The keyboard for the bound tag, opened and loaded as the root does it.
    Screens::ValueKeyboard& Open(uint16_t id, float width = 200,
                                 Controls::ControlBase* owner = nullptr,
                                 std::unique_ptr<Screens::PopupPositionStore> store = nullptr)
    {
        std::unique_ptr<Screens::Keyboard> made = Screens::Keyboard::CreateForFormatter(
            &top, nullptr, CGUIRect(0, 0, width, 100), id, Screens::ScreenAbs::KindKeyboard, false,
            owner, bound.get());
        // The keyboard leaves its unique_ptr here and lives on below the top object, so the
        // returned reference outlasts this call.
        auto* keyboard = dynamic_cast<Screens::ValueKeyboard*>(made.release());
        // The store must be in place before Open and Reload, or a remembered position would not be
        // there when they run.
        if (store)
            keyboard->SetPositionStore(std::move(store));
        EXPECT_TRUE(keyboard->Open(bound.get(), owner, nullptr, nullptr));
        EXPECT_TRUE(keyboard->Reload());
        return *keyboard;
    }
    // A value field over tag index 0 that shows its binding's text, as a screen's field does.
    Controls::ValueButton* ValueField()
    {
        auto* field = new Controls::ValueButton(
            &top, nullptr, Controls::ItemHead::FromRect(0, 0, 50, 20, 0, 0), BindingOf(0), 65001);
        // Adds the element for state 0, which is selected next and which Shown reads.
        field->AddStateElement(
            std::make_unique<Controls::TextElement>(field, nullptr, Controls::TextFormatRecord{}));
        field->SelectState(0);
        field->SetValueChangeAction(std::make_unique<Controls::ValueTextAction>(field));
        return field;
    }
    static std::string Shown(const Controls::Button& field)
    {
        auto* text = dynamic_cast<Controls::TextElement*>(field.GetStateElement(0));
        // A missing text element gives a text of its own, so it cannot be mistaken for a field
        // that shows nothing.
        return text != nullptr ? text->GetText() : "<none>";
    }
    static void Type(Screens::Keyboard& keyboard, const std::string& keys)
    {
        // Sends single bytes, and the cast keeps those above 0x7F from turning negative. A
        // character of several bytes has to go through Code instead.
        for (char c : keys)
            keyboard.TypeCharacter(static_cast<unsigned char>(c));
    }

    // Declared before the formatter that points to it, so it is destroyed after it.
    Tag::FormatTable table;
    std::unique_ptr<Tag::ValueFormatter> bound;
    std::vector<std::string> writes;
    // Set to false to make the recording write function refuse.
    bool writeSucceeds = true;
    std::vector<std::pair<unsigned, unsigned>> beeps;
    Platform::BeepFunction previousBeep;
};

} // namespace Halyard::Test
