// The halyard web daemon as an attacker on the network and a careful user meet it: password
// guesses wait longer and longer while others are served, a crowd of half-open handshakes from
// one address keeps no other browser out, a page of another origin cannot open the panel's
// socket, the daemon link answers on loopback only, logout and unused sessions end, forms are
// read as browsers send them, the redirect keeps the path but not a stranger's host, every
// answer has a status line and the security headers, and the web-server process's secret never
// stands in its environment.
#include "LauncherFixture.h"

#include <support/ChildProcesses.h>
#include <support/ClosedPort.h>
#include <support/HttpHead.h>
#include <support/WaitFor.h>
#include <support/WebSocketTestClient.h>

#include <gtest/gtest.h>

#include <support/CiCheck.h>

#include <arpa/inet.h>
#include <ifaddrs.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One visualisation whose password holds a blank, as only a form decoded right can send it.
const char* const Description = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16"}],
  "webVisualisations": [{"name": "Local", "group": "Local", "path": "/plant",
                         "password": "open sesame"}]
})";
// In form encoding a plus stands for a blank, so this body decodes to the password "open sesame"
// of the description above.
constexpr const char* RightForm = "p=open+sesame";

using Halyard::Test::HeaderOf;
using Halyard::Test::SidOf;

// Each test calls StartDaemon with its own ini keys and gets a fresh daemon, so failed logins and
// sessions of one test never count in another. The call stands inside ASSERT_NO_FATAL_FAILURE
// because an ASSERT within a helper returns from the helper only, and the test would go on without
// a daemon.
class WebGuardTest : public LauncherFixture
{
protected:
    WebGuardTest() : LauncherFixture(Description) {}

    // The daemon with the Halyard.ini lines of the test's [Web] section.
    void StartDaemon(const std::string& webKeys = {})
    {
        m_WebPort = ClosedPort();
        // The redirect listener needs a port of its own. Both numbers are chosen before the
        // project is written, because the project file and the ini file have to name them before
        // the daemon reads either.
        m_RedirectPort = ClosedPort();
        ASSERT_NE(m_WebPort, 0);
        ASSERT_NE(m_RedirectPort, m_WebPort);
        WriteProjectFrom(Description,
                         {{"WebServerPort", static_cast<std::uint32_t>(m_WebPort)},
                          {"WebMaxClients", 4},
                          {"WebRedirectHttp", 1}},
                         {});
        // Opened for appending, so lines already in the ini file stay. The test's keys follow the
        // [Web] heading and so belong to that section; each must end with a newline. The stream is
        // a temporary and closes at the end of the statement, which puts the text on disk before
        // the daemon starts.
        std::ofstream(ProjectDir() + "appl/Halyard.ini", std::ios::app)
            << "[Web]\nRedirectPort=" << m_RedirectPort << "\n"
            << webKeys;
        std::filesystem::create_directories(m_Dir.File("logs"));
        std::filesystem::copy(HALYARD_DEMO_SOURCE "/web", ProjectDir() + "web",
                              std::filesystem::copy_options::recursive);
        m_Daemon = std::make_unique<ProgramRun>(
            HalyardProgram,
            std::vector<std::string>{"-webdaemon", "-nogui", "-h2hport", "0", "-project",
                                     ProjectDir(), "-debug", "Info", "-dbglogpath", Log()},
            Registry(), m_Dir.File("run"), m_Dir.File("output"), std::vector<std::string>{});
        ASSERT_TRUE(m_Daemon->Started());
        // A started process does not serve yet. The log line is the sign to go on, and without
        // this wait the first request of a test could meet a closed port.
        ASSERT_TRUE(WaitFor(
            [&] { return ReadText(Log()).find("Starting server") != std::string::npos; }, 60s))
            << m_Daemon->Output() << ReadText(Log());
    }
    void TearDown() override
    {
        // There is no daemon if StartDaemon failed before creating one, and TearDown runs even
        // then. Otherwise every test also checks that the daemon ends with status 0 on SIGTERM.
        if (m_Daemon) {
            m_Daemon->Signal(SIGTERM);
            EXPECT_EQ(m_Daemon->Wait(), 0) << m_Daemon->Output();
        }
        // Printed after the wait, so the log also holds the daemon's last lines, and a wrong exit
        // status counts as a failure here too.
        if (HasFailure()) {
            std::cerr << "--- daemon log\n" << ReadText(Log()) << "---\n";
        }
    }

