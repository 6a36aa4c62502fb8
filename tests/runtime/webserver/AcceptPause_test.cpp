// The web server's pause after an accept that failed for want of descriptors: told by the
// library's log line, growing while accepts keep failing, over with the first round without.
#include <webserver/AcceptPause.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using WebInterface::AcceptPause;
using namespace std::chrono_literals;

// NoteLibraryLine is static and each case makes a fresh AcceptPause, so the note reaches Take
// through state that all objects share. Take uses the note up; one left behind by a pausing case
// would make the next case pause as well.
TEST(AcceptPause, TheLibrarysAcceptFailuresForWantOfDescriptorsArePaused)
{
    struct Case
    {
        std::string line;
        bool pauses;
    };
    // The texts come from strerror and the errno constants because both depend on the platform.
    // Where EMFILE is 24, the third line ends in 240, which a match on the leading digits alone
    // would take for 24.
    const Case cases[] = {
        {std::string("accept: ") + std::strerror(EMFILE), true},
        {"accept: errno " + std::to_string(EMFILE), true},
        {"accept: errno " + std::to_string(EMFILE) + "0", false},
        {"accept: errno " + std::to_string(ECONNABORTED), false},
        {std::string("accept: ") + std::strerror(ENFILE), true},
        {std::string("accept: ") + std::strerror(ENOBUFS), true},
        {std::string("accept: ") + std::strerror(ECONNABORTED), false},
        {std::string("lws_server_socket_service: ") + std::strerror(EMFILE), false},
        {"SSL error: certificate unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AcceptPause pause;
        bool first = false;
        EXPECT_EQ(AcceptPause::NoteLibraryLine(c.line), c.pauses);
        EXPECT_EQ(pause.Take(first).has_value(), c.pauses);
        EXPECT_EQ(first, c.pauses);
    }
}

TEST(AcceptPause, GrowsToItsLongestWhileAcceptsFailAndEndsWithTheFirstRoundWithout)
{
    AcceptPause pause;
    const std::string failure = std::string("accept: ") + std::strerror(EMFILE);
    bool first = false;
    // The pause doubles from 100 to 800 ms, and the next doubling, 1600, is cut to 1000.
    for (const auto expected : {100ms, 200ms, 400ms, 800ms, 1000ms, 1000ms}) {
        AcceptPause::NoteLibraryLine(failure);
        const auto length = pause.Take(first);
        ASSERT_TRUE(length);
        EXPECT_EQ(*length, expected);
        EXPECT_EQ(first, expected == 100ms) << "one line a spell";
    }
    // Without a new note Take returns nothing and ends the spell, so the next failure starts at
    // 100 ms again with first set.
    EXPECT_FALSE(pause.Take(first)) << "a round without a failure";
    AcceptPause::NoteLibraryLine(failure);
    EXPECT_EQ(pause.Take(first), 100ms);
    EXPECT_TRUE(first);
}

} // namespace
