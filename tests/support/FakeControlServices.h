// Recording fakes of what the controls reach beyond their screen (the root visualization, the
// special functions, the scripts, the users, the message view, the shutdown), installed as the
// controls' services for the lifetime of the fixture. Every call lands in one ordered log.
#pragma once

#include <controls/ControlBase.h>
#include <controls/ControlServices.h>
#include <controls/FileSelection.h>

#include <sf/Param.h>

#include <tags/ValueFormatter.h>

#include <alarms/Alarm.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// Replaces the controls' service table with recording fakes and puts the former table back on
// destruction. The nested fakes share one log by reference, so a test can check the order of calls
// across services, such as a script run followed by a dialog. Most calls add a line of text with
// the arguments as numbers; state such as the open keyboard, the login or the message entries sits
// in public fields. Two slots, the frame rate value and the sync write, are plain pointers from
// the test and take effect through Install.
class FakeControlServices
{
public:
    using Log = std::vector<std::string>;

    class Visualization final : public Controls::VisualizationAbs
    {
    public:
        explicit Visualization(Log& log) : m_Log(log) {}
        bool OpenKeyboard(uint16_t id, Controls::ControlBase* control, Tag::ValueFormatter* binding,
                          uint32_t data) override
        {
            m_Log.push_back("keyboard " + std::to_string(id));
            // Tests list ids in unknownKeyboards to make opening fail. On failure the control
            // loses its edit mark, but the fields describing an already open keyboard stay as they
            // were.
            if (id == Controls::NoKeyboard || unknownKeyboards.count(id) != 0) {
                if (control != nullptr)
                    control->ClearEditTarget();
                return false;
            }
            if (control != nullptr)
                control->SetEditTarget();
            openKeyboard = id;
            // May be null: the keyboard then counts as open without a target. The pointer is not
            // owned, so the control must live until the keyboard is closed or replaced.
            editTarget = control;
            keyboardBinding = binding;
            keyboardData = data;
            return true;
        }
        void CloseKeyboard(bool accept, uint16_t functionId, uint16_t script) override
        {
            // Logged even if no keyboard is open. Accepting with function 5 and script 0 gives
            // "close keyboard 1 5 0".
            m_Log.push_back("close keyboard " + std::to_string(accept) + " " +
                            std::to_string(functionId) + " " + std::to_string(script));
            if (editTarget != nullptr)
                editTarget->ClearEditTarget();
            // Cleared so that a second close does not touch the control again. The binding and
            // data are left alone, so a test can still read them after closing.
            editTarget = nullptr;
            openKeyboard = Controls::NoKeyboard;
        }
        uint16_t GetOpenKeyboardId() const override { return openKeyboard; }
        void ShowDialogScreen(uint16_t screen, uint8_t position, bool firstTransitions,
                              bool closeOnOutsideTouch, Controls::Button* requester) override
        {
            // Flags appear as 0 or 1 and a requester only as a suffix: screen 12, position 1,
            // first transitions on, outside touch off, with a button, gives "dialog 12 1 1 0
            // button".
            m_Log.push_back("dialog " + std::to_string(screen) + " " + std::to_string(position) +
                            " " + std::to_string(firstTransitions) + " " +
                            std::to_string(closeOnOutsideTouch) +
                            (requester != nullptr ? " button" : ""));
        }
        void CloseDialogScreen(bool animated) override
        {
            m_Log.push_back("close dialog " + std::to_string(animated));
        }
        void OpenPopupScreen(Controls::Button*, uint16_t screen,
                             const std::array<uint8_t, 5>& bytes,
                             const std::array<uint16_t, 3>& values) override
        {
            std::string text = "popup " + std::to_string(screen);
            // to_string prints each byte as a number, not as a character. The entry holds the
            // screen, then the five bytes, then the three values.
            for (uint8_t b : bytes)
                text += " " + std::to_string(b);
            for (uint16_t v : values)
                text += " " + std::to_string(v);
            m_Log.push_back(text);
        }
        void OpenHelp(uint16_t help, uint32_t value, Controls::ControlBase*) override
        {
            m_Log.push_back("help " + std::to_string(help) + " " + std::to_string(value));
        }
        void OpenAlarmHelp(uint16_t help, const Alarm::Alarm& alarm) override
        {
            // Only the alarm's id is kept, so the alarm need not outlive the call.
            m_Log.push_back("alarm help " + std::to_string(help) + " " +
                            std::to_string(alarm.GetId()));
        }
        void ShowSelectionDialog(Tag::ValueFormatter*,
                                 std::unique_ptr<Controls::FileSelection> list, uint8_t kind,
                                 uint8_t flag, uint16_t screen) override
        {
            // The screen comes first here, unlike in the parameter order, and a null list counts
            // as 0 rows. The fake owns the list only for this call and destroys it on return, so a
            // caller must not keep a raw pointer to it.
            m_Log.push_back("selection " + std::to_string(screen) + " " + std::to_string(kind) +
                            " " + std::to_string(flag) + " " +
                            std::to_string(list ? list->GetRowCount() : 0));
        }
        void ApplyKeyboardLayout(uint16_t code) override
        {
            m_Log.push_back("layout " + std::to_string(code));
        }
        void AcquireScreen(uint16_t screen) override
        {
            m_Log.push_back("acquire " + std::to_string(screen));
        }
        void ReleaseScreen(uint16_t screen) override
        {
            m_Log.push_back("release " + std::to_string(screen));
        }
        // Derived from the script number, so to simulate an open screen a test has to give
        // currentScript a value other than NoScript.
        bool HasCurrentScreen() const override { return currentScript != Controls::NoScript; }
        uint16_t GetCurrentScreenScript() const override { return currentScript; }
        // Counted instead of logged, so these calls do not show up between the entries of the
        // ordered log.
        void SkipNextFrameRate() override { ++frameSkips; }
        void ShowCurrentScreenAgain() override { m_Log.push_back("screen again"); }