    std::string Log() const { return m_Dir.File("logs/daemon.log"); }
    std::uint16_t WebPort() const { return static_cast<std::uint16_t>(m_WebPort); }

    // The response to one request on a connection of its own.
    std::string Request(const std::string& method, const std::string& path,
                        const std::string& cookie = {}, const std::string& body = {},
                        const std::string& source = {})
    {
        TestConnection connection;
        if (!connection.Connect(WebPort(), true, {}, source)) {
            return "NO TLS";
        }
        std::string request = method + " " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_WebPort) + "\r\n";
        if (!cookie.empty()) {
            request += "Cookie: " + cookie + "\r\n";
        }
        // The length goes out for an empty body as well, as in the logout request, which then says
        // Content-Length: 0.
        if (method == "POST") {
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        }
        // Asking the server to close lets ReadAll finish at the end of the answer instead of
        // waiting for its time limit.
        connection.Write(request + "Connection: close\r\n\r\n" + body);
        return connection.ReadAll(60s);
    }
    std::string Get(const std::string& path, const std::string& cookie = {})
    {
        return Request("GET", path, cookie);
    }
    std::string Login(const std::string& form)
    {
        return Request("POST", "/plant/login.html", {}, form);
    }
    static bool LoggedIn(const std::string& response)
    {
        // Both signs are needed: a wrong password is answered with a redirect too, but to the
        // login page.
        return HeaderOf(response, "location") == "/plant/index.html" && !SidOf(response).empty();
    }

    int m_WebPort = 0;
    int m_RedirectPort = 0;
    std::unique_ptr<ProgramRun> m_Daemon;
};

TEST_F(WebGuardTest, GuessesWaitLongerAndLongerWhileOthersAreServed)
{
    // The wait doubles from 500 ms once the 18 free attempts are used: 500 ms after 18 failures,
    // 1000 after 19, 2000 after 20. That stays below the limit of 4000, so the test sees the
    // doubling and not the cap. The lockout is set to 0 so that 20 failures still lead to a
    // checked login.
    ASSERT_NO_FATAL_FAILURE(StartDaemon(
        "LoginFreeAttempts=18\nLoginDelay=500\nLoginDelayMax=4000\nLoginLockoutAfter=0\n"));
    for (int i = 0; i < 20; ++i) {
        const std::string wrong = Login("p=guess" + std::to_string(i));
        // The count of failures decides the wait measured below, so a single unexpected answer
        // ends the test here.
        ASSERT_EQ(HeaderOf(wrong, "location"), "/plant/login.html") << i << wrong;
    }
    // After 20 failures the next check waits 2 s (500 ms doubled twice); the thread serves
    // another browser meanwhile.
    std::atomic<bool> answered{false};
    std::string right;
    const auto sent = Clock::now();
    // The thread fills in the response first and sets the flag second. The main thread reads only
    // the flag until join, after which the response can be read without a lock.
    std::thread login([&] {
        right = Login(RightForm);
        answered = true;
    });
    // Gives the login time to reach the server first; otherwise the page could be served before
    // anything was waiting.
    std::this_thread::sleep_for(100ms);
    const std::string other = Get("/plant/login.html");
    // Must be read before the join, after which the flag is set in any case.
    const bool servedMeanwhile = !answered;
    login.join();
    const auto waited = Clock::now() - sent;
    EXPECT_EQ(other.rfind("HTTP/1.1 200", 0), 0u) << other;
    EXPECT_TRUE(servedMeanwhile) << "the waiting login held the server";
    EXPECT_TRUE(LoggedIn(right)) << right;
    // The clock started before the thread did, so connection time can only lengthen the result.
    // The bound lies 100 ms under the expected 2 s to allow for timer differences.
    EXPECT_GE(waited, 1900ms);
    // A right login starts the address afresh.
    EXPECT_TRUE(LoggedIn(Login(RightForm)));
    // The 20 failures of the minute made one Warning line so far, not 20.
    EXPECT_EQ(
        Occurrences(ReadText(Log()), "Failed login to the visualisation /plant from 127.0.0.1"),
        1u);
}

