// Screen change requests: any thread may build and execute one; the change itself is a kit command
// that runs on the GUI thread, files the screen being left on the previous-screen stack and calls
// the root visualization.
#pragma once

#include <kit/GUICommand.h>

#include <cstdint>
#include <functional>

class PreviousScreenStack;
class ScreenChangerAbs;

class ScreenChangeCommand final : public CGUICommand
{
public:
    // changer null: the runner GUI's root visualization when the command runs.
    ScreenChangeCommand(int32_t screenId, uint8_t transition, std::function<void()> completion,
                        bool noTimeoutRestart, ScreenChangerAbs* changer = nullptr);
    void Do() override;

private:
    int32_t m_ScreenId;
    uint8_t m_Transition;
    std::function<void()> m_Completion;
    bool m_NoTimeoutRestart;
    ScreenChangerAbs* m_Changer;
};

class PreviousScreenCommand final : public CGUICommand
{
public:
    PreviousScreenCommand(PreviousScreenStack& stack, uint8_t transition, ScreenChangerAbs& root);
    void Do() override;

private:
    PreviousScreenStack& m_Stack;
    uint8_t m_Transition;
    ScreenChangerAbs& m_Root;
};

class ScreenChangeRequestAbs
{
public:
    virtual ~ScreenChangeRequestAbs() = default;
    // False when the kit's command handler did not take the command (closed after a quit).
    virtual bool Execute() = 0;
};

// A change that restarts the screen time-outs.
class ScreenChangeRequest final : public ScreenChangeRequestAbs
{
public:
    ScreenChangeRequest(int32_t screenId, uint8_t transition, ScreenChangerAbs* changer = nullptr)
        : m_ScreenId(screenId), m_Transition(transition), m_Changer(changer)
    {}
    bool Execute() override;

private:
    int32_t m_ScreenId;
    uint8_t m_Transition;
    ScreenChangerAbs* m_Changer;
};

// A change without transition that calls its completion when done (also after a failure) and
// leaves the time-outs running.
class CallbackScreenChangeRequest final : public ScreenChangeRequestAbs
{
public:
    CallbackScreenChangeRequest(int32_t screenId, std::function<void()> completion,
                                ScreenChangerAbs* changer = nullptr)
        : m_ScreenId(screenId), m_Completion(std::move(completion)), m_Changer(changer)
    {}
    bool Execute() override;

private:
    int32_t m_ScreenId;
    std::function<void()> m_Completion;
    ScreenChangerAbs* m_Changer;
};

// Going back one screen; 255 when there is nothing to go back to, else 1 when the command was
// queued and 0 when the handler refused it.
class PreviousScreenRequest
{
public:
    static constexpr int EmptyStack = 255;
    static int Execute(uint8_t transition, ScreenChangerAbs* changer = nullptr);
};
