// The pause of the web server's accepting while the descriptor table is full. The library reports
// a failed accept only in its log and tries again at once, as long as the connection waits in
// the listener's queue: the server's thread spun. Its log lines tell the pause that a failure
// happened; the thread then waits, 100 ms at first, doubling to 1 s while accepts keep failing.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace WebInterface {

class AcceptPause
{
public:
    static constexpr std::chrono::milliseconds First{100};
    static constexpr std::chrono::milliseconds Longest{1000};

    // True for the library's line of an accept that failed for want of descriptors; the next
    // Take of every pause then gives a pause. Any thread.
    static bool NoteLibraryLine(const std::string& line);
    // A connection was refused because it would have taken one of the descriptors the process
    // keeps for itself: the next Take gives a pause all the same. Any thread.
    static void NoteReserveReached();

    // After a round of the service: how long to wait before the next, when an accept failed in
    // it. The first of a spell of failures is to be logged (firstOfSpell).
    std::optional<std::chrono::milliseconds> Take(bool& firstOfSpell);

private:
    std::chrono::milliseconds m_Length{0};
};

} // namespace WebInterface