TEST_F(WebGuardTest, ALockedOutAddressIsRefusedUncheckedAndAnotherIsNot)
{
    // Delays of 10 ms keep the test short and leave the lockout as the effect under test. Three
    // failures reach LoginLockoutAfter, and 600 is far longer than the test runs.
    ASSERT_NO_FATAL_FAILURE(StartDaemon("LoginFreeAttempts=2\nLoginDelay=10\nLoginDelayMax=10\n"
                                        "LoginLockoutAfter=3\nLoginLockoutTime=600\n"));
    for (int i = 0; i < 3; ++i) {
        Login("p=wrong");
    }
    // The right password is sent on purpose: a refusal now shows that the address is turned away
    // whatever it sends.
    const std::string locked = Login(RightForm);
    EXPECT_EQ(locked.rfind("HTTP/1.1 429", 0), 0u) << locked;
    EXPECT_FALSE(HeaderOf(locked, "retry-after").empty()) << locked;
    EXPECT_TRUE(LoggedIn(Request("POST", "/plant/login.html", {}, RightForm, "127.0.0.2")))
        << "another address is not locked out";
}

TEST_F(WebGuardTest, AHalfOpenHandshakeFloodKeepsNoOtherBrowserOut)
{
    // Eight handshakes per address against a flood of up to 300 from one address makes the limit
    // certain to matter, and the short timeout lets the test see stalled connections end.
    ASSERT_NO_FATAL_FAILURE(StartDaemon("HandshakeTimeout=2\nHandshakesPerAddress=8\n"));
    // 6 bytes of a ClientHello on each, renewed as the server drops them.
    const std::string helloStart("\x16\x03\x01\x02\x00\x01", 6);
    std::vector<std::unique_ptr<TestConnection>> flood;
    auto renew = [&] {
        // One more byte serves as a probe: a failed write shows that the server has dropped the
        // connection, which is then removed so that a new one can take its place.
        flood.erase(std::remove_if(flood.begin(), flood.end(),
                                   [](const auto& c) { return !c->Write(std::string(1, '\x03')); }),
                    flood.end());
        while (flood.size() < 300) {
            auto connection = std::make_unique<TestConnection>();
            // Stops filling when a connection fails, so the loop cannot spin for ever; the flood
            // may then be smaller than 300 until the next call.
            if (!connection->Connect(WebPort(), false)) {
                break;
            }
            connection->Write(helloStart);
            flood.push_back(std::move(connection));
        }
    };
    renew();
    std::string during;
    for (int round = 0; round < 3; ++round) {
        // Renewed before every request, since the server keeps dropping stalled handshakes and
        // later rounds would otherwise meet a thinner flood.
        renew();
        during = Request("GET", "/plant/login.html", {}, {}, "127.0.0.2");
        // Leaves at the first failure so that the check below sees that answer and not a later
        // good one.
        if (during.rfind("HTTP/1.1 200", 0) != 0) {
            break;
        }
    }
    EXPECT_EQ(during.rfind("HTTP/1.1 200", 0), 0u) << "a browser of another address got nothing";
    // The flood's connections that the server took are ended after the deadline.
    TestConnection stalled;
    ASSERT_TRUE(stalled.Connect(WebPort(), false, {}, "127.0.0.3"));
    stalled.Write(helloStart);
    const auto opened = Clock::now();
    stalled.ReadAll(30s);
    // ReadAll also returns when its 30 s run out, so this tells an end made by the server from a
    // mere timeout. The limit of 15 s below is generous against the configured 2 s.
    EXPECT_TRUE(stalled.Ended());
    EXPECT_LT(Clock::now() - opened, 15s);
    // Closes the remaining flood sockets first, since the last request comes from the flood's own
    // address and needs a free place there.
    flood.clear();
    EXPECT_NE(ReadText(Log()).find("Refused a connection from 127.0.0.1"), std::string::npos);
    EXPECT_EQ(Get("/plant/login.html").rfind("HTTP/1.1 200", 0), 0u) << "after the flood";
}

