/*
 * Checks the slowing down of failed logins and the folding of repeated warnings, with the tick
 * count passed in by hand so that nothing sleeps. For a login, Admit gives a verdict and a wait,
 * and the caller then reports Failed, Succeeded or Dropped for the same key. For a warning, Note
 * tells whether to write the line now, and Due later hands out the repeats that were held back.
 */
#include <webserver/LoginGuard.h>

#include <gtest/gtest.h>

using namespace WebInterface;

namespace {

using Verdict = LoginThrottle::Verdict;

// Fails one attempt after its wait and returns that wait.
std::uint32_t FailOnce(LoginThrottle& throttle, const std::string& key, std::uint32_t& now)
{
    // Admit leaves the attempt pending until its outcome is reported, so each call here is paired
    // with Failed. The clock is a reference and keeps the wait for the next call.
    const LoginThrottle::Decision decision = throttle.Admit(key, now);
    EXPECT_EQ(decision.verdict, Verdict::Check);
    now += decision.waitMs;
    throttle.Failed(key, now);
    return decision.waitMs;
}

TEST(LoginThrottle, TheWaitGrowsAfterTheFreeAttemptsUpToItsLongest)
{
    // Two attempts are free, then the wait doubles from 100 to 800 and is cut to 1000.
    LoginThrottle throttle({2, 100, 1000, 0, 0});
    std::uint32_t now = 4294960000u; // the tick count wraps on the way
    std::vector<std::uint32_t> waits;
    for (int i = 0; i < 9; ++i) {
        waits.push_back(FailOnce(throttle, "10.0.0.1 /a", now));
    }
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{0, 0, 100, 200, 400, 800, 1000, 1000, 1000}));
    // Another address, and the same address at another visualisation, are not held up.
    EXPECT_EQ(throttle.Admit("10.0.0.2 /a", now).waitMs, 0u);
    EXPECT_EQ(throttle.Admit("10.0.0.1 /b", now).waitMs, 0u);
    // The right password starts the address afresh.
    EXPECT_EQ(throttle.Admit("10.0.0.1 /a", now).waitMs, 1000u);
    throttle.Succeeded("10.0.0.1 /a");
    EXPECT_EQ(throttle.Admit("10.0.0.1 /a", now).waitMs, 0u);
}

TEST(LoginThrottle, OneAttemptWaitsAtATimeAndALockOutRefusesUnchecked)
{
    LoginThrottle throttle({1, 100, 100, 4, 60000});
    std::uint32_t now = 1;
    FailOnce(throttle, "k", now);
    const LoginThrottle::Decision first = throttle.Admit("k", now);
    EXPECT_EQ(first.verdict, Verdict::Check);
    EXPECT_EQ(first.waitMs, 100u);
    // A second connection while the first waits gets no check of its own.
    EXPECT_EQ(throttle.Admit("k", now).verdict, Verdict::Refused);
    // Dropped gives the pending attempt back without counting a failure, so the lock still comes
    // with the fourth Failed.
    throttle.Dropped("k");
    EXPECT_EQ(throttle.Admit("k", now).verdict, Verdict::Check);
    now += 100;
    throttle.Failed("k", now);
    FailOnce(throttle, "k", now);
    FailOnce(throttle, "k", now); // the fourth failure locks
    // 1000 of the 60000 ticks have passed, so 59000 are left.
    const LoginThrottle::Decision locked = throttle.Admit("k", now + 1000);
    EXPECT_EQ(locked.verdict, Verdict::Refused);
    EXPECT_EQ(locked.waitMs, 59000u);
    // The end of the lock-out does not clear the count: one attempt is checked, and its failure
    // locks at once.
    now += 60000;
    EXPECT_EQ(throttle.Admit("k", now).verdict, Verdict::Check);
    throttle.Failed("k", now);
    EXPECT_EQ(throttle.Admit("k", now + 1).verdict, Verdict::Refused) << "locked again";
}

TEST(LoginThrottle, QuietAndManyAddressesDoNotGrowTheTable)
{
    LoginThrottle throttle({0, 10, 10, 0, 0});
    std::uint32_t now = 1;
    // All keys fail at the same tick, so none is old enough to be forgotten and only the cap can
    // hold the size.
    for (std::size_t i = 0; i < LoginThrottle::MaxKeys + 100; ++i) {
        const std::string key = "10." + std::to_string(i) + " /a";
        throttle.Admit(key, now);
        throttle.Failed(key, now);
    }
    EXPECT_LE(throttle.Size(), LoginThrottle::MaxKeys);
    // Once the old keys have aged, a single Admit clears them and leaves just its own.
    now += LoginThrottle::ForgetAfterMs + 20;
    throttle.Admit("fresh", now);
    EXPECT_EQ(throttle.Size(), 1u);
}

TEST(WarningFold, RepeatsBecomeOneLineAMinuteWithTheirCount)
{
    WarningFold fold;
    std::uint32_t now = 10;
    EXPECT_TRUE(fold.Note("from A", now));
    EXPECT_TRUE(fold.Note("from B", now));
    // The first line was written at once, so the count that Due reports is 19 and not 20.
    for (int i = 0; i < 19; ++i) {
        EXPECT_FALSE(fold.Note("from A", now + 100));
    }
    EXPECT_TRUE(fold.Due(now + WarningFold::WindowMs - 1).empty());
    now += WarningFold::WindowMs;
    using Due = std::vector<std::pair<std::string, std::uint32_t>>;
    EXPECT_EQ(fold.Due(now), (Due{{"from A", 19}})) << "B did not repeat";
    EXPECT_FALSE(fold.Note("from A", now + 1)) << "the next minute counts on";
    EXPECT_TRUE(fold.Note("from B", now + 1)) << "B's minute passed quietly";
    EXPECT_EQ(fold.Due(now + WarningFold::WindowMs), (Due{{"from A", 1}}));
    fold.Due(now + 3 * WarningFold::WindowMs);
    EXPECT_EQ(fold.Size(), 0u);
}

TEST(WarningFold, ManyAddressesShareOneLine)
{
    WarningFold fold;
    std::size_t written = 0;
    for (std::size_t i = 0; i < 3 * WarningFold::MaxLines; ++i) {
        // MaxLines texts get a line each and the rest share one more, hence MaxLines + 1 written
        // out of three times MaxLines.
        written += fold.Note("from " + std::to_string(i), 1) ? 1 : 0;
    }
    EXPECT_EQ(written, WarningFold::MaxLines + 1);
    EXPECT_LE(fold.Size(), WarningFold::MaxLines + 1);
}

} // namespace
