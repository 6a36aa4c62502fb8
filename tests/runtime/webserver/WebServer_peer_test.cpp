// The web server on loopback with TLS clients of ours, and stand-ins for the web-server
// processes that it starts itself (fake_hws).
#include <webserver/CorvinWebServer.h>

#include <webserver/Sessions.h>

#include <services/LogSetup.h>
#include <services/MemoryStatus.h>
#include <users/PasswordDigest.h>

#include <support/ChildProcesses.h>
#include <support/HttpHead.h>
#include <support/LogCapture.h>
#include <support/TempDir.h>
#include <support/WaitFor.h>
#include <support/WebSocketTestClient.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Halyard::Test::TestConnection;
using Halyard::Test::WebSocketTestClient;
using Halyard::Test::WsFrame;
using WebInterface::CorvinWebServer;

// Goes to Create() and comes back in the arguments of the started process. The regular expression
// in the frame test spells out 4711, so the two change together.
constexpr std::uint16_t H2HPort = 4711;
// The login test posts this as "p%77", where %77 is the escape for "w". A new value needs that
// text changed too.
constexpr const char* Password = "pw";

// Gives the four bytes of v with the lowest first, whatever the byte order of the host: 4711 is
// 0x1267 and becomes 67 12 00 00.
std::string U32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // The shift brings byte i to the bottom, and the cast to char drops what lies above it.
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    }
    return s;
}

// Three visualisations: the root and /line1 without a password, /secure with one.
std::string VisuFile()
{
    struct Visu
    {
        std::string name, group, path, password;
    };
    const Visu visus[] = {
        {"Main", "G", "/", ""}, {"Line1", "G", "/line1", ""}, {"Secure", "G", "/secure", Password}};
    std::string content;
    // The count 3 here and the index 2 that marks the last record both follow from the length of
    // the array, so a further entry changes both.
    for (std::size_t i = 0; i < 3; ++i) {
        const Visu& v = visus[i];
        // Value-initialised and written for each entry, so a record without a password has the
        // same fixed part as one with a password.
        Users::Digest digest{};
        if (!v.password.empty()) {
            digest = *Users::ComputePasswordDigest(1, v.password);
        }
        // The fixed part of a record is 36 bytes: four 4-byte numbers and a digest of 20 bytes.
        // The strings come on top, so "Main", "G" and "/" make 36 + 4 + 1 + 1 = 42.
        const std::size_t size = 36 + v.name.size() + v.group.size() + v.path.size();
        // A record begins with the offset of the next one from the start of the file, and the last
        // record has 0. content.size() is still the start of this record here, so the first gives
        // 0 + 42 = 42 and the second 42 + 48 = 90.
        content += U32(i == 2 ? 0 : static_cast<std::uint32_t>(content.size() + size));
        content += U32(static_cast<std::uint32_t>(v.name.size())) +
                   U32(static_cast<std::uint32_t>(v.group.size())) +
                   U32(static_cast<std::uint32_t>(v.path.size()));
        content.append(reinterpret_cast<const char*>(digest.data()), digest.size());
        // The strings have no terminators. A reader can part them only by the three lengths above,
        // so both must keep the order name, group, path.
        content += v.name + v.group + v.path;
    }
    return content;
}

// Creates the missing parent directories first, because an ofstream does not, and "web" and
// "fonts" do not exist in a new temporary directory.
void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary and is closed at the end of this statement, so the content is
    // written out before a caller goes on to start the server.
    std::ofstream(path, std::ios::binary) << content;
}

using Halyard::Test::HeaderOf;
using Halyard::Test::SidOf;

