#include "services/ProcessServices.h"

#include <platform/MessageBox.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

namespace Tiller::Utility {
namespace {

unsigned ReadNumber(const char*& text)
{
    unsigned value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + static_cast<unsigned>(*text - '0');
        ++text;
    }
    return value;
}

} // namespace

void GetOsVersion(unsigned& major, unsigned& minor)
{
    major = 0;
    minor = 0;
    utsname name{};
    if (uname(&name) != 0) {
        return;
    }
    const char* text = name.release;
    major = ReadNumber(text);
    if (*text == '.') {
        ++text;
        minor = ReadNumber(text);
    }
}

std::string GetOsVersionText()
{
    unsigned major = 0;
    unsigned minor = 0;
    GetOsVersion(major, minor);
    return std::to_string(major) + "." + std::to_string(minor);
}

bool IsService()
{
    return !Platform::HasDisplay() && isatty(STDIN_FILENO) == 0;
}

namespace Taskbar {

void Find(std::function<bool()>) {}

void Hide() {}

void Show() {}

} // namespace Taskbar

namespace Sound {

void Beep(unsigned, unsigned) {}

} // namespace Sound

} // namespace Tiller::Utility
