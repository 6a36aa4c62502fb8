// The halyard program as a web-server process started by its daemon: it pairs with the daemon's
// link by the proof of its launch secret before anything else; without a daemon, or with a link
// that goes before the browser is ready, it ends with exit code 3.
#include "LauncherFixture.h"

#include <support/ClosedPort.h>
#include <support/FakeDaemon.h>

#include <h2h/DaemonLinkProof.h>
#include <h2h/Hello.h>

#include <gtest/gtest.h>

namespace Halyard::Test {
namespace {

using Messages = std::vector<FakeDaemon::Message>;

std::string Hex(const H2H::Digest& digest)
{
    static const char Digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : digest) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

class WebServerProcessTest : public LauncherFixture
{
protected:
    std::vector<std::string> Credentials() const
    {
        return {"HALYARD_HWS_ID=" + H2H::Hello::IdText(credentials.id),
                "HALYARD_H2H_SECRET=" + H2H::Hello::SecretText(credentials.secret)};
    }
    std::vector<std::string> Arguments(int webPort) const
    {
        return {"-web",     std::to_string(webPort),
                "-h2hPort", std::to_string(ClosedPort()),
                "-project", ProjectDir()};
    }

    H2H::Credentials credentials = H2H::Hello::NewCredentials();
};

} // namespace

TEST_F(WebServerProcessTest, PairsWithItsDaemonByItsLaunchSecret)
{
    WriteProject();
    FakeDaemon daemon;
    ASSERT_GT(daemon.Port(), 0);
    ProgramRun run = Start(Arguments(daemon.Port()), "", Credentials());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(
        daemon.WaitFor([](const Messages& m) { return !m.empty(); }, std::chrono::seconds(60)))
        << run.Output();
    const std::string expected =
        "AUTH " + H2H::Hello::IdText(credentials.id) + " " +
        Hex(H2H::DaemonLink::Proof(credentials.secret, daemon.GetChallenge(), credentials.id));
    EXPECT_EQ(expected, daemon.Messages().front().Text()) << "the first thing the process says";
    // A link that goes before the browser is ready ends the start-up.
    daemon.Close();
    EXPECT_EQ(3, run.Wait()) << run.Output();
    EXPECT_EQ(std::string::npos, run.Output().find(H2H::Hello::SecretText(credentials.secret)))
        << "the secret is never printed";
}

TEST_F(WebServerProcessTest, EndsWithThreeWithoutADaemonOnItsPort)
{
    WriteProject();
    ProgramRun run = Start(Arguments(ClosedPort()), "", Credentials());
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(3, run.Wait()) << run.Output();
}

} // namespace Halyard::Test
