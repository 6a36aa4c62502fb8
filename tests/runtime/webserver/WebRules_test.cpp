/*
 * Checks the web server's rules for requests, sessions, its configuration file, close reasons and
 * the daemon link's proof. The request rules are functions of their input alone and are run
 * through tables, where an empty optional means that the input is refused or the value is absent.
 * The session table reads a clock variable that the tests set, so expiry is checked to the tick.
 * The configuration tests build their records byte by byte with U32 and Record, which lets them
 * damage a single field.
 */
#include <webserver/CloseRequest.h>
#include <webserver/HttpRules.h>
#include <webserver/Sessions.h>
#include <webserver/VisuConfig.h>

#include <h2h/DaemonLinkProof.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace WebInterface;

namespace {

// Without a segment the URL belongs to no visualisation, and page is then not looked at.
struct UrlCase
{
    const char* url;
    std::optional<std::string> segment;
    std::string page;
};

TEST(WebRules, UrlsSelectTheirVisualisationAndPage)
{
    // The segment comes back in lower case, so /LINE1 and /line1 are one visualisation. A URL that
    // names only the visualisation gets the default page, while /index.html on its own belongs to
    // the root.
    const UrlCase cases[] = {
        {"/", "/", "/index.html"},
        {"/index.html", "/", "/index.html"},
        {"/line1", "/line1", "/index.html"},
        {"/line1/", "/line1", "/index.html"},
        {"/LINE1/index.html", "/line1", "/index.html"},
        {"/line1/x.png", "/line1", "/x.png"},
        {"/line1/sub/x.png", "/line1", "/sub/x.png"},
        {"", std::nullopt, ""},
        {"line1/index.html", std::nullopt, ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(VisuSegment(c.url), c.segment);
        if (c.segment) {
            EXPECT_EQ(StripVisuPrefix(c.url, "/index.html"), c.page);
        }
    }
    // The root is itself a slash, so joining must not double it.
    EXPECT_EQ(JoinVisuPath("/", "/index.html"), "/index.html");
    EXPECT_EQ(JoinVisuPath("/line1", "/login.html"), "/line1/login.html");
}

TEST(WebRules, ContentTypesLetBrowsersRunScriptsAndFonts)
{
    EXPECT_EQ(MimeType("/w/script.js"), "text/javascript");
    EXPECT_EQ(MimeType("/w/favicon.ico"), "image/x-icon");
    EXPECT_EQ(MimeType("/f/a.ttf"), "font/ttf");
    EXPECT_EQ(MimeType("/w/index.html"), "text/html");
    EXPECT_EQ(MimeType("/w/Logo.png"), "image/png");
    EXPECT_EQ(MimeType("/w/a.jpg"), "image/jpeg");
    EXPECT_EQ(MimeType("/w/a.jpeg"), "image/jpeg");
    // A name without an extension falls back to plain text.
    EXPECT_EQ(MimeType("/w/readme"), "text/plain");
}

TEST(WebRules, FontPagesAreOneSafeName)
{
    // The extension is matched without regard to case, and the name may hold letters, digits, a
    // hyphen and an underscore.
    EXPECT_TRUE(IsFontPage("/DejaVuSans-Bold_1.TTF"));
    // A page must be one name directly below the root: a further slash, even at the end, a blank,
    // a name of dots or another extension is refused.
    for (const char* page : {"/../x.ttf", "/a/b.ttf", "/..ttf", "/a b.ttf", "/x.ttf/", "/x.png"}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(IsFontPage(page));
    }
}

TEST(WebRules, FormAndCookieValues)
{
    EXPECT_EQ(UrlDecode("a%20b%2fc+d"), "a b/c+d");
    EXPECT_EQ(UrlDecode("%41"), "A");
    // UrlDecode gives no value for a cut or non-hexadecimal escape. PasswordOfForm keeps such text
    // as typed instead, so a password of 100% still works when it arrives unencoded.
    EXPECT_EQ(UrlDecode("abc%"), std::nullopt);
    EXPECT_EQ(UrlDecode("abc%4"), std::nullopt);
    EXPECT_EQ(UrlDecode("%zz"), std::nullopt);

    // The form as browsers send it (application/x-www-form-urlencoded).
    const std::pair<const char*, std::optional<std::string>> forms[] = {
        {"p=se%63ret", "secret"},
        {"p=two+words", "two words"},
        {"p=a%2Bb", "a+b"},
        {"p=pw;rest", "pw;rest"},
        {"x=1&p=pw&a=1", "pw"},
        {"p=demo&a=1", "demo"},
        {"xp=demo", std::nullopt},
        {"a=p=demo", std::nullopt},
        {"%70=encoded+name", "encoded name"},
        {"p=", ""},
        {"p", ""},
        {"p=100%", "100%"},
        {"p=%zz", "%zz"},
        {"p=%C3%A4%E2%82%AC", "\xC3\xA4\xE2\x82\xAC"},
        {"p=first&p=second", "first"},
        {"nothing", std::nullopt},
        {"", std::nullopt},
    };
    // Only the ampersand separates fields, so pw;rest stays whole. Field names are decoded before
    // they are compared, which makes %70 a p, and the first p wins. A bare p is an empty password,
    // which differs from no password field at all.
    for (const auto& [body, password] : forms) {
        SCOPED_TRACE(body);
        EXPECT_EQ(PasswordOfForm(body), password);
    }

    // Blanks around names and values are dropped and the first cookie of the name wins. The name
    // must match as a whole, so SIDE and xSID do not count as SID.
    EXPECT_EQ(CookieValue(" a = 1 ;  SID = {X} ; SID=second", "SID"), "{X}");
    EXPECT_EQ(CookieValue("SIDE=1; xSID=2", "SID"), std::nullopt);
    EXPECT_EQ(CookieValue("", "SID"), std::nullopt);
}

TEST(WebRules, HostHeadersGiveOnlyAHost)
{
    // The port is cut off but must still be valid: 0 and 99999 lie outside 1 to 65535 and refuse
    // the whole header. IPv6 addresses keep their brackets, so a port can be added again without
    // ambiguity.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"panel", "panel"},
        {"panel:8080", "panel"},
        {"10.0.0.7", "10.0.0.7"},
        {"[::1]:80", "[::1]"},
        {"[fe80::1]", "[fe80::1]"},
        {"", std::nullopt},
        {"evil.com/x", std::nullopt},
        {"panel:0", std::nullopt},
        {"panel:99999", std::nullopt},
        {"a\r\nSet-Cookie: x", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"user@panel", std::nullopt},
    };
    for (const auto& [header, host] : cases) {
        SCOPED_TRACE(header);
        EXPECT_EQ(HostOfHeader(header), host);
    }
}

TEST(WebRules, OnlyThePanelsOwnPageIsItsOrigin)
{
    struct Case
    {
        const char* origin;
        const char* host;
        bool own;
    };
    const Case cases[] = {
        {"https://panel:8443", "panel:8443", true},
        {"https://PANEL:8443", "panel:8443", true},
        {"https://panel", "panel:443", true},
        {"https://panel:443", "panel", true},
        {"https://[::1]:8443", "[::1]:8443", true},
        {"https://panel:9443", "panel:8443", false}, // another port of the same host
        {"http://panel:8443", "panel:8443", false},
        {"https://evil:8443", "panel:8443", false},
        {"https://panel:8443.evil", "panel:8443", false},
        {"https://panel:8443/x", "panel:8443", false},
        {"null", "panel:8443", false},
        {"", "panel:8443", false},
        {"https://panel:8443", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " at " + c.host);
        EXPECT_EQ(IsOwnOrigin(c.origin, c.host), c.own);
    }
}

TEST(WebRules, RedirectPathsAreEncodedAgain)
{
    EXPECT_EQ(PercentEncode("/demo/index.html", false), "/demo/index.html");
    // Carriage return and line feed become %0D%0A, so a decoded path cannot start a new header
    // line in the redirect.
    EXPECT_EQ(PercentEncode("/a b\r\nSet-Cookie:x", false), "/a%20b%0D%0ASet-Cookie:x");
    EXPECT_EQ(PercentEncode("/a?b#c", false), "/a%3Fb%23c");
    // With true the text is treated as a query, where the question mark stays; in a path it would
    // begin the query and is written as %3F.
    EXPECT_EQ(PercentEncode("x=1&y=?", true), "x=1&y=?");
    EXPECT_EQ(PercentEncode("\xC3\xA4", false), "%C3%A4");
}

TEST(WebSessions, IdsRoundTripInTheBracedForm)
{
    SessionId id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        // The bytes become 00, 11, 22 up to FF, so each pair of digits in the text shows which
        // byte it came from.
        id[i] = static_cast<std::uint8_t>(i * 17);
    }
    const std::string text = SessionIdText(id);
    // The first three groups are written with their lowest byte last: bytes 0 to 3 give 33221100,
    // then come 5544 and 7766. The other eight bytes keep their order.
    EXPECT_EQ(text, "{33221100-5544-7766-8899-AABBCCDDEEFF}");
    EXPECT_EQ(ParseSessionId(text), id);
    std::string lower = text;
    for (char& c : lower) {
        // The inner cast is needed because tolower is undefined for negative values other than
        // EOF, and char may be signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(ParseSessionId(lower), id);
    // In turn: no braced form, one digit short, a digit in place of a hyphen, and a letter that is
    // not hexadecimal.
    for (const char* bad :
         {"abc", "{33221100-5544-7766-8899-AABBCCDDEEF}", "{33221100-5544-7766-8899AAABBCCDDEEFF}",
          "{3322110G-5544-7766-8899-AABBCCDDEEFF}"}) {
        EXPECT_EQ(ParseSessionId(bad), std::nullopt) << bad;
    }
    EXPECT_FALSE(IsZero(NewSessionId()));
    EXPECT_NE(NewSessionId(), NewSessionId());
}

TEST(WebSessions, ReleasedSessionsExpireAndTheListStaysBounded)
{
    std::uint32_t now = 5;
    // The clock captures now by reference, so each assignment below moves the table's time.
    SessionTable table([&] { return now; });
    const SessionId a = NewSessionId();
    EXPECT_FALSE(table.IsAuthenticated(a, "/line1", true));
    EXPECT_FALSE(table.IsAuthenticated(SessionId{}, "/line1", true));
    table.Add(a, "/line1");
    EXPECT_TRUE(table.IsAuthenticated(a, "/line1", true));
    // A session counts only for the path it was added with.
    EXPECT_FALSE(table.IsAuthenticated(a, "/line2", true));

    // Released: accepted within the lifetime, refused after it.
    table.Release(a, "/line1");
    // Exactly the lifetime is still accepted and one tick more is refused. The refused check also
    // removes the entry, as the size of 0 shows.
    now += SessionTable::ReleasedLifetimeMs;
    EXPECT_TRUE(table.IsAuthenticated(a, "/line1", false));
    now += 1;
    EXPECT_FALSE(table.IsAuthenticated(a, "/line1", false));
    EXPECT_EQ(table.Size(), 0u);

    // A login that no connection uses expires as a released session does.
    table.Add(a, "/line1");
    now += SessionTable::ReleasedLifetimeMs + 1;
    EXPECT_FALSE(table.IsAuthenticated(a, "/line1", false));

    // In use never expires; a release at tick 0 still counts as released.
    table.Add(a, "/line1");
    // Passing true marks the session as in use, which stops its expiry until Release; passing
    // false only asks.
    EXPECT_TRUE(table.IsAuthenticated(a, "/line1", true));
    now += 10 * SessionTable::ReleasedLifetimeMs;
    EXPECT_TRUE(table.IsAuthenticated(a, "/line1", false));
    // If 0 stood for "not released", this session would look in use and never expire.
    now = 0;
    table.Release(a, "/line1");
    now = SessionTable::ReleasedLifetimeMs + 2;
    EXPECT_FALSE(table.IsAuthenticated(a, "/line1", false));

    // Above 1000 entries every unused one goes at the next check.
    now = 100;
    // The last slot holds the one session in use. The 1000 unused ones bring the table to 1001
    // entries, one above the limit.
    std::vector<SessionId> ids(1001);
    ids[1000] = NewSessionId();
    table.Add(ids[1000], "/line1");
    EXPECT_TRUE(table.IsAuthenticated(ids[1000], "/line1", true));
    for (int i = 0; i < 1000; ++i) {
        ids[static_cast<std::size_t>(i)] = NewSessionId();
        table.Add(ids[static_cast<std::size_t>(i)], "/line1");
    }
    table.Release(ids[0], "/line1");
    // This session was released at the current tick and has its whole lifetime left, yet the check
    // clears it with the other unused ones.
    EXPECT_FALSE(table.IsAuthenticated(ids[0], "/line1", false));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_TRUE(table.IsAuthenticated(ids[1000], "/line1", false));
    table.Remove(ids[1000], "/line1");
    EXPECT_EQ(table.Size(), 0u);

    // Logins that are never checked again cannot grow the table without end.
    for (std::size_t i = 0; i < SessionTable::MaxSessions + 10; ++i) {
        // No check runs in this loop, so Add has to keep the bound itself.
        table.Add(NewSessionId(), "/line1");
    }
    EXPECT_LE(table.Size(), SessionTable::MaxSessions);
}

TEST(WebSessions, TheLifetimeOfUnusedSessionsIsASetting)
{
    std::uint32_t now = 1;
    // The second argument replaces the default lifetime, with the same edge: accepted at 2000
    // ticks, refused at 2001.
    SessionTable table([&] { return now; }, 2000);
    const SessionId id = NewSessionId();
    table.Add(id, "/line1");
    now += 2000;
    EXPECT_TRUE(table.IsAuthenticated(id, "/line1", false));
    now += 1;
    EXPECT_FALSE(table.IsAuthenticated(id, "/line1", false));
}

// Writes the lowest byte first whatever the machine's own order: 256 becomes the bytes 00 01 00
// 00.
std::string U32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    }
    return s;
}