TEST_F(WebGuardTest, OnlyThePanelsOwnOriginOpensItsSocket)
{
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    // Every case sends this valid session cookie, so the origin alone decides. That is the
    // situation of a foreign page whose browser adds the cookie by itself.
    const std::string cookie = SidOf(Login(RightForm));
    ASSERT_FALSE(cookie.empty());
    // An origin is scheme, host and port together, which is why the same host with the redirect
    // port counts as foreign below.
    const std::string own = "https://127.0.0.1:" + std::to_string(m_WebPort);
    struct Case
    {
        std::string origin;
        bool opens;
    };
    const Case cases[] = {
        {"https://127.0.0.1:" + std::to_string(m_RedirectPort), false}, // another port
        {"https://attacker.example", false},
        {"null", false},
        {"", false}, // no Origin at all
        {own, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        WebSocketTestClient browser;
        const std::string head =
            browser.Open(WebPort(), true, "/plant", "control-protocol", cookie, c.origin);
        // Compares two truth values, so a case fails both when a foreign origin gets in and when
        // the panel's own is kept out.
        EXPECT_EQ(head.rfind("HTTP/1.1 101", 0) == 0, c.opens) << head;
        if (c.opens) {
            browser.SendClose(1000);
        }
    }
}

// The local addresses of the machine that are not loopback ones.
std::vector<std::string> OtherAddresses()
{
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    // A failure gives an empty list, which the caller treats like a machine without a network.
    if (getifaddrs(&list) != 0) {
        return found;
    }
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may have no address at all, and the cast below is valid for IPv4 entries
        // only.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                  sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) {
            found.emplace_back(text);
        }
    }
    // The list belongs to this function; the addresses found were copied as text, so it can go.
    freeifaddrs(list);
    return found;
}

// "127.0.0.1" and the like for every listening socket of the port (/proc/net/tcp and tcp6).
std::vector<std::string> ListenersOf(int port)
{
    char hexPort[8];
    // The kernel tables write the port as four upper-case hex digits after a colon: port 8080
    // becomes ":1F90". With the closing zero that takes six of the eight characters.
    std::snprintf(hexPort, sizeof hexPort, ":%04X", port);
    std::vector<std::string> found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line of each table holds the column headings.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            // State 0A is a listening socket; established connections on the same port are passed
            // over. The size check keeps the subtraction from running below zero.
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == hexPort) {
                // The address stays in the kernel's hex form, so "0100007F:1F90" yields
                // "0100007F".
                found.push_back(local.substr(0, local.size() - 5));
            }
        }
    }
    return found;
}

TEST_F(WebGuardTest, TheDaemonLinkAnswersOnLoopbackOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    const std::smatch match = [&] {
        static const std::regex line("Daemon link on 127\\.0\\.0\\.1:([0-9]+)");
        // A match result holds iterators into the searched string, not copies. The string is
        // static so that they stay valid after the lambda returns.
        static std::string log;
        log = ReadText(Log());
        std::smatch m;
        std::regex_search(log, m, line);
        return m;
    }();
    // Two entries are the whole match and the port; without a match the result is empty.
    ASSERT_EQ(match.size(), 2u) << "no daemon-link port in the log";
    const int port = std::stoi(match[1]);
    EXPECT_EQ(ListenersOf(port), std::vector<std::string>{"0100007F"}) << "127.0.0.1 alone";
    TestConnection local;
    // Shows that the port does answer, so the refusals below come from the address and not from a
    // dead listener.
    EXPECT_TRUE(local.Connect(static_cast<std::uint16_t>(port), false));
    // Another loopback address reaches a socket bound to every interface, not this one; so does
    // every network address of the machine.
    std::vector<std::string> addresses = OtherAddresses();
    const bool networked = !addresses.empty();
    addresses.push_back("127.0.0.2");
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &target.sin_addr);
        EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
        ::close(fd);
    }
    // Comes last so that the loopback checks run on every machine, with or without a network.
    if (!networked) {
        HALYARD_MISSING_PEER("no network address besides loopback on this machine");
    }
}

