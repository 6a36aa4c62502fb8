#include "platform/MessageBox.h"

#include "platform/DynamicLibrary.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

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
std::atomic<DismissDrawnMessageBoxes> g_DismissDrawn{nullptr};
std::atomic<bool> g_Dismissed{false};

// SDL2 shows its X11 box from a child that it forks and that runs on without exec: it would keep
// the close signals that this process blocks, and outlive the process when that ends. While such
// a box is shown, a child forked here takes its signals back, dies with this process and tells
// its pid through a pipe, so that a close signal can end the box.
std::atomic<int> g_BoxesShown{0};
std::atomic<pid_t> g_BoxParent{0};
int g_PidPipe[2] = {-1, -1};
std::mutex g_ChildrenLock;
std::vector<pid_t> g_BoxChildren;

void InChildOfBox()
{
    if (g_BoxesShown.load() == 0) {
        return;
    }
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        std::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_BoxParent.load()) {
        _exit(1);
    }
    const pid_t self = getpid();
    [[maybe_unused]] const ssize_t written = write(g_PidPipe[1], &self, sizeof self);
    close(g_PidPipe[0]);
    close(g_PidPipe[1]);
}

bool PrepareBoxChildren()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = pipe2(g_PidPipe, O_CLOEXEC | O_NONBLOCK) == 0 &&
                pthread_atfork(nullptr, nullptr, &InChildOfBox) == 0;
    });
    g_BoxParent.store(getpid());
    return ready;
}

// Under g_ChildrenLock: the pids that children wrote since the last look.
void CollectBoxChildren()
{
    pid_t pid = 0;
    while (g_PidPipe[0] >= 0 && read(g_PidPipe[0], &pid, sizeof pid) == sizeof pid) {
        g_BoxChildren.push_back(pid);
    }
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

namespace detail {

int ShowInHelperProcess(const std::function<int()>& show)
{
    const bool tracked = PrepareBoxChildren();
    if (tracked) {
        ++g_BoxesShown;
    }
    const int result = show();
    if (tracked) {
        --g_BoxesShown;
        // The box's child has been waited for: its pid is nobody's to signal any more.
        std::lock_guard lock(g_ChildrenLock);
        CollectBoxChildren();
        g_BoxChildren.clear();
    }
    return result;
}

} // namespace detail

bool HasDisplay()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool ShowDisplayMessageBox(const std::string& caption, const std::string& text,
                           const MessageBoxStyle& style)
{
    if (!HasDisplay() || g_Dismissed.load()) {
        return false;
    }
    const ShowSimpleMessageBoxFn show = LoadShowFunction();
    if (show != nullptr && detail::ShowInHelperProcess([&] {
                               return show(SdlFlags(style.icon), caption.c_str(), text.c_str(),
                                           nullptr);
                           }) == 0) {
        return true;
    }
    // A box ended by a close signal was shown; it is not shown again in another form.
    if (g_Dismissed.load()) {
        return true;
    }
    const DrawnMessageBox drawn = g_DrawnBox.load();
    return drawn != nullptr && drawn(caption, text);
}

void SetDrawnMessageBox(DrawnMessageBox box, DismissDrawnMessageBoxes dismiss)
{
    g_DrawnBox.store(box);
    g_DismissDrawn.store(dismiss);
}

void DismissMessageBoxes()
{
    g_Dismissed.store(true);
    if (const DismissDrawnMessageBoxes dismiss = g_DismissDrawn.load()) {
        dismiss();
    }
    std::lock_guard lock(g_ChildrenLock);
    CollectBoxChildren();
    for (const pid_t child : g_BoxChildren) {
        kill(child, SIGTERM);
    }
    g_BoxChildren.clear();
}

} // namespace Platform
