#include "services/MessageBox.h"

#include "services/LogSetup.h"

#include <atomic>
#include <cstdio>

namespace SystemMessage {
namespace {

std::atomic<bool> g_ConsoleMode{false};

struct IconFlag
{
    uint32_t flag;
    Platform::MessageBoxIcon icon;
};

// Most severe first: the first match wins.
constexpr IconFlag g_IconFlags[] = {
    {MessageBoxFlags::IconHand, Platform::MessageBoxIcon::Error},
    {MessageBoxFlags::IconError, Platform::MessageBoxIcon::Error},
    {MessageBoxFlags::IconExclamation, Platform::MessageBoxIcon::Warning},
    {MessageBoxFlags::IconWarning, Platform::MessageBoxIcon::Warning},
    {MessageBoxFlags::IconInformation, Platform::MessageBoxIcon::Information},
};

void WriteToConsole(const std::string& caption, const std::string& text)
{
    const std::string composed = caption + ": " + text + "\n";
    std::fwrite(composed.data(), 1, composed.size(), stdout);
    std::fflush(stdout);
    HALYARD_LOG(kc::Logger::Log::Error, "SysMsg") << composed;
}

} // namespace

Platform::MessageBoxStyle MessageBoxStyleOf(uint32_t flags)
{
    Platform::MessageBoxStyle style;
    style.topmost = (flags & MessageBoxFlags::Topmost) != 0;
    style.foreground = (flags & MessageBoxFlags::SetForeground) != 0;
    for (const IconFlag& entry : g_IconFlags) {
        if ((flags & entry.flag) != 0) {
            style.icon = entry.icon;
            break;
        }
    }
    return style;
}

void ShowMessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    if (!g_ConsoleMode.load() &&
        Platform::ShowDisplayMessageBox(caption, text, MessageBoxStyleOf(flags))) {
        return;
    }
    WriteToConsole(caption, text);
}

void SetConsoleMode(bool console)
{
    g_ConsoleMode.store(console);
}

bool IsConsoleMode()
{
    return g_ConsoleMode.load();
}

} // namespace SystemMessage