// The head is four numbers and a digest of 20 bytes, 36 in all, followed by the three texts
// without terminators. next is counted from the start of the file, and 0 ends the chain.
std::string Record(std::uint32_t next, const std::string& name, const std::string& group,
                   const std::string& path, char digestByte = 0)
{
    return U32(next) + U32(static_cast<std::uint32_t>(name.size())) +
           U32(static_cast<std::uint32_t>(group.size())) +
           U32(static_cast<std::uint32_t>(path.size())) + std::string(20, digestByte) + name +
           group + path;
}

TEST(WebVisuConfig, ReadsTheChainAndRefusesDamage)
{
    const std::string first = Record(0, "Line1", "G", "/line1", 7);
    // The value of next does not change a record's size, so the size of first, 36 + 5 + 1 + 6 =
    // 48, is where the second record begins.
    const std::string chain =
        Record(static_cast<std::uint32_t>(first.size()), "Line1", "G", "/line1", 7);
    const std::string second = Record(0, "Main", "G", "/");
    VisuMap map;
    ASSERT_TRUE(ParseVisuConfig(chain + second, map));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("/line1").name, "Line1");
    EXPECT_TRUE(map.at("/line1").authenticationRequired);
    EXPECT_FALSE(map.at("/").authenticationRequired);

    // Each record's next position must lie behind it: a chain back would loop for ever.
    const std::string loop = Record(0, "A", "G", "/a");
    // Each entry breaks one rule. The text of 256 bytes is really there, so only the length limit
    // can refuse it. The records of the loops are 40 bytes long, so a second record with next 40
    // points to itself; the chain back uses 1 because 0 would end it.
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"cut head", first.substr(0, 20)},
        {"cut text", first.substr(0, first.size() - 1)},
        {"length above 255",
         U32(0) + U32(256) + U32(0) + U32(0) + std::string(20, '\0') + std::string(256, 'x')},
        {"points to itself", Record(static_cast<std::uint32_t>(loop.size()), "A", "G", "/a") +
                                 Record(static_cast<std::uint32_t>(loop.size()), "B", "G", "/b")},
        {"points back to the first",
         Record(static_cast<std::uint32_t>(loop.size()), "A", "G", "/a") +
             Record(1, "B", "G", "/b")},
        {"points outside", Record(1000, "A", "G", "/a")},
    };
    for (const auto& [what, content] : damaged) {
        SCOPED_TRACE(what);
        VisuMap none;
        EXPECT_FALSE(ParseVisuConfig(content, none));
    }
}

