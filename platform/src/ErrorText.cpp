#include "platform/ErrorText.h"

#include <cstring>

namespace Platform {
namespace {

// strerror_r comes in two shapes depending on the feature macros; accept either.
[[maybe_unused]] const char* Pick(const char* gnuResult, const char*)
{
    return gnuResult;
}

[[maybe_unused]] const char* Pick(int xsiResult, const char* buffer)
{
    return xsiResult == 0 ? buffer : "Unknown error";
}

} // namespace

std::string ErrorText(int error)
{
    char buffer[256] = {};
    return Pick(strerror_r(error, buffer, sizeof buffer), buffer);
}

bool IsKnownError(int error)
{
    // Asked apart from the text, which the locale may translate.
    return strerrordesc_np(error) != nullptr;
}

} // namespace Platform
