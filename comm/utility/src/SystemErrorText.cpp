#include "util/SystemErrorText.h"

#include <platform/ErrorText.h>

#include <cerrno>
#include <cstdio>

namespace Tiller::Utility {

bool GetSystemErrorText(int code, std::string& text)
{
    if (Platform::IsKnownError(code)) {
        text = Platform::ErrorText(code);
        return true;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Unknow error (0x%x)", static_cast<unsigned>(code));
    text = buffer;
    return false;
}

std::string GetLastErrorText()
{
    const int code = errno;
    std::string text;
    GetSystemErrorText(code, text);
    return text;
}

} // namespace Tiller::Utility
