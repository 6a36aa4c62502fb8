/*
 * Gives TMPDIR, or /tmp when that is unset or empty, ending in a slash so a name can follow
 * directly.
 */
#include "platform/TempDirectory.h"

#include <cstdlib>

namespace Platform {

std::string TempDirectory()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string directory =
        fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

} // namespace Platform