// Gives each test its own directory, log and server. The server runs in the test process, while
// its clock is m_Ticks, which moves when a test adds to it. Timeouts can thus be reached without
// waiting, and a test must first see the event a timeout counts from before it moves the clock.
class WebServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenLogOutput(m_Log.FileName());
        WriteFile(m_Dir.File("web/index.html"), "<p>start</p>");
        WriteFile(m_Dir.File("web/login.html"), "<form>login</form>");
        WriteFile(m_Dir.File("web/conLimReached.html"), "limit");
        WriteFile(m_Dir.File("web/script.js"), "let x = 1;");
        // Lies in the web directory but is not one of the names served, so a request for it shows
        // that being there is not enough.
        WriteFile(m_Dir.File("web/secret.txt"), "secret");
        WriteFile(m_Dir.File("fonts/Sans.ttf"), "font");
        // Lies one level above the web and fonts directories, where "../x.ttf" would reach it. Its
        // content "outside" must not turn up in a response.
        WriteFile(m_Dir.File("x.ttf"), "outside");
        WriteFile(m_Dir.File("visu.cnf"), VisuFile());
        ::setenv("FAKE_HWS_MODE", "", 1);
    }

    void TearDown() override
    {
        // The server goes first: its tick callback uses this fixture, and what it logs while
        // ending still gets into the log printed below.
        m_Server.reset();
        if (HasFailure()) {
            std::cerr << "--- log\n" << m_Log.Text() << "---\n";
        }
        CloseLogOutput();
        ::unsetenv("FAKE_HWS_MODE");
        // The sources are global to the process. Without this, the small memory figure of one test
        // would hold for the tests after it.
        Memory::SetSources(Memory::Sources{});
    }

    void Start(unsigned limit = 4, std::uint32_t memoryThreshold = 0)
    {
        m_Server.reset(CorvinWebServer::Create(H2HPort));
        ASSERT_TRUE(m_Server);
        m_Server->SetCertificateDirectory(m_Dir.File("cert"));
        // Port 0 lets the system choose a free port, so tests do not collide with a port in use.
        // RedirectPort() and ServerPort() give the real numbers afterwards.
        m_Server->SetRedirectPort(0);
        m_Server->SetConnectionLimit(limit);
        m_Server->SetMemoryThreshold(memoryThreshold);
        // The first argument is the program's own name, as usual for argv. The process reports
        // those after it, so its "ARGS" text begins with "-project /p/".
        m_Server->SetHwsProgram(FAKE_HWS_PATH, {FAKE_HWS_PATH, "-project", "/p/"}, "/logs/");
        // The callback holds a pointer to the fixture, so the server must not outlive it.
        // TearDown() sees to that, also after a failed assertion.
        m_Server->SetTicks([this] { return m_Ticks.load(); });
        ASSERT_TRUE(m_Server->ReadVisuConfig(m_Dir.File("visu.cnf")));
        ASSERT_TRUE(m_Server->Start(0, m_Dir.File("web"), m_Dir.File("fonts")));
        ASSERT_NE(m_Server->ServerPort(), 0);
    }

    // The response head (and body after it) of one request; empty when closed without one.
    std::string Request(const std::string& method, const std::string& path,
                        const std::string& cookie = {}, const std::string& body = {})
    {
        // Each request has a connection of its own, so nothing but the cookie ties two requests to
        // the same session.
        TestConnection connection;
        if (!connection.Connect(m_Server->ServerPort(), true)) {
            // Differs from the empty string, which stands for a connection that was made and then
            // closed without a response.
            return "NO TLS";
        }
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!cookie.empty()) {
            request += "Cookie: " + cookie + "\r\n";
        }
        if (method == "POST") {
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        }
        // ReadAll() reads until the server closes, so the request asks for that. On a connection
        // kept open it would have to wait for the server to give up.
        request += "Connection: close\r\n\r\n" + body;
        connection.Write(request);
        return connection.ReadAll();
    }
    std::string Get(const std::string& path, const std::string& cookie = {})
    {
        return Request("GET", path, cookie);
    }

    // A logged-in cookie for /secure.
    std::string Login()
    {
        // The login page hands out a first id, which the form must send back. The id to use
        // afterwards is the one in the answer to the form, as a login replaces it.
        const std::string first = SidOf(Get("/secure/login.html"));
        return SidOf(Request("POST", "/secure/login.html", first, std::string("p=") + Password));
    }

    // Opens a WebSocket over TLS and gives null when the server does not answer with 101. A test
    // can therefore check a refusal with EXPECT_FALSE, and must check for null before it uses the
    // client.
    std::unique_ptr<WebSocketTestClient>
    Browser(const std::string& path, const std::string& cookie = {}, std::string* head = nullptr)
    {
        auto client = std::make_unique<WebSocketTestClient>();
        const std::string response =
            client->Open(m_Server->ServerPort(), true, path, "control-protocol", cookie);
        // Filled before the result is decided, so that a refused handshake can be shown as well.
        if (head != nullptr) {
            *head = response;
        }
        // rfind() with position 0 can match at the very start only, which makes it a test for a
        // prefix. The same form is used for status lines throughout.
        return response.rfind("HTTP/1.1 101", 0) == 0 ? std::move(client) : nullptr;
    }

    // The texts the stand-in process sends until one starts with the prefix.
    static std::string ReceiveText(WebSocketTestClient& browser, const std::string& prefix)
    {
        for (;;) {
            const WsFrame frame = browser.ReceiveData();
            // Opcode 1 is text and 0 a continuation. Anything else, such as a close frame (8) or
            // the end of the connection (-1), ends the loop, and the opcode in the result shows in
            // the failed comparison. Texts without the prefix are dropped, so a later call cannot
            // find them again.
            if (frame.opcode != 1 && frame.opcode != 0) {
                return "NONE (" + std::to_string(frame.opcode) + ")";
            }
            if (frame.payload.rfind(prefix, 0) == 0) {
                return frame.payload;
            }
        }
    }

    // Waits for the close frame and answers it, as a browser does.
    static WsFrame ReceiveClose(WebSocketTestClient& browser)
    {
        for (;;) {
            const WsFrame frame = browser.ReceiveData();
            if (frame.opcode == 8) {
                // The answer repeats the received code. A close frame may come without one, which
                // CloseCode() gives as 0, and 0 may not be sent, so 1000 takes its place.
                browser.SendClose(frame.CloseCode() != 0 ? frame.CloseCode() : 1000);
                return frame;
            }
            // The connection ended without a close frame. The caller gets this frame, and its
            // check of the close code then fails instead of the loop running on.
            if (frame.opcode == -1) {
                return frame;
            }
        }
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::LogCapture m_Log;
    // Atomic, because the server reads it while the test thread adds to it. It starts at 1000 and
    // stands still between additions.
    std::atomic<std::uint32_t> m_Ticks{1000};
    std::unique_ptr<CorvinWebServer> m_Server;
};

