// Fills a registry with the special functions of a run mode: one registrar per group of ids,
// each making its function objects from the services gathered once here.
#pragma once

#include <sf/SpecialFunctions.h>

#include <util/MessageLoopTimers.h>

class Runtime;

namespace Tag {
class FormatTable;
}

namespace Controls {
class ScriptsAbs;
}

namespace SF {

class FrontScreenAbs;
class KeyboardHostAbs;
class UserDialogsAbs;

// What the functions reach that the Runtime does not hold yet; any of them may be null.
struct FunctionServices
{
    Controls::ScriptsAbs* scripts = nullptr;
    UserDialogsAbs* users = nullptr;
    FrontScreenAbs* screens = nullptr;
};

namespace detail {

class TableBuilder
{
public:
    TableBuilder(SpecialFunctions& registry, Runtime* runtime, Tiller::Utility::WindowHandle window,
                 KeyboardHostAbs* root, const FunctionServices& services);

    void AddAlarmFunctions();
    void AddScreenshot();
    void AddScreenshotRemote();
    void AddGraphFunctions();
    void AddDialogFunctions();
    void AddCallFunctions();
    void AddKeyboardKeys();
    void AddKeyboardDialogs();
    void AddKeyboardLayouts();

private:
    struct KeyboardServicesOf;

    SpecialFunctions& m_Registry;
    Runtime* m_Runtime;
    Tiller::Utility::WindowHandle m_Window;
    KeyboardHostAbs* m_Root;
    const Tag::FormatTable* m_Formats;
    FunctionServices m_Services;
    DialogRequest* m_DialogRequest;
};

// The groups of the runtime and both web-daemon modes, and of a web-server process; of the
// groups built so far only the screenshot differs: a web-server process refuses it.
void BuildTableHalyard(SpecialFunctions& registry, Runtime* runtime,
                       Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                       const FunctionServices& services);
void BuildTableHWS(SpecialFunctions& registry, Runtime* runtime,
                   Tiller::Utility::WindowHandle window, KeyboardHostAbs* root,
                   const FunctionServices& services);

} // namespace detail

} // namespace SF