TEST(WebCloseRequest, ReasonsAreCutTo123Bytes)
{
    // A WebSocket control frame carries at most 125 bytes, of which the close code takes two; the
    // 124th byte here is for the terminator.
    char area[124];
    CloseRequest request{CloseNotStarted, std::string(200, 'r')};
    EXPECT_EQ(request.WriteReason(area), 123u);
    EXPECT_EQ(std::strlen(area), 123u);
    const CloseRequest ended = ProcessEndedClose(3);
    EXPECT_EQ(ended.code, 4002);
    EXPECT_EQ(ended.WriteReason(area), 1u);
    // The buffer still holds the long reason from before, so this also shows that the short one is
    // terminated.
    EXPECT_STREQ(area, "3");
}

TEST(DaemonLinkProof, AnswersOnlyTheirOwnChallenge)
{
    const H2H::Credentials credentials = H2H::Hello::NewCredentials();
    H2H::Challenge challenge{};
    H2H::Hello::FillRandom(challenge.data(), challenge.size());
    const std::string text = H2H::DaemonLink::ChallengeText(challenge);
    ASSERT_EQ(H2H::DaemonLink::ParseChallenge(text), challenge);
    // With its first character gone the text no longer parses.
    EXPECT_EQ(H2H::DaemonLink::ParseChallenge(text.substr(1)), std::nullopt);

    const std::string answer = H2H::DaemonLink::AnswerText(credentials, challenge);
    const auto parsed = H2H::DaemonLink::ParseAnswer(answer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, credentials.id);
    EXPECT_EQ(parsed->proof, H2H::DaemonLink::Proof(credentials.secret, challenge, credentials.id));
    // Not the link hello's proof, and not the proof of another challenge.
    EXPECT_NE(parsed->proof,
              H2H::Hello::ClientProof(credentials.secret, challenge, credentials.id));
    // One flipped bit is the smallest difference between two challenges, and it must already
    // change the proof.
    H2H::Challenge other = challenge;
    other[0] ^= 1;
    EXPECT_NE(parsed->proof, H2H::DaemonLink::Proof(credentials.secret, other, credentials.id));
    // Trailing text is refused, so an answer has to match in its full length.
    EXPECT_EQ(H2H::DaemonLink::ParseAnswer(answer + "0"), std::nullopt);
    EXPECT_EQ(H2H::DaemonLink::ParseAnswer("AUTH x"), std::nullopt);
}

} // namespace