TEST_F(WebServerTest, PagesRedirectToTheirCanonicalPathAndOnlyTableFilesAreServed)
{
    Start();
    // The requests carry no cookie, which is why the start page of /secure leads to its login page
    // while that of /line1 is reached directly.
    const std::pair<const char*, const char*> redirects[] = {
        {"/", "/index.html"},
        {"/line1", "/line1/index.html"},
        {"/line1/", "/line1/index.html"},
        {"/LINE1/index.html", "/line1/index.html"},
        {"/secure/index.html", "/secure/login.html"},
    };
    for (const auto& [path, location] : redirects) {
        SCOPED_TRACE(path);
        const std::string response = Get(path);
        EXPECT_EQ(response.rfind("HTTP/1.1 303", 0), 0u) << response;
        EXPECT_EQ(HeaderOf(response, "location"), location);
    }
    const std::string script = Get("/line1/script.js");
    EXPECT_EQ(script.rfind("HTTP/1.1 200", 0), 0u) << script;
    EXPECT_EQ(HeaderOf(script, "content-type"), "text/javascript");
    EXPECT_NE(script.find("let x = 1;"), std::string::npos);
    // The pattern asks for upper-case hexadecimal digits and for the attributes in exactly this
    // order, so a change in how the cookie is written shows here.
    EXPECT_TRUE(std::regex_match(HeaderOf(script, "set-cookie"),
                                 std::regex("SID=\\{[0-9A-F-]{36}\\}; Path=/; Secure; HttpOnly; "
                                            "SameSite=Strict")))
        << HeaderOf(script, "set-cookie");
    const std::string font = Get("/line1/Sans.ttf");
    EXPECT_EQ(HeaderOf(font, "content-type"), "font/ttf") << font;
    EXPECT_NE(font.find("font"), std::string::npos);

    // A name of the table that the web client does not ship.
    EXPECT_EQ(Get("/line1/spin.min.js").rfind("HTTP/1.1 404", 0), 0u);

    // In turn: a file that exists but is not served, a way out of the directory, the same with
    // ".." written as %2e%2e, a path without a visualisation, and a font that does not exist.
    for (const char* refused : {"/line1/secret.txt", "/line1/../x.ttf", "/line1/%2e%2e/x.ttf",
                                "/unknown/index.html", "/line1/nothere.ttf"}) {
        SCOPED_TRACE(refused);
        const std::string response = Get(refused);
        EXPECT_EQ(response.find("secret"), std::string::npos);
        EXPECT_EQ(response.find("outside"), std::string::npos);
        EXPECT_EQ(response.find("HTTP/1.1 200"), std::string::npos) << response;
        // A redirect would not do either: the name has to be refused, not sent on to some page.
        EXPECT_EQ(response.find("HTTP/1.1 30"), std::string::npos) << response;
    }
}