TEST_F(WebGuardTest, LogoutAndLifetimeEndSessionsWithoutAPanel)
{
    ASSERT_NO_FATAL_FAILURE(StartDaemon("SessionLifetime=2\n"));
    // Logout is a request of its own: no socket needs to be there.
    const std::string cookie = SidOf(Login(RightForm));
    ASSERT_FALSE(cookie.empty());
    EXPECT_EQ(Get("/plant/index.html", cookie).rfind("HTTP/1.1 200", 0), 0u);
    const std::string logout = Request("POST", "/plant/logout.html", cookie);
    EXPECT_EQ(HeaderOf(logout, "location"), "/plant/login.html") << logout;
    EXPECT_NE(HeaderOf(logout, "set-cookie").find("Max-Age=0"), std::string::npos) << logout;
    // Max-Age=0 only tells the browser to forget the cookie. Sending the old one again shows that
    // the server has ended the session itself.
    EXPECT_EQ(HeaderOf(Get("/plant/index.html", cookie), "location"), "/plant/login.html");

    // A login that never opens the panel ends after its lifetime.
    const std::string unused = SidOf(Login(RightForm));
    ASSERT_FALSE(unused.empty());
    // Half a second more than the lifetime of 2 s set above.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(HeaderOf(Get("/plant/index.html", unused), "location"), "/plant/login.html");
    WebSocketTestClient browser;
    // The ended session must not open the socket either, which is a separate way in from the page
    // request.
    EXPECT_NE(browser.Open(WebPort(), true, "/plant", "control-protocol", unused)
                  .rfind("HTTP/1.1 101", 0),
              0u);
}

TEST_F(WebGuardTest, FormsAreReadAsBrowsersSendThem)
{
    // The four wrong forms below stay far under the free attempts, so no delay slows the cases
    // down.
    ASSERT_NO_FATAL_FAILURE(StartDaemon("LoginFreeAttempts=100\n"));
    // The field name must match as a whole, so "xp" is not "p". A semicolon does not separate
    // fields and becomes part of the password, and %2B is a real plus, which gives "open+sesame"
    // instead of a blank.
    const std::pair<const char*, bool> forms[] = {
        {"p=open+sesame", true},         {"p=open%20sesame", true},
        {"x=1&p=open+sesame&a=1", true}, {"p=open+sesame&a=1", true},
        {"xp=open+sesame", false},       {"p=open+sesame;x", false},
        {"p=open%2Bsesame", false},      {"", false},
    };
    for (const auto& [form, right] : forms) {
        SCOPED_TRACE(form);
        EXPECT_EQ(LoggedIn(Login(form)), right);
    }
}

TEST_F(WebGuardTest, TheRedirectKeepsThePathAndNamesOnlyOurHost)
{
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    const std::string https = "https://";
    const std::string port = ":" + std::to_string(m_WebPort);
    const std::pair<const char*, std::string> cases[] = {
        {"localhost", https + "localhost" + port + "/plant/index.html?x=1"},
        {"attacker.example", https + "127.0.0.1" + port + "/plant/index.html?x=1"},
        {"attacker.example:80", https + "127.0.0.1" + port + "/plant/index.html?x=1"},
    };
    for (const auto& [host, location] : cases) {
        SCOPED_TRACE(host);
        TestConnection connection;
        ASSERT_TRUE(connection.Connect(static_cast<std::uint16_t>(m_RedirectPort), false));
        // Written by hand over a plain connection, because Request speaks TLS and always sends the
        // right Host.
        connection.Write(std::string("GET /plant/index.html?x=1 HTTP/1.1\r\nHost: ") + host +
                         "\r\nConnection: close\r\n\r\n");
        const std::string response = connection.ReadAll(30s);
        EXPECT_EQ(response.rfind("HTTP/1.1 302", 0), 0u) << response;
        EXPECT_EQ(HeaderOf(response, "location"), location);
    }
}

