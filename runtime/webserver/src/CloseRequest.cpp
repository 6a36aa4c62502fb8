/*
 * Puts a close reason, cut to MaxCloseReason bytes and null-terminated, into an area that must
 * hold one byte more than that.
 */
#include <webserver/CloseRequest.h>

#include <algorithm>
#include <cstring>

namespace WebInterface {

std::size_t CloseRequest::WriteReason(char* area) const
{
    const std::size_t length = std::min(reason.size(), MaxCloseReason);
    std::memcpy(area, reason.data(), length);
    area[length] = '\0';
    return length;
}

CloseRequest ProcessEndedClose(int exitCode)
{
    return {CloseProcessEnded, std::to_string(exitCode)};
}

} // namespace WebInterface
