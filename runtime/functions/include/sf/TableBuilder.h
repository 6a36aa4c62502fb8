// Fills a registry with the special functions of a run mode: one registrar per group of ids,
// each making its function objects from the services gathered once here.
#pragma once

#include <sf/SpecialFunctions.h>

#include <services/MessageLoopTimers.h>

#include <functional>
#include <memory>

class Runtime;

namespace Tag {
class FormatTable;
}

namespace Controls {
class ScriptsAbs;
}

namespace SF {

class FrontScreenAbs;
class RpcClient;
class KeyboardHostAbs;
class UserDialogsAbs;

// What the functions reach that the Runtime does not hold yet; any of them may be null.
struct FunctionServices
{
    Controls::ScriptsAbs* scripts = nullptr;
    UserDialogsAbs* users = nullptr;
    // Shows or hides the runtime window's frame.
    std::function<void(bool)> showWindowFrame = nullptr;
    // Open the About box and the serial-port dialog (empty: the runtime window's own dialogs).
    std::function<void()> showAbout = nullptr;
    std::function<void()> showSerialMapping = nullptr;
    // Where the functions that operate a control find it; null: nothing is in front.
    FrontScreenAbs* screens = nullptr;
};

namespace detail {

class TableBuilder
{
public:
    TableBuilder(SpecialFunctions& registry, Runtime* runtime, Tiller::Utility::WindowHandle window,
                 KeyboardHostAbs* root, const FunctionServices& services,
                 std::shared_ptr<RpcClient> remote = nullptr);

    void AddAlarmFunctions();
    void AddScreenshot();
    void AddScreenshotRemote();
    void AddGraphFunctions();
    void AddDialogFunctions();
    void AddCallFunctions();
    void AddKeyboardKeys();
    void AddKeyboardDialogs();
    void AddKeyboardLayouts();
    void AddRecipeFunctions();
    void AddUserFunctions();
    void AddScreenNavigation();
    void AddSystemControl();
    void AddDateTimeSetters();
    void AddClockFunctions();
    void AddBacklightAndTouch();
    void AddWindowFunctions();
    void AddConversionFunctions();
    void AddLanguageFunctions();
    void AddPrintFunctions();
    void AddLogFunctions();
    void AddShowCurrentLog();
    void AddCommunicationFunctions();
    void AddMediaFunctions();
    void AddWebServerFunctions();
    // A web-server process's groups: the functions that act on the panel are not supported
    // there, those of the daemon's work are forwarded to it.
    void AddSystemControlRemote();
    void AddClockFunctionsRemote();
    void AddBacklightAndTouchRemote();
    void AddWindowFunctionsRemote();
    void AddRecipeFunctionsRemote();
    void AddPrintFunctionsRemote();
    void AddShowCurrentLogRemote();
    void AddCommunicationFunctionsRemote();
    void AddMediaFunctionsRemote();
    void AddWebServerFunctionsRemote();
    void AddParameterListFunctions();
    void AddListBoxFunctions();
    void AddSubScreenFunctions();

private:
    struct KeyboardServicesOf;

    SpecialFunctions& m_Registry;
    Runtime* m_Runtime;
    Tiller::Utility::WindowHandle m_Window;
    KeyboardHostAbs* m_Root;
    const Tag::FormatTable* m_Formats;
    FunctionServices m_Services;
    DialogRequest* m_DialogRequest;
    std::shared_ptr<RpcClient> m_Remote;
};

// The groups of the runtime and both web-daemon modes, and of a web-server process, which has its
// own bodies for the functions that act on the panel (backlight, printing, recipes, media, the
// log viewer, the serial mapping, About, the screenshot) and forwards the daemon's work to it
// through remote (null: those calls fail); the other groups act alike in both.
void BuildTableHalyard(SpecialFunctions& registry, Runtime* runtime,
                       Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                       const FunctionServices& services);
void BuildTableHWS(SpecialFunctions& registry, Runtime* runtime,
                   Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                   const FunctionServices& services, std::shared_ptr<RpcClient> remote = nullptr);

} // namespace detail

} // namespace SF
