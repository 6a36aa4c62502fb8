/*
 * Turns failed accepts for want of descriptors or memory into a wait for the service loop. A
 * matching library log line or a reached reserve sets one flag for the whole process; Take clears
 * it and returns the first length, then the double up to the longest. A call that finds the flag
 * clear resets the length, so the next failure starts a new spell.
 */
#include <webserver/AcceptPause.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace WebInterface {

namespace {

std::atomic<bool> g_AcceptFailed{false};

} // namespace

bool AcceptPause::NoteLibraryLine(const std::string& line)
{
    if (line.find("accept: ") == std::string::npos) {
        return false;
    }
    // The library's own build says "accept: errno 24"; others give the system's text.
    for (int error : {EMFILE, ENFILE, ENOBUFS, ENOMEM}) {
        const std::string number = "errno " + std::to_string(error);
        const std::size_t at = line.find(number);
        // The digit test keeps "errno 24" from matching within "errno 240".
        const bool numbered = at != std::string::npos &&
                              (at + number.size() == line.size() ||
                               !std::isdigit(static_cast<unsigned char>(line[at + number.size()])));
        if (numbered || line.find(std::strerror(error)) != std::string::npos) {
            g_AcceptFailed.store(true);
            return true;
        }
    }
    return false;
}

void AcceptPause::NoteReserveReached()
{
    g_AcceptFailed.store(true);
}

std::optional<std::chrono::milliseconds> AcceptPause::Take(bool& firstOfSpell)
{
    firstOfSpell = false;
    if (!g_AcceptFailed.exchange(false)) {
        m_Length = std::chrono::milliseconds::zero();
        return std::nullopt;
    }
    firstOfSpell = m_Length == std::chrono::milliseconds::zero();
    m_Length = firstOfSpell ? First : std::min(2 * m_Length, Longest);
    return m_Length;
}

} // namespace WebInterface