TEST_F(WebServerTest, LoginIssuesANewSessionAndTheOldIdStaysOut)
{
    Start();
    const std::string loginPage = Get("/secure/login.html");
    EXPECT_EQ(loginPage.rfind("HTTP/1.1 200", 0), 0u) << loginPage;
    const std::string planted = SidOf(loginPage);
    ASSERT_FALSE(planted.empty());

    // The failed attempts use the same id as the good one later, so a failure does not keep that
    // id from logging in.
    const std::string wrong = Request("POST", "/secure/login.html", planted, "p=nope");
    EXPECT_EQ(HeaderOf(wrong, "location"), "/secure/login.html") << wrong;
    // A "%" without two digits after it cannot be decoded. It must count as a wrong password and
    // lead back to the form.
    EXPECT_EQ(HeaderOf(Request("POST", "/secure/login.html", planted, "p=%"), "location"),
              "/secure/login.html");
    // %77 decodes to "w", so the form carries "pw". This passes only if the value is decoded
    // before it is compared.
    const std::string right = Request("POST", "/secure/login.html", planted, "p=p%77");
    EXPECT_EQ(right.rfind("HTTP/1.1 303", 0), 0u) << right;
    EXPECT_EQ(HeaderOf(right, "location"), "/secure/index.html");
    const std::string fresh = SidOf(right);
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, planted);
    EXPECT_NE(HeaderOf(right, "set-cookie").find("Secure; HttpOnly; SameSite=Strict"),
              std::string::npos);

    // The id known before the login must not become a logged-in one. Otherwise whoever had put it
    // into the browser would be logged in too.
    EXPECT_EQ(HeaderOf(Get("/secure/index.html", planted), "location"), "/secure/login.html");
    EXPECT_EQ(Get("/secure/index.html", fresh).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(HeaderOf(Get("/secure/login.html", fresh), "location"), "/secure/index.html");
    // A form for a session already in answers with the start page.
    EXPECT_EQ(HeaderOf(Request("POST", "/secure/login.html", fresh, "p=x"), "location"),
              "/secure/index.html");
    // A body above 4096 bytes closes the connection.
    EXPECT_EQ(Request("POST", "/secure/login.html", planted, "p=" + std::string(5000, 'a')), "");

    // The WebSocket asks for the login by itself. If only the pages did, the visualisation could
    // be opened past the login form.
    EXPECT_FALSE(Browser("/secure", planted));
    EXPECT_FALSE(Browser("/secure"));
    EXPECT_TRUE(Browser("/secure", fresh));

    const std::string log = m_Log.Text();
    EXPECT_NE(log.find("Failed login to the visualisation /secure from 127.0.0.1"),
              std::string::npos);
    // No id and no password in the log.
    for (const std::string& secret : {planted.substr(4), fresh.substr(4), std::string("p%77")}) {
        // substr(4) cuts off "SID=", so the id is found in whatever form a log line might show it.
        // The password is looked for as it was posted.
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(WebServerTest, AMalformedSessionCookieIsLoggedWithoutItsValue)
{
    Start();
    const std::string response = Get("/line1/index.html", "SID=abcxyz");
    EXPECT_EQ(response.rfind("HTTP/1.1 200", 0), 0u);
    const std::string log = m_Log.Text();
    EXPECT_NE(log.find("Failed to parse session id from GUID string"), std::string::npos);
    EXPECT_EQ(log.find("abcxyz"), std::string::npos);
}

TEST_F(WebServerTest, ReleasedSessionsLastTenMinutesAndALogoutEndsThem)
{
    Start();
    const std::string sid = Login();
    ASSERT_FALSE(sid.empty());
    {
        auto browser = Browser("/secure", sid);
        ASSERT_TRUE(browser);
        // This report shows that the process is connected and has received its first text, so the
        // close that follows ends a running session.
        ReceiveText(*browser, "FRAME 1 1");
        browser->SendClose(1000);
        ReceiveClose(*browser);
    }
    // The lifetime counts from the release. If the clock moved before the server had released the
    // session, the time added would not count towards it.
    ASSERT_TRUE(Halyard::Test::WaitFor(
        [&] { return m_Log.Text().find("Session ended") != std::string::npos; }));
    // Exactly the lifetime, which is still in time. The later step adds one more and is too late.
    m_Ticks += WebInterface::SessionTable::ReleasedLifetimeMs;
    {
        auto browser = Browser("/secure", sid);
        ASSERT_TRUE(browser);
        ReceiveText(*browser, "FRAME 1 1");
        browser->SendClose(1001);
        ReceiveClose(*browser);
    }
    // "Session ended" is already in the log from the first browser, so this second end is
    // recognised by the counts instead.
    ASSERT_TRUE(Halyard::Test::WaitFor(
        [&] { return m_Server->SessionCount() == 1 && m_Server->ChildProcesses() == 0; }));
    m_Ticks += WebInterface::SessionTable::ReleasedLifetimeMs + 1;
    EXPECT_FALSE(Browser("/secure", sid));

    const std::string other = Login();
    {
        auto browser = Browser("/secure", other);
        ASSERT_TRUE(browser);
        ReceiveText(*browser, "FRAME 1 1");
        // 4005 is the logout: unlike 1000 and 1001 above, it ends the session at once, without the
        // clock moving.
        browser->SendClose(4005);
        ReceiveClose(*browser);
    }
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->SessionCount() == 0; }));
    EXPECT_FALSE(Browser("/secure", other));
}

