// The channel white list: with entries, only the listed channels are logged.
#pragma once

#include <logger/export.h>

namespace kc::Logger {

// Channels compare exactly and case-sensitively. The list is meant to be filled at start-up;
// adding while other threads log is safe, readers never lock.
class KC_LOGGER_EXPORT Filter
{
public:
    // Appends the channel (duplicates are kept) and keeps the list sorted byte-wise.
    static void AddWhiteListFilter(const char* channel);
    // True when the list is empty or holds the channel.
    static bool HasWhiteListFilter(const char* channel);
    // Empties the list again, as at load (tests, re-configuration).
    static void ClearWhiteList();
};

} // namespace kc::Logger