        std::set<uint16_t> unknownKeyboards;
        uint16_t openKeyboard = Controls::NoKeyboard;
        Controls::ControlBase* editTarget = nullptr;
        Tag::ValueFormatter* keyboardBinding = nullptr;
        uint32_t keyboardData = 0;
        uint16_t currentScript = Controls::NoScript;
        int frameSkips = 0;

    private:
        Log& m_Log;
    };

    class SpecialFunctions final : public Controls::SpecialFunctionsAbs
    {
    public:
        explicit SpecialFunctions(Log& log) : m_Log(log) {}
        bool Execute(uint16_t id, const SF::Param& first, const SF::Param& second, uint8_t caller,
                     uint16_t value) override
        {
            // The second parameter's text is left out, so a test cannot check it here. An empty
            // first text leaves two spaces in a row, which an expected string must contain.
            m_Log.push_back("sf " + std::to_string(id) + " " + std::to_string(first.number) + " " +
                            first.text + " " + std::to_string(second.number) + " " +
                            std::to_string(caller) + " " + std::to_string(value));
            return true;
        }

    private:
        Log& m_Log;
    };

    class Scripts final : public Controls::ScriptsAbs
    {
    public:
        explicit Scripts(Log& log) : m_Log(log) {}
        // Only this query looks at known; Execute logs and succeeds for any number, so a skipped
        // script shows as a missing log entry.
        bool HasScript(uint16_t number) const override { return known.count(number) != 0; }
        bool Execute(uint16_t number, uint8_t flag, uint8_t table) override
        {
            m_Log.push_back("script " + std::to_string(number) + " " + std::to_string(flag) + " " +
                            std::to_string(table));
            return true;
        }
        std::set<uint16_t> known;

    private:
        Log& m_Log;
    };

    // A user list: logged in or not, the current user's rights, one text value per field.
    class Users final : public Controls::UsersAbs
    {
    public:
        explicit Users(Log& log) : m_Log(log) {}
        bool IsLoggedIn() const override { return loggedIn; }
        bool CurrentUserHasRight(uint32_t right) const override
        {
            // One common bit is enough: with rights 6, asking for 2 or 3 succeeds and asking for 1
            // fails. Asking for 0 fails even when logged in, and so does any right when logged
            // out.
            return loggedIn && (rights & right) != 0;
        }
        Tag::ValueFormatter* GetField(Field field) override
        {
            // A field's value is created on first use and then reused, so text written through one
            // pointer is seen by the next caller. The map owns it, and the pointer stays valid as
            // long as this fake lives.
            auto& slot = m_Fields[field];
            if (!slot)
                slot = std::make_unique<Tag::ValueFormatter>(Tag::Value::CreateString("", 32), 0);
            lastField = field;
            return slot.get();
        }
        void ClearNameText() override { m_Log.push_back("clear name"); }
        uint16_t GetConfiguredKeyboard() const override { return configuredKeyboard; }
        void StoreParameter(uint16_t parameter) override
        {
            m_Log.push_back("parameter " + std::to_string(parameter));
        }
        bool Logout(bool keepScreen, bool kind) override
        {
            m_Log.push_back("logout " + std::to_string(keepScreen) + " " + std::to_string(kind));
            // Read before the flag is cleared, because the result tells whether nobody was logged
            // in beforehand: the first logout after a login returns false, a second one true.
            const bool wasOut = !loggedIn;
            loggedIn = false;
            return wasOut;
        }

        // A list of `rows` names that records how it was asked for.
        class NameList final : public Controls::FileSelection
        {
        public:
            explicit NameList(size_t rows) : FileSelection(nullptr, 1, 0), m_Rows(rows) {}
            size_t GetRowCount() const override { return m_Rows; }
            // The text is the row number itself, without a range check.
            std::string GetRowText(size_t row) const override { return std::to_string(row); }