TEST_F(WebServerTest, WebSocketUrlsUpTo99CharactersAreRead)
{
    Start();
    // "/line1/" has 7 characters, so 92 more make 99. The "u" added below makes 100, for which the
    // log gives 101.
    const std::string fits = "/line1/" + std::string(99 - 7, 'u');
    EXPECT_TRUE(Browser(fits));
    std::string head;
    EXPECT_FALSE(Browser(fits + "u", {}, &head)) << head;
    EXPECT_NE(m_Log.Text().find("Failed to read URL it is too long: 101"), std::string::npos);
    EXPECT_FALSE(Browser("/unknown"));
}

TEST_F(WebServerTest, OnlyTls12And13AreAccepted)
{
    Start();
    struct Case
    {
        int version;
        bool accepted;
    };
    for (const Case& c :
         {Case{TLS1_1_VERSION, false}, Case{TLS1_2_VERSION, true}, Case{TLS1_3_VERSION, true}}) {
        SCOPED_TRACE(c.version);
        Halyard::Test::TlsOptions options;
        options.minVersion = c.version;
        options.maxVersion = c.version;
        // OpenSSL 3 refuses TLS 1.1 on its own above security level 0. Lowering the level for the
        // client makes sure that the refusal comes from the server.
        options.securityLevel = c.version == TLS1_1_VERSION ? 0 : -1;
        TestConnection connection;
        EXPECT_EQ(connection.Connect(m_Server->ServerPort(), true, options), c.accepted);
    }
    // Plain HTTP is never served: it is told to use HTTPS, and its socket is refused.
    TestConnection plain;
    ASSERT_TRUE(plain.Connect(m_Server->ServerPort(), false));
    plain.Write("GET /line1/index.html HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string answer = plain.ReadAll();
    EXPECT_EQ(answer.find("start"), std::string::npos);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    EXPECT_NE(answer.find("https://"), std::string::npos) << answer;
    WebSocketTestClient plainSocket;
    EXPECT_NE(plainSocket.Open(m_Server->ServerPort(), false, "/line1", "control-protocol")
                  .rfind("HTTP/1.1 101", 0),
              0u);
}

TEST_F(WebServerTest, TheRedirectNamesTheHostAndTheServerPort)
{
    Start();
    ASSERT_NE(m_Server->RedirectPort(), 0);
    const std::string port = std::to_string(m_Server->ServerPort());
    struct Case
    {
        const char* host;
        const char* status;
        std::string location;
    };
    // Only a host that the daemon serves is named: its own host name, or else the address the
    // request came in on.
    char hostName[256] = "";
    // One byte less than the array is offered. The last byte stays zero, so even a name that is
    // cut short is terminated.
    ASSERT_EQ(gethostname(hostName, sizeof hostName - 1), 0);
    // The port in the Host header is dropped and that of the TLS server put in its place.
    // "[::1]:80" has colons inside the address, so cutting at the first one would go wrong. The
    // last three are not valid hosts and get a 400 without a location.
    const Case cases[] = {
        {"panel", "302", "https://127.0.0.1:" + port + "/x"},
        {"panel:80", "302", "https://127.0.0.1:" + port + "/x"},
        {"[::1]:80", "302", "https://127.0.0.1:" + port + "/x"},
        {"localhost:80", "302", "https://localhost:" + port + "/x"},
        {hostName, "302", "https://" + std::string(hostName) + ":" + port + "/x"},
        {"evil/x", "400", ""},
        {"", "400", ""},
        {"a b", "400", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        TestConnection connection;
        ASSERT_TRUE(connection.Connect(m_Server->RedirectPort(), false));
        connection.Write(std::string("GET /x HTTP/1.1\r\nHost: ") + c.host +
                         "\r\nConnection: close\r\n\r\n");
        const std::string response = connection.ReadAll();
        EXPECT_EQ(response.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << response;
        EXPECT_EQ(HeaderOf(response, "location"), c.location);
    }
}

TEST_F(WebServerTest, TheLimitPageFollowsTheActiveConnections)
{
    Start(1);
    // With no browser connected the limit page has no reason to show, so it leads back to the
    // start page.
    EXPECT_EQ(HeaderOf(Get("/line1/conLimReached.html"), "location"), "/line1/index.html");
    auto first = Browser("/line1");
    ASSERT_TRUE(first);
    // Waits until the first browser has its process, so that it counts as active before the limit
    // is tested.
    ReceiveText(*first, "FRAME 1 1");
    EXPECT_EQ(HeaderOf(Get("/line1/index.html"), "location"), "/line1/conLimReached.html");
    auto second = Browser("/line1");
    ASSERT_TRUE(second);
    // The handshake succeeds even over the limit, because the reason can be given to a browser in
    // a close code but not in a refused handshake.
    EXPECT_EQ(ReceiveClose(*second).CloseCode(), 4000);
    first->SendClose(1000);
    ReceiveClose(*first);
    // The place becomes free some time after the close, so the page is asked for again until it
    // redirects.
    EXPECT_TRUE(Halyard::Test::WaitFor([&] {
        return Get("/line1/conLimReached.html").find("/line1/index.html") != std::string::npos;
    }));
}

TEST_F(WebServerTest, TooLittleMemoryClosesWith4001)
{
    // 19456 kB is 19 * 1024, just below the 20 that Start() gets as threshold.
    WriteFile(m_Dir.File("meminfo"), "MemTotal: 4000000 kB\nMemAvailable: 19456 kB\n");
    Memory::Sources sources;
    sources.memInfo = m_Dir.File("meminfo");
    // No such file exists, so the limits of the machine running the test cannot change the figure.
    sources.processCgroup = m_Dir.File("none");
    Memory::SetSources(sources);
    Start(4, 20);
    auto browser = Browser("/line1");
    ASSERT_TRUE(browser);
    const WsFrame close = ReceiveClose(*browser);
    EXPECT_EQ(close.CloseCode(), 4001);
    EXPECT_EQ(close.CloseReason(), "memory too low");
    EXPECT_EQ(m_Server->ChildProcesses(), 0u);
}

TEST_F(WebServerTest, FramesPassBothWaysWithTheirFragmentationAndTheProcessGetsItsArguments)
{
    Start();
    auto browser = Browser("/line1");
    ASSERT_TRUE(browser);
    // Sent before the process is there: it waits and follows the "PEER: " text.
    browser->SendText("READY");
    const std::string arguments = ReceiveText(*browser, "ARGS ");
    EXPECT_TRUE(std::regex_match(arguments,
                                 std::regex("ARGS -project /p/ -web [0-9]+ -visu G@Line1 -h2hPort "
                                            "4711 -dbglogpath /logs/Hws[0-9a-f]{8}\\.log")))
        << arguments;
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 1 1 15 PEER: 127.0.0.1");
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 1 1 5 READY");

    browser->Send(2, false, "aaa");
    browser->Send(0, false, "bbbb");
    browser->Send(0, true, "cc");
    // Each fragment arrives by itself, with its own length and flag. Had the server joined them,
    // there would be one report of 9 bytes.
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 2 0 3");
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 0 0 4");
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 0 1 2");

    // A message longer than a receive chunk goes on in frames of at most 4196 bytes.
    browser->Send(2, true, std::string(10000, 'x'));
    std::size_t total = 0;
    int frames = 0;
    for (bool fin = false; !fin;) {
        const std::string report = ReceiveText(*browser, "FRAME");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(report, parts, std::regex("FRAME ([02]) ([01]) ([0-9]+)")))
            << report;
        // Only the first frame of a message bears its opcode, here 2 for binary. Those after it
        // must have 0, or the process would take them for new messages.
        EXPECT_EQ(parts[1], frames == 0 ? "2" : "0");
        const std::size_t size = std::stoul(parts[3]);
        EXPECT_LE(size, 4196u);
        total += size;
        fin = parts[2] == "1";
        ++frames;
    }
    EXPECT_EQ(total, 10000u);
    // 10000 bytes at no more than 4196 a frame need at least three: 4196 + 4196 + 1608.
    EXPECT_GE(frames, 3);
    // One of a receive chunk stays one frame, also when its frame head makes it longer than a
    // read of 4096 bytes.
    browser->Send(2, true, std::string(4196, 'y'));
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 2 1 4196");

    // And the other way.
    browser->SendText("BIG 10000");
    // The report for the command itself, 9 characters long, has to be read first. What comes after
    // it is the message asked for.
    ReceiveText(*browser, "FRAME 1 1 9");
    std::size_t received = 0;
    for (bool fin = false; !fin;) {
        const WsFrame frame = browser->ReceiveData();
        ASSERT_NE(frame.opcode, -1);
        received += frame.payload.size();
        fin = frame.fin;
    }
    EXPECT_EQ(received, 10000u);
    browser->SendText("BIG 4096");
    ReceiveText(*browser, "FRAME 1 1 8");
    const WsFrame whole = browser->ReceiveData();
    EXPECT_EQ(whole.payload.size(), 4096u);
    EXPECT_TRUE(whole.fin);

    browser->SendClose(1000);
    ReceiveClose(*browser);
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->ChildProcesses() == 0; }));
    // Counts the real children of the test process, so a process that the server has dropped but
    // not reaped would show here.
    EXPECT_TRUE(Halyard::Test::WaitFor([] { return Halyard::Test::ChildrenOf(::getpid()) == 0; }));
}

