// A root visualization with one keyboard that can be opened and closed, for the keyboard and
// dialog functions; every operation is recorded as a line of text.
#pragma once

#include <controls/KeyboardHost.h>

#include <controls/FileSelection.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halyard::Test {

// Turns keyboard, scroll and dialog operations into text lines, so that a test can compare a whole
// sequence at once, and answers queries from public fields the test sets. The host hands out the
// open keyboard and the front screen's inputs, and the keyboard hands out its scroll list. These
// are plain pointers to objects the test owns, with null for none. Each object keeps its own
// record, so the order of calls between two objects can't be read from them.
class RecordingScrollNavigation final : public SF::ScrollNavigationAbs
{
public:
    void Previous() override { calls.push_back("previous"); }
    void Next() override { calls.push_back("next"); }
    void PageUp() override { calls.push_back("page up"); }
    void PageDown() override { calls.push_back("page down"); }
    void Invalidate() override { calls.push_back("invalidate"); }
    void UpdateLabels() override { calls.push_back("labels"); }

    std::vector<std::string> calls;
};

// Operations are recorded but don't act on the fields: after SetText or Clear, GetSelectedText
// still gives what the test put there. SetCursor is the exception.
class RecordingKeyboard final : public SF::KeyboardAbs
{
public:
    std::uint16_t screen = 65200;
    std::int16_t dialogKind = 0;
    bool userDialog = false;
    bool selectedInput = true;
    Controls::Button* control = nullptr;
    Tag::ValueFormatter* formatter = nullptr;
    // Null stands for a keyboard without a scroll list.
    RecordingScrollNavigation* list = nullptr;
    bool displayField = true;
    std::uint16_t cursor = 0;
    std::string selectedText;
    std::vector<std::string> calls;

    std::uint16_t GetScreenId() const override { return screen; }
    std::int16_t GetDialogKind() const override { return dialogKind; }
    bool IsUserDialog() const override { return userDialog; }
    bool HasSelectedInput() const override { return selectedInput; }
    Controls::Button* GetInputControl() const override { return control; }
    Tag::ValueFormatter* GetFormatter() const override { return formatter; }
    SF::ScrollNavigationAbs* GetScrollNavigation() override { return list; }
    std::string GetSelectedText() const override { return selectedText; }

    // Step(true, false, true) gives "sync up 10" and Step(false, true, false) gives "down 1".
    void Step(bool up, bool byOne, bool synchronous) override
    {
        calls.push_back(std::string(synchronous ? "sync " : "") + (up ? "up " : "down ") +
                        (byOne ? "1" : "10"));
    }
    void Clear() override { calls.push_back("clear"); }
    void Backspace() override { calls.push_back("backspace"); }
    void ChangeSign() override { calls.push_back("sign"); }
    void InsertSpace() override { calls.push_back("space"); }
    void Enter(std::uint32_t number) override
    {
        calls.push_back("enter " + std::to_string(number));
    }
    void SetText(const std::string& text) override { calls.push_back("text " + text); }
    void PrepareNewValue(bool on) override { calls.push_back(on ? "new value" : "no new value"); }
    // std::to_string writes a float with six decimals, so 1.5 is recorded as "value 1.500000";
    // expected lines in tests need the same form.
    void SetValue(float value) override { calls.push_back("value " + std::to_string(value)); }
    void SyncBackspace() override { calls.push_back("sync backspace"); }
    void SyncSign() override { calls.push_back("sync sign"); }
    // The key is written as a number, not as a character: 'A' gives "sync key 65".
    void SyncCharacter(std::uint8_t key) override
    {
        calls.push_back("sync key " + std::to_string(key));
    }
    // Gives the same line as SyncCharacter(128), so the record doesn't tell the two calls apart.
    void SyncKey128() override { calls.push_back("sync key 128"); }
    void Move() override { calls.push_back("move"); }
    bool HasDisplayField() const override { return displayField; }
    std::uint16_t GetCursor() const override { return cursor; }
    // Stores the position as well as recording it, because code that reads the cursor back through
    // GetCursor must see the move.
    void SetCursor(std::uint16_t position) override
    {
        cursor = position;
        calls.push_back("cursor " + std::to_string(position));
    }
    void UpdateCursor(int mode) override
    {
        calls.push_back("update cursor " + std::to_string(mode));
    }
    void RedrawDisplay() override { calls.push_back("redraw"); }
};

// The screen's input fields by tag id.
class FakeScreenInputs final : public SF::ScreenInputsAbs
{
public:
    Controls::Button* FindTextInput(std::uint32_t tagId) override { return Find(texts, tagId); }
    Controls::Button* FindNumericInput(std::uint32_t tagId) override
    {
        return Find(numbers, tagId);
    }

