/*
 * Picks a base name for log files by joining the project name, "_web" and a random number, and
 * draws again until no file listed in the log directory begins with that name.
 */
#include "eventlog/FilenamePrefixCreator.h"

#include <services/TextHelpers.h>
#include <util/FileSystem.h>

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace UL {
namespace {

// 0 .. 2^30 - 1, as two draws of 15 bits would give.
uint32_t RandomNumber()
{
    uint32_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    // A signal can interrupt the call and a call can deliver fewer bytes than asked, so the loop
    // continues from the bytes already held.
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return value & 0x3FFFFFFFu;
}

bool StartsWithNoCase(const std::string& name, const std::string& prefix)
{
    namespace Text = Tiller::Utility::Text;
    return name.size() >= prefix.size() &&
           Text::ToLower(name.substr(0, prefix.size())) == Text::ToLower(prefix);
}

} // namespace

std::string FilenamePrefixCreatorWebUnique::operator()(const std::string& directory) const
{
    std::vector<std::string> names;
    Tiller::Utility::FileSystem::ListFiles(directory, names);
    for (;;) {
        char digits[16];
        // Pads to eight digits; the largest draw, 1073741823, has ten and still fits the buffer.
        std::snprintf(digits, sizeof digits, "%08u", RandomNumber());
        const std::string candidate = m_ProjectName + "_web" + digits;
        bool taken = false;
        for (const std::string& name : names) {
            // A prefix match, not equality: an existing "Plant_web00000042_1.txt" also rules out
            // "Plant_web00000042", and so does a name differing only in case.
            if (StartsWithNoCase(name, candidate)) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            return candidate;
        }
    }
}

} // namespace UL