TEST_F(WebServerTest, TwoBrowsersOfOneVisualisationEachGetTheirOwnProcess)
{
    Start();
    auto first = Browser("/line1");
    auto second = Browser("/line1");
    ASSERT_TRUE(first && second);
    const std::string a = ReceiveText(*first, "ARGS ");
    const std::string b = ReceiveText(*second, "ARGS ");
    EXPECT_NE(a, b);
    EXPECT_EQ(ReceiveText(*first, "FRAME"), "FRAME 1 1 15 PEER: 127.0.0.1");
    EXPECT_EQ(ReceiveText(*second, "FRAME"), "FRAME 1 1 15 PEER: 127.0.0.1");
    first->SendText("one");
    second->SendText("two");
    EXPECT_EQ(ReceiveText(*first, "FRAME"), "FRAME 1 1 3 one");
    EXPECT_EQ(ReceiveText(*second, "FRAME"), "FRAME 1 1 3 two");

    // 6144: every browser is closed with 4006; the processes end with their links.
    m_Server->DisconnectAllClients();
    EXPECT_EQ(ReceiveClose(*first).CloseCode(), 4006);
    EXPECT_EQ(ReceiveClose(*second).CloseCode(), 4006);
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->ChildProcesses() == 0; }));
}

TEST_F(WebServerTest, AProcessThatEndsBeforeItConnectsClosesItsBrowserWith4002)
{
    // An exit code, and 128 + the signal that ended the process.
    const std::pair<const char*, const char*> cases[] = {{"exit3", "3"}, {"killed", "137"}};
    Start();
    for (const auto& [mode, code] : cases) {
        SCOPED_TRACE(mode);
        ::setenv("FAKE_HWS_MODE", mode, 1);
        // The process is started for this socket and inherits the environment of that moment, so
        // the mode is set before and can change on a running server.
        auto browser = Browser("/line1");
        ASSERT_TRUE(browser);
        const WsFrame close = ReceiveClose(*browser);
        EXPECT_EQ(close.CloseCode(), 4002);
        EXPECT_EQ(close.CloseReason(), code);
        EXPECT_NE(m_Log.Text().find(std::string("HWS has exited with error: '") + code + "'."),
                  std::string::npos);
    }
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->ChildProcesses() == 0; }));
}