    // Two separate maps, so a tag id entered for a text field is not found as a numeric one.
    std::map<std::uint32_t, Controls::Button*> texts;
    std::map<std::uint32_t, Controls::Button*> numbers;

private:
    static Controls::Button* Find(const std::map<std::uint32_t, Controls::Button*>& fields,
                                  std::uint32_t tagId)
    {
        // Uses find rather than the index operator: an unknown id gives null and adds no entry.
        const auto found = fields.find(tagId);
        return found != fields.end() ? found->second : nullptr;
    }
};

// Openings, closings and layouts go to typed lists so a test can check their arguments; the other
// recorded operations only leave a line in calls. The order between a closing and, say, a "close
// help" line is therefore not kept.
class FakeKeyboardHost final : public SF::KeyboardHostAbs
{
public:
    struct Opened
    {
        std::uint16_t screen = 0;
        Controls::ControlBase* control = nullptr;
        Tag::ValueFormatter* formatter = nullptr;
    };
    struct Closed
    {
        bool accept = false;
        std::uint16_t function = 0;
        std::uint16_t script = 0;
    };

    // The open keyboard; null when none is open. Closing it sets it to null.
    RecordingKeyboard* open = nullptr;
    FakeScreenInputs* front = nullptr;
    std::vector<Opened> opened;
    std::vector<Closed> closed;
    std::vector<std::uint16_t> layouts;
    std::vector<std::string> calls;

    SF::KeyboardAbs* GetOpenKeyboard() override { return open; }
    SF::ScreenInputsAbs* GetFrontScreen() override { return front; }
    void CloseHelpScreen() override { calls.push_back("close help"); }
    void CloseTopDialog() override { calls.push_back("close dialog"); }
    void CloseAllDialogs() override { calls.push_back("close all dialogs"); }

    // Reports success but leaves open unchanged, so a test that needs an open keyboard afterwards
    // sets the pointer itself. The last argument is not recorded.
    bool OpenKeyboard(std::uint16_t screen, Controls::ControlBase* control,
                      Tag::ValueFormatter* formatter, std::uint32_t) override
    {
        opened.push_back({screen, control, formatter});
        return true;
    }
    // Recorded even when no keyboard is open. Only the pointer is dropped: the keyboard object
    // belongs to the test, and its calls can still be read after closing.
    void CloseKeyboard(bool accept, std::uint16_t function, std::uint16_t script) override
    {
        closed.push_back({accept, function, script});
        open = nullptr;
    }
    std::uint16_t GetOpenKeyboardId() const override
    {
        // 0xFFFF is the answer for no open keyboard, so a test keyboard should not use it as its
        // screen number.
        return open != nullptr ? open->screen : 0xFFFF;
    }
    void ApplyKeyboardLayout(std::uint16_t screen) override { layouts.push_back(screen); }

    // The rest of the controls' operations only count.
    void ShowDialogScreen(std::uint16_t, std::uint8_t, bool, bool, Controls::Button*) override
    {
        calls.push_back("show dialog");
    }
    void CloseDialogScreen(bool) override { calls.push_back("close dialog screen"); }
    void OpenPopupScreen(Controls::Button*, std::uint16_t, const std::array<std::uint8_t, 5>&,
                         const std::array<std::uint16_t, 3>&) override
    {
        calls.push_back("popup");
    }
    void OpenHelp(std::uint16_t, std::uint32_t, Controls::ControlBase*) override
    {
        calls.push_back("help");
    }
    void OpenAlarmHelp(std::uint16_t, const Alarm::Alarm&) override
    {
        calls.push_back("alarm help");
    }
    // The file selection is taken over by value and not kept, so it is destroyed once the call is
    // over; a test can't inspect it later.
    void ShowSelectionDialog(Tag::ValueFormatter*, std::unique_ptr<Controls::FileSelection>,
                             std::uint8_t, std::uint8_t, std::uint16_t) override
    {
        calls.push_back("selection");
    }
    // Acquiring and releasing leave no trace, so a test can't check here that they balance.
    void AcquireScreen(std::uint16_t) override {}
    void ReleaseScreen(std::uint16_t) override {}
    // Follows front: setting that one pointer gives the host both a current screen and its input
    // fields.
    bool HasCurrentScreen() const override { return front != nullptr; }
    std::uint16_t GetCurrentScreenScript() const override { return 0xFFFF; }
    void SkipNextFrameRate() override {}
};

} // namespace Halyard::Test
