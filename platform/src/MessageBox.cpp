#include "platform/MessageBox.h"

#include "platform/DynamicLibrary.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace Platform {
namespace {

// SDL2 is loaded on demand, so that processes without a display (and builds without SDL2) need
// nothing of it. SDL_ShowSimpleMessageBox may be called before SDL_Init.
using ShowSimpleMessageBoxFn = int (*)(uint32_t flags, const char* title, const char* message,
                                       void* window);

constexpr uint32_t SdlMessageBoxError = 0x10;
constexpr uint32_t SdlMessageBoxWarning = 0x20;
constexpr uint32_t SdlMessageBoxInformation = 0x40;

ShowSimpleMessageBoxFn LoadShowFunction()
{
    static std::once_flag once;
    static ShowSimpleMessageBoxFn function = nullptr;
    std::call_once(once, [] {
        void* library = OpenLibrary("libSDL2-2.0.so.0");
        if (library != nullptr) {
            function = reinterpret_cast<ShowSimpleMessageBoxFn>(
                LibrarySymbol(library, "SDL_ShowSimpleMessageBox"));
        }
    });
    return function;
}

uint32_t SdlFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Error:
        return SdlMessageBoxError;
    case MessageBoxIcon::Warning:
        return SdlMessageBoxWarning;
    case MessageBoxIcon::Information:
        return SdlMessageBoxInformation;
    case MessageBoxIcon::None:
        break;
    }
    return 0;
}

std::atomic<DrawnMessageBox> g_DrawnBox{nullptr};

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool HasDisplay()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool ShowDisplayMessageBox(const std::string& caption, const std::string& text,
                           const MessageBoxStyle& style)
{
    if (!HasDisplay()) {
        return false;
    }
    const ShowSimpleMessageBoxFn show = LoadShowFunction();
    if (show != nullptr &&
        show(SdlFlags(style.icon), caption.c_str(), text.c_str(), nullptr) == 0) {
        return true;
    }
    const DrawnMessageBox drawn = g_DrawnBox.load();
    return drawn != nullptr && drawn(caption, text);
}

void SetDrawnMessageBox(DrawnMessageBox box)
{
    g_DrawnBox.store(box);
}

} // namespace Platform
