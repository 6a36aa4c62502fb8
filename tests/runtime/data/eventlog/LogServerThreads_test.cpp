/*
 * Lets eight threads change one tag each while the main thread logs users in and out, stops and
 * starts logging and flushes, then compares the lines in the files with the server's count of
 * accepted records. Changes made while logging is stopped may be lost, so the count, not the
 * number of changes, is the measure. A final change per tag, made while logging runs, has to be
 * found by its value.
 */
#include "EventLogFixture.h"

#include <tags/NumericValue.h>

#include <set>
#include <thread>

namespace EventLogTest {
namespace {

// Communication threads change tags while the GUI thread starts and stops logging, logs users in
// and out, flushes and shuts down. Every change accepted while logging ran must reach the files.
TEST_F(EventLogFixture, TagChangesFromManyThreadsSurviveStartStopLoginsAndShutDown)
{
    constexpr int Threads = 8;
    constexpr int ChangesPerThread = 400;
    // Room for 100 files of 500 lines, far more than the 3200 changes, so that rotation does not
    // delete lines that are counted below.
    m_Runtime.SetUserLoggerRecordsPerFile(500);
    m_Runtime.SetUserLoggerFileCount(100);
    std::vector<Tag::NumericValueImpl<int32_t>*> tags;
    for (int i = 0; i < Threads; ++i) {
        tags.push_back(&AddTag(static_cast<uint32_t>(i), "T" + std::to_string(i),
                               std::make_unique<Tag::NumericValueImpl<int32_t>>(0)));
    }
    HalyardLogServer& server = Start();

    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is shared
        // and outlives the threads, which are joined below.
        writers.emplace_back([&, t] {
            for (int n = 1; n <= ChangesPerThread; ++n) {
                tags[static_cast<std::size_t>(t)]->Set(int32_t{n});
            }
            ++finished;
        });
    }
    int round = 0;
    while (finished.load() < Threads) {
        server.LogUserLogin(round % 2 == 0 ? "ann" : "bob");
        if (round % 3 == 0) {
            // Stop and start come in pairs within one round, so logging runs whenever the loop
            // ends.
            server.StopLogging();
            server.StartLogging(false);
        }
        server.Flush(false);
        server.LogUserLogout();
        ++round;
        std::this_thread::yield();
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Logging runs now: these changes are all accepted, and the shut-down writes them.
    for (int t = 0; t < Threads; ++t) {
        // The writers set 1 to 400, so -1 cannot come from them.
        tags[static_cast<std::size_t>(t)]->Set(int32_t{-1});
    }
    server.LogShutDown(true);
    EXPECT_EQ(server.GetUserLogger()->IsWriteRequested(), false);

    std::map<std::string, std::set<std::string>> seen;
    std::size_t shutDowns = 0;
    std::size_t written = 0;
    for (const std::string& file : Files()) {
        for (const std::string& entry : Entries(LogDirectory() + file)) {
            ++written;
            if (entry.find("<Runtime Closed>") != std::string::npos) {
                ++shutDowns;
            }
            const std::size_t at = entry.find("<Tag Change>\t");
            if (at == std::string::npos) {
                continue;
            }
            // Skips the 13 characters of the search text, leaving name, old value, new value and
            // unit.
            const std::string columns = entry.substr(at + 13);
            const std::string name = columns.substr(0, columns.find('\t'));
            // The new value starts after the second tab. In "T0\t400\t-1\t" the tabs are at 2 and
            // 6, so it starts at 7 and is "-1".
            const std::size_t newValue = columns.find('\t', columns.find('\t') + 1) + 1;
            seen[name].insert(columns.substr(newValue, columns.find('\t', newValue) - newValue));
        }
    }
    EXPECT_EQ(shutDowns, 1u);
    // Holds even for records queued while logging was being stopped: once accepted, they must be
    // written.
    EXPECT_EQ(written, server.GetUserLogger()->GetAcceptedCount()) << "accepted but not written";
    EXPECT_GT(written, static_cast<std::size_t>(Threads)) << "changes were logged meanwhile";
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(seen["T" + std::to_string(t)].count("-1"), 1u) << t;
    }
}

} // namespace
} // namespace EventLogTest