TEST_F(WebGuardTest, EveryAnswerHasAStatusAndTheSecurityHeaders)
{
    ASSERT_NO_FATAL_FAILURE(StartDaemon());
    const std::string page = Get("/plant/login.html");
    ASSERT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
    // Only the beginning is compared, as a charset may follow the type.
    EXPECT_EQ(HeaderOf(page, "content-type").rfind("text/html", 0), 0u);
    EXPECT_EQ(HeaderOf(page, "x-frame-options"), "DENY");
    EXPECT_EQ(HeaderOf(page, "x-content-type-options"), "nosniff");
    EXPECT_NE(HeaderOf(page, "strict-transport-security").find("max-age="), std::string::npos);
    const std::string policy = HeaderOf(page, "content-security-policy");
    for (const char* part : {"default-src 'self'", "script-src 'self'", "frame-ancestors 'none'"}) {
        EXPECT_NE(policy.find(part), std::string::npos) << part << " in " << policy;
    }
    // Allowing inline code would undo the script-src rule checked above, although all the expected
    // parts were still there.
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;

    struct Case
    {
        const char* path;
        const char* status;
    };
    const Case cases[] = {
        {"/plant/nothere.txt", "404"},
        {"/unknown/index.html", "404"},
        {"/plant/a%20b.ttf", "400"},
        {"/plant/index.html", "303"}, // to the login page: no session
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string response = Get(c.path);
        EXPECT_EQ(response.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << response;
        // Errors and redirects must carry the header too, not just pages that were found.
        EXPECT_EQ(HeaderOf(response, "x-frame-options"), "DENY") << response;
    }
    // A cookie header of 4 KiB (other cookies of the host) still carries the session.
    const std::string cookie = SidOf(Login(RightForm));
    ASSERT_FALSE(cookie.empty());
    // The session stands last, behind 4104 other bytes, so a server that cut the header at 4 KiB
    // would lose it and redirect to the login page.
    const std::string big = "other=" + std::string(4096, 'x') + "; " + cookie;
    EXPECT_EQ(Get("/plant/index.html", big).rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(WebGuardTest, TheSecretNeverStandsInTheProcessEnvironmentAndOldLogsGo)
{
    ASSERT_NO_FATAL_FAILURE(StartDaemon("HwsLogsKept=2\n"));
    const std::string cookie = SidOf(Login(RightForm));
    ASSERT_FALSE(cookie.empty());
    // Three sessions are one more than the logs to be kept, so the oldest has to go.
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        std::atomic<bool> watching{true};
        std::atomic<int> looks{0};
        std::string leaked;
        // Every child's environment, read again and again from its start.
        std::thread watch([&] {
            // Runs without a pause because the secret might be visible for a moment only. The
            // thread starts before the browser connects, so it is already looking when the child
            // process appears.
            while (watching) {
                for (pid_t child : ChildPidsOf(m_Daemon->Pid())) {
                    const std::string environment =
                        ReadText("/proc/" + std::to_string(child) + "/environ");
                    if (environment.find("HALYARD_H2H_SECRET=") != std::string::npos) {
                        leaked = environment;
                    }
                    ++looks;
                }
            }
        });
        {
            WebSocketTestClient browser;
            const std::string head =
                browser.Open(WebPort(), true, "/plant", "control-protocol", cookie);
            ASSERT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head;
            browser.SendText("READY");
            // The process has started and drawn once: its first draw packet.
            for (;;) {
                const WsFrame frame = browser.ReceiveData(60s);
                // Opcode 2 is a binary frame and 8 a close; text frames before them are skipped.
                if (frame.opcode == -1 || frame.opcode == 8 || frame.opcode == 2) {
                    break;
                }
            }
            browser.SendClose(1000);
        }
        // The watch goes on until the child is gone, so its whole life is covered, and the next
        // session starts with no child left over.
        EXPECT_TRUE(WaitFor([&] { return ChildPidsOf(m_Daemon->Pid()).empty(); }, 60s));
        watching = false;
        watch.join();
        // Without a single look the check for a leak would pass while proving nothing. The text
        // itself is read after the join, so it needs no lock.
        EXPECT_GT(looks.load(), 0);
        EXPECT_TRUE(leaked.empty()) << "the secret stood in the environment";
    }
    std::size_t logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.File("logs"))) {
        // The daemon's own log lies in the same directory, so only names beginning with "Hws" are
        // counted.
        logs += entry.path().filename().string().rfind("Hws", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(logs, 2u) << "three sessions, two logs kept";
}

} // namespace
} // namespace Halyard::Test