// A process that ends after it connected: the browser learns its real end once it is reaped,
// also when the process lingers after its link closed.
TEST_F(WebServerTest, AProcessThatEndsWhileItsBrowserLooksClosesWithItsExitCode)
{
    // DIE ends the process by signal 9, hence 128 + 9 = 137. With END the first number is the exit
    // code, and 0 is reported with 4002 as well.
    const std::pair<const char*, const char*> cases[] = {
        {"DIE", "137"}, {"END 7 0", "7"}, {"END 9 400", "9"}, {"END 0 1500", "0"}};
    Start();
    for (const auto& [command, code] : cases) {
        SCOPED_TRACE(command);
        auto browser = Browser("/line1");
        ASSERT_TRUE(browser);
        ReceiveText(*browser, "ARGS ");
        ASSERT_TRUE(browser->SendText(command));
        const WsFrame close = ReceiveClose(*browser);
        EXPECT_EQ(close.CloseCode(), 4002);
        EXPECT_EQ(close.CloseReason(), code);
    }
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->ChildProcesses() == 0; }));
}

TEST_F(WebServerTest, AProcessThatCannotStartClosesWith4001AndItsReason)
{
    m_Server.reset(CorvinWebServer::Create(H2HPort));
    m_Server->SetCertificateDirectory(m_Dir.File("cert"));
    m_Server->SetRedirectPort(0);
    m_Server->SetHwsProgram(m_Dir.File("no-such-program"), {});
    ASSERT_TRUE(m_Server->ReadVisuConfig(m_Dir.File("visu.cnf")));
    ASSERT_TRUE(m_Server->Start(0, m_Dir.File("web"), m_Dir.File("fonts")));
    auto browser = Browser("/line1");
    ASSERT_TRUE(browser);
    const WsFrame close = ReceiveClose(*browser);
    EXPECT_EQ(close.CloseCode(), 4001);
    // The system's own text for the error, so the comparison holds in whatever wording the C
    // library has.
    EXPECT_EQ(close.CloseReason(), std::strerror(ENOENT));
    EXPECT_NE(m_Log.Text().find("(in HWS mode) failed"), std::string::npos);
    // Not counted: the next browser is not sent to the limit page.
    EXPECT_EQ(Get("/line1/index.html").rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(WebServerTest, AProcessWithAWrongProofIsNeverPaired)
{
    ::setenv("FAKE_HWS_MODE", "wrong", 1);
    Start();
    auto browser = Browser("/line1");
    ASSERT_TRUE(browser);
    const WsFrame close = ReceiveClose(*browser);
    EXPECT_EQ(close.CloseCode(), 4002);
    EXPECT_NE(m_Log.Text().find("wrong answer to the challenge"), std::string::npos);
}

TEST_F(WebServerTest, StrangersOnTheDaemonLinkGetNothingButTheChallenge)
{
    Start();
    auto browser = Browser("/line1");
    ASSERT_TRUE(browser);
    ReceiveText(*browser, "FRAME 1 1 15 PEER");
    // A browser that waits for its process: the next process never connects.
    ::setenv("FAKE_HWS_MODE", "hang", 1);
    auto waiting = Browser("/line1");
    ASSERT_TRUE(waiting);

    // The first has the form of an answer but a wrong proof, the second is no answer at all. Both
    // must end the connection.
    for (const std::string& answer :
         {std::string("AUTH 00000000 ") + std::string(64, '0'), std::string("hello")}) {
        WebSocketTestClient stranger;
        ASSERT_EQ(stranger.Open(m_Server->DaemonLinkPort(), false, "/Line1", "daemon-hws-protocol")
                      .rfind("HTTP/1.1 101", 0),
                  0u);
        const WsFrame challenge = stranger.ReceiveData();
        EXPECT_EQ(challenge.payload.rfind("CHALLENGE ", 0), 0u);
        stranger.SendText(answer);
        const WsFrame next = stranger.ReceiveData();
        EXPECT_TRUE(next.opcode == 8 || next.opcode == -1) << next.payload;
    }
    // One that never answers is closed once 2 s have passed.
    WebSocketTestClient silent;
    ASSERT_EQ(silent.Open(m_Server->DaemonLinkPort(), false, "/Line1", "daemon-hws-protocol")
                  .rfind("HTTP/1.1 101", 0),
              0u);
    EXPECT_EQ(silent.ReceiveData().payload.rfind("CHALLENGE ", 0), 0u);
    // Moved only after the challenge has arrived, when the server's wait has begun. 2001 is one
    // past the 2000 allowed.
    m_Ticks += 2001;
    const WsFrame closed = silent.ReceiveData();
    EXPECT_TRUE(closed.opcode == 8 || closed.opcode == -1) << closed.payload;

    // Neither browser saw anything of them.
    browser->SendText("still");
    // The next report must be the one for this text. Anything a stranger had got through to the
    // process would be reported before it.
    EXPECT_EQ(ReceiveText(*browser, "FRAME"), "FRAME 1 1 5 still");
}

TEST_F(WebServerTest, AHungProcessIsEndedAfterItsSessionAndNoneIsLeft)
{
    ::setenv("FAKE_HWS_MODE", "hang", 1);
    Start();
    {
        auto browser = Browser("/line1");
        ASSERT_TRUE(browser);
        ASSERT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->ChildProcesses() == 1; }));
        browser->SendClose(1000);
        ReceiveClose(*browser);
    }
    ASSERT_TRUE(Halyard::Test::WaitFor(
        [&] { return m_Log.Text().find("Session ended") != std::string::npos; }));
    // Real time passes here while the ticks stand still. The process must still be there, which
    // shows that its time is measured in ticks and that it is not ended at once.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(m_Server->ChildProcesses(), 1u);
    EXPECT_EQ(Halyard::Test::ChildrenOf(::getpid()), 1u);
    m_Ticks += 10000;
    EXPECT_TRUE(Halyard::Test::WaitFor([&] { return m_Server->ChildProcesses() == 0; }));
    // Ended and reaped: no zombie either.
    EXPECT_EQ(Halyard::Test::ChildrenOf(::getpid()), 0u);
}

} // namespace
