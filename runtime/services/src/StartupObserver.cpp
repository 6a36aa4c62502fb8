/*
 * Presents messages during start-up: one that lets the program continue goes to the error window
 * when one is registered, otherwise to a message box, and any other goes to a fatal message box.
 * The window, the splash hooks and the message numbers live in one static state shared by every
 * ObserverOS, not in the observer itself. When an observer is destroyed, the numbers gathered so
 * far are handed to the message view's history.
 */
#include "services/StartupObserver.h"

#include "services/MessageBox.h"
#include "services/SystemMessageView.h"
#include "services/VersionText.h"

#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

SystemMessagesErrorWindow::SystemMessagesErrorWindow(std::unique_ptr<BootErrorSurfaceAbs> surface,
                                                     std::chrono::milliseconds readingPause)
    : m_Surface(std::move(surface)), m_ReadingPause(readingPause)
{}

SystemMessagesErrorWindow::~SystemMessagesErrorWindow()
{
    // The operator must get the chance to read what went wrong before the window goes.
    if (m_Shown)
        std::this_thread::sleep_for(m_ReadingPause);
}

std::string SystemMessagesErrorWindow::TitleLine()
{
    return std::string("Halyard v") + Tiller::Utility::RuntimeVersion + " - Bootup Error Log";
}

void SystemMessagesErrorWindow::Show()
{
    // Marked before drawing, so repeated calls neither clear the lines already listed nor draw the
    // title again.
    if (m_Shown)
        return;
    m_Shown = true;
    if (!m_Surface)
        return;
    m_Surface->Show();
    m_Surface->Clear();
    AppendLine(TitleLine());
}

void SystemMessagesErrorWindow::AppendLine(const std::string& text)
{
    if (!m_Surface || !m_Listed.insert(text).second)
        return;
    m_NextLine += m_Surface->DrawLine(m_NextLine, text);
    m_Surface->Present();
}

namespace {

class ConsoleBootErrorSurface final : public BootErrorSurfaceAbs
{
public:
    void Show() override {}
    void Clear() override {}
    int DrawLine(int, const std::string& text) override
    {
        std::cout << text << std::endl;
        return 1;
    }
    void Present() override {}
};

} // namespace

std::unique_ptr<BootErrorSurfaceAbs> CreateConsoleBootErrorSurface()
{
    return std::make_unique<ConsoleBootErrorSurface>();
}

namespace SystemMessage {
namespace {

// Guarded by the hub's observer lock in use; the own lock covers SetErrorWindow and Reset from
// the start-up thread.
struct StartupState
{
    // Recursive, so a splash hook or message box that leads to another Show on the same thread
    // does not deadlock.
    std::recursive_mutex lock;
    std::shared_ptr<SystemMessagesErrorWindow> window;
    bool registered = false;
    std::vector<int> numbers;
    ObserverOS::SplashHooks splash;
};

StartupState& State()
{
    static StartupState state;
    return state;
}

void Call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

ObserverOS::~ObserverOS()
{
    std::vector<int> numbers;
    {
        // Declared before the guard, so it is destroyed after the unlock: the window's reading
        // pause does not hold the lock.
        std::shared_ptr<SystemMessagesErrorWindow> window;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        window = std::move(State().window);
        numbers.swap(State().numbers);
    }
    for (int number : numbers)
        SystemMessageView::Instance().RecordHistoryEvent(number);
}

void ObserverOS::Show(int number, const std::string& text, bool, Action action)
{
    StartupState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    if (action == Action::Continue) {
        // A null window can be registered too, so both are tested before the window is used.
        if (state.registered && state.window) {
            Call(state.splash.close);
            state.window->Show();
            state.window->AppendLine(text);
        } else {
            ShowMessageBox("Error", text, 17);
            Call(state.splash.repaint);
        }
    } else {
        Call(state.splash.close);
        ShowMessageBox("Fatal Error", text, 33);
    }
    state.numbers.push_back(number);
}

void ObserverOS::SetErrorWindow(std::shared_ptr<SystemMessagesErrorWindow> window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().window = std::move(window);
    State().registered = true;
}

void ObserverOS::SetSplashHooks(SplashHooks hooks)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().splash = std::move(hooks);
}

// Drops the gathered numbers without passing them to the history, unlike the destructor.
void ObserverOS::Reset()
{
    std::shared_ptr<SystemMessagesErrorWindow> window;
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    window = std::move(State().window);
    State().registered = false;
    State().numbers.clear();
    State().splash = {};
}

} // namespace SystemMessage