        private:
            size_t m_Rows;
        };
        std::unique_ptr<Controls::FileSelection> MakeUserList(uint32_t filter,
                                                              bool preselectCurrent) override
        {
            m_Log.push_back("users " + std::to_string(filter) + " " +
                            std::to_string(preselectCurrent));
            // Four rows here against two for groups, so the row count at the end of a "selection"
            // entry shows which list was passed on.
            return std::make_unique<NameList>(4);
        }
        std::unique_ptr<Controls::FileSelection> MakeGroupList(uint32_t filter, bool lock) override
        {
            m_Log.push_back("groups " + std::to_string(filter) + " " + std::to_string(lock));
            return std::make_unique<NameList>(2);
        }
        bool SetCurrentUserLanguage(uint8_t language) override
        {
            m_Log.push_back("user language " + std::to_string(language));
            // Only the result is scripted; the language is logged but not stored.
            return userLanguageResult;
        }

        bool loggedIn = false;
        uint32_t rights = 0;
        uint16_t configuredKeyboard = 65300;
        bool userLanguageResult = true;
        Field lastField = Field::NewLoginName;

    private:
        Log& m_Log;
        std::map<Field, std::unique_ptr<Tag::ValueFormatter>> m_Fields;
    };

    // The system-message view's entry list, newest first.
    class MessageView final : public Controls::MessageViewAbs
    {
    public:
        explicit MessageView(Log& log) : m_Log(log) {}
        bool GetEntry(std::size_t index, std::string& text, bool& informational) const override
        {
            // Past the end, both output arguments keep their old values, so the caller has to
            // check the result first.
            if (index >= entries.size())
                return false;
            text = entries[index].first;
            informational = entries[index].second;
            return true;
        }
        void RemoveEntry(std::size_t index) override
        {
            // An index past the end is ignored. Removing an entry moves the later ones down by
            // one, so several removals by index should go from the highest to the lowest. Removals
            // are not logged.
            if (index < entries.size())
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
        }
        void ForgetMessageBox() override { m_Log.push_back("forget message box"); }
        std::vector<std::pair<std::string, bool>> entries;

    private:
        Log& m_Log;
    };

    // These steps matter mainly for their order, which the shared log shows together with calls to
    // the other services.
    class Shutdown final : public Controls::ShutdownServicesAbs
    {
    public:
        explicit Shutdown(Log& log) : m_Log(log) {}
        void ReleaseTouchLocks() override { m_Log.push_back("touch locks"); }
        void StopServices() override { m_Log.push_back("stop services"); }
        void ShowSplash(const char* status) override
        {
            // The status is appended as text, so it must not be null.
            m_Log.push_back(std::string("splash ") + status);
        }

    private:
        Log& m_Log;
    };

    // The former table is saved in the initialiser, before Install overwrites it.
    FakeControlServices() : m_Previous(Controls::GetServices()) { Install(); }
    // Puts back what was active at construction, so nested fixtures must be destroyed in reverse
    // order; otherwise a table pointing to a destroyed fixture could become active again.
    ~FakeControlServices() { Controls::SetServices(m_Previous); }
    // A copy would be wrong on two counts: the installed table points to this object's members,
    // and a copied service would keep its reference to this object's log.
    FakeControlServices(const FakeControlServices&) = delete;
    FakeControlServices& operator=(const FakeControlServices&) = delete;

    // Installs the fakes again after a test changed a slot.
    void Install()
    {
        // Starts from a fresh table rather than the current one, so a slot not set below gets its
        // default and not the value saved from before.
        Controls::Services services;
        services.visualization = &visualization;
        services.specialFunctions = &functions;
        services.scripts = &scripts;
        services.users = &users;
        services.shutdown = &shutdown;
        services.messageView = &messageView;
        // This pointer and the next are copied at this moment. The constructor installs them as
        // null, so a test that sets either field must call Install again for the controls to see
        // it.
        services.frameRateValue = frameRateValue;
        services.syncWrite = syncWrite;
        Controls::SetServices(services);
    }

    // Declared ahead of the services because they bind a reference to it. It is therefore built
    // before them and destroyed after them.
    Log log;
    Visualization visualization{log};
    SpecialFunctions functions{log};
    Scripts scripts{log};
    Users users{log};
    MessageView messageView{log};
    Shutdown shutdown{log};
    // Not owned, like syncWrite; what they point to must live as long as it is installed.
    const Tag::Value* frameRateValue = nullptr;
    Tag::AssignAndSyncWriteAbs* syncWrite = nullptr;

private:
    // A full copy of the table, not a pointer to it, so later SetServices calls do not change what
    // gets restored.
    Controls::Services m_Previous;
};

} // namespace Halyard::Test
