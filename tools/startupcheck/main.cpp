// Shows the splash with a status line, then a runtime window and a boot error in the boot error
// log, announcing each stage on the standard output and holding it for a while so that it can be
// photographed.
//   startupcheck [hold ms]
#include <runner/StartupWindows.h>
#include <runner/WndWindow.h>

#include <app/Splash.h>
#include <platform/GLSurface.h>
#include <services/MessageBox.h>
#include <services/StartupObserver.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

void Hold(const char* stage, int ms)
{
    std::cout << "stage " << stage << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Clears the runtime window to a dark blue so that it shows in the photograph.
void ClearWindow(Platform::Gui::RuntimeWindowAbs& window)
{
    Platform::GLSurfaceAbs* surface = window.Surface();
    if (!surface || !surface->MakeCurrent())
        return;
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(surface->GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(surface->GetProcAddress("glClear"));
    if (!clearColor || !clear)
        return;
    clearColor(0.125f, 0.157f, 0.25f, 1.0f);
    clear(0x00004000); // the colour buffer
    surface->SwapBuffers();
}

} // namespace

int main(int argc, char** argv)
{
    const int hold = argc > 1 ? std::atoi(argv[1]) : 2500;
    StartupWindows::Install();
    SystemMessage::ObserverOS::SetSplashHooks({[] { Splash::Close(); }, [] { Splash::Repaint(); }});
    SystemMessage::AddObserver(std::make_shared<SystemMessage::ObserverOS>());

    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    Splash::SetStatus("Reading project file...");
    Hold("splash", hold);

    Splash::SetStatus("Create runtime window...");
    Platform::MessageQueue queue;
    Wnd::WindowContext context;
    context.queue = &queue;
    std::string error;
    auto window = Wnd::CreateMainWindow(800, 480, "Corvin Runtime", std::move(context), error);
    if (!window) {
        std::cerr << "no runtime window: " << error << std::endl;
        return 1;
    }
    window->Show();
    ClearWindow(window->GetPlatformWindow());

    SystemMessage::ObserverOS::SetErrorWindow(std::make_shared<SystemMessagesErrorWindow>(
        StartupWindows::CreateBootErrorSurface(), std::chrono::milliseconds(0)));
    SystemMessage::PostError("Cannot read the project's texts: startupcheck.xml");
    SystemMessage::PostError("A second start-up error, long enough to wrap at the right edge of "
                             "the boot error log, where its words go on in a second line");
    Hold("booterror", hold);

    SystemMessage::RemoveObservers();
    Splash::Destroy();
    std::cout << "stage done" << std::endl;
    return 0;
}
