// The kit commands through which special functions act on the GUI in the kit's command phase,
// and the GUI shutdown.
#pragma once

#include <kit/GUICommand.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Alarm {
class ServiceAbs;
}

namespace Tag {
class ValueFormatter;
}

namespace Controls {

class CallbackCommand final : public CGUICommand
{
public:
    // The value is kept for the callers that set it; Do does not read it.
    CallbackCommand(std::function<void()> callback, uint16_t value)
        : m_Callback(std::move(callback)), m_Value(value)
    {}
    void Do() override
    {
        if (m_Callback)
            m_Callback();
    }
    uint16_t GetValue() const { return m_Value; }

private:
    std::function<void()> m_Callback;
    uint16_t m_Value;
};

class SaveHistoryCommand final : public CGUICommand
{
public:
    SaveHistoryCommand(Alarm::ServiceAbs* alarms, bool systemRecords, std::string fileName,
                       uint16_t value, char separator, uint32_t startTime);
    void Do() override;

private:
    Alarm::ServiceAbs* m_Alarms;
    bool m_SystemRecords;
    std::string m_FileName;
    uint16_t m_Value;
    char m_Separator;
    uint32_t m_StartTime;
};

// Holds a screen in the screen cache around the wrapped command: acquire now, the command one
// phase later, the release one phase after that.
class BusyScreenCommand final : public CGUICommand
{
public:
    BusyScreenCommand(uint16_t screen, CGUICommandPtr wrapped)
        : m_Screen(screen), m_Wrapped(std::move(wrapped))
    {}
    void Do() override;

private:
    uint16_t m_Screen;
    CGUICommandPtr m_Wrapped;
};

class ReleaseScreenCommand final : public CGUICommand
{
public:
    explicit ReleaseScreenCommand(uint16_t screen) : m_Screen(screen) {}
    void Do() override;

private:
    uint16_t m_Screen;
};

// Code 0xFFFF does nothing.
class KeyboardLayoutCommand final : public CGUICommand
{
public:
    explicit KeyboardLayoutCommand(uint16_t code) : m_Code(code) {}
    void Do() override;

private:
    uint16_t m_Code;
};

// Opens a keyboard or dialog screen for a binding without a control; id 0xFFFF does nothing.
class KeyboardRequestCommand final : public CGUICommand
{
public:
    KeyboardRequestCommand(Tag::ValueFormatter* binding, uint32_t data, uint16_t screen)
        : m_Binding(binding), m_Data(data), m_Screen(screen)
    {}
    void Do() override;

private:
    Tag::ValueFormatter* m_Binding;
    uint32_t m_Data;
    uint16_t m_Screen;
};

// Changes the display language. With a logged-in user the language is stored and becomes the
// user's; otherwise it holds until the next change. With refresh, a language that changed shows
// the current screen again. The third byte is kept but not read.
class LanguageCommand final : public CGUICommand
{
public:
    LanguageCommand(uint8_t language, bool refresh, uint8_t unused = 0)
        : m_Language(language), m_Refresh(refresh), m_Unused(unused)
    {}
    void Do() override;
    // The user's language store with a logged-in user, else whether the language changed.
    bool GetResult() const { return m_Result; }

private:
    uint8_t m_Language;
    bool m_Refresh;
    uint8_t m_Unused;
    bool m_Result = false;
};

// The special functions' busy dialog: the command runs while the screen is held.
inline constexpr uint16_t BusyScreen = 5;
void PostCallbackDialog(CGUICommandPtr command, uint16_t screen);
void PostKeyboardLayoutCommand(uint16_t code);

// Ends the GUI: the touch locks and the input, the splash with "Shutting down...", the current
// screen's script, then the kit's quit.
void ShutDownGui();

} // namespace Controls
