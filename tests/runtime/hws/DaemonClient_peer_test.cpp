// The web-server process's daemon client against a stand-in daemon on loopback: pairing, the
// chunked writes, the browser's messages, the ping and inactivity watches and the frame pacing.
#include <hws/DaemonClient.h>
#include <hws/WebGraphicsWrapper.h>

#include <support/ClosedPort.h>
#include <support/FakeDaemon.h>
#include <support/FakeDaemonClientHost.h>
#include <support/LogCapture.h>
#include <support/ManualClock.h>

#include <h2h/DaemonLinkProof.h>
#include <services/LogSetup.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace WebInterface;
using Halyard::Test::FakeDaemon;
using Messages = std::vector<FakeDaemon::Message>;

namespace {

// Builds a browser message as 32-bit words, each stored low byte first: Binary({2, 5}) gives the
// bytes 2 0 0 0 5 0 0 0, a type followed by its argument.
std::vector<uint8_t> Binary(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        // Grow first, then take the pointer: resize may move the storage, so an address taken
        // before it could dangle.
        bytes.resize(bytes.size() + 4);
        PutU32(bytes.data() + bytes.size() - 4, w);
    }
    return bytes;
}

// Type 10 to 12: type, signed 16-bit x, unsigned 16-bit y.
std::vector<uint8_t> Pointer(uint32_t type, int16_t x, uint16_t y)
{
    std::vector<uint8_t> bytes(8);
    PutU32(bytes.data(), type);
    // The cast keeps the bit pattern, so -5 is stored as 65531. A receiver that read it back as
    // unsigned would clamp it to the right edge instead of to 0.
    PutU16(bytes.data() + 4, static_cast<uint16_t>(x));
    PutU16(bytes.data() + 6, y);
    return bytes;
}

// Counts exact matches among text messages. Binary messages are left out, even if their bytes
// happen to spell the same text.
size_t CountText(const Messages& messages, const std::string& text)
{
    size_t n = 0;
    for (const auto& m : messages)
        n += !m.binary && m.Text() == text;
    return n;
}

// Returns the first binary message of the type, or null if there is none. Messages under four
// bytes are passed over before the type is read. The pointer goes into the given vector, so a
// caller that reads the bytes must keep that vector alive, as the image and font test does with
// its own copy.
const FakeDaemon::Message* FindBinary(const Messages& messages, uint32_t type)
{
    for (const auto& m : messages)
        if (m.binary && m.bytes.size() >= 4 && GetU32(m.bytes.data()) == type)
            return &m;
    return nullptr;
}

class DaemonLink : public ::testing::Test
{
protected:
    DaemonLink() : credentials(H2H::Hello::NewCredentials()), client(credentials)
    {
        client.SetHost(&host);
        // 7 is the window number that posted messages must carry; the pointer test checks it.
        client.SetInputWindow(&queue, 7);
        client.SetPeerHandler([this](const std::string& peer) { peers.push_back(peer); });
    }

    // Connects, answers the challenge and takes the browser's "READY".
    void MakeReady()
    {
        // The ASSERT macros return from the function they stand in, which is why this helper and
        // Deliver return void. A failure here ends the helper, not the calling test's body.
        ASSERT_TRUE(client.Connect("line1", static_cast<uint16_t>(daemon.Port())));
        ASSERT_TRUE(daemon.ServeUntil(client, [](const Messages& m) { return !m.empty(); }))
            << "no answer to the challenge";
        // READY is sent once the client's answer has arrived, so the link passes through its
        // states in the order of a real pairing.
        daemon.SendText("READY");
        ASSERT_TRUE(client.WaitUntilConnected());
        ASSERT_TRUE(client.IsConnected());
    }

    // Sends a browser message and services the client until it was handled.
    void Deliver(std::vector<uint8_t> bytes)
    {
        // The PING travels behind the message on the same connection, so the PONG shows that the
        // client has already worked through the message. This also makes "nothing happened"
        // testable, since silence alone would prove nothing.
        daemon.SendBinary(std::move(bytes));
        daemon.SendText("PING");
        // The PONGs counted so far are the baseline. Without it, the answer to an earlier Deliver
        // would end the wait at once; with one PONG already there, the wait goes on until there
        // are two.
        const size_t pongs = CountText(daemon.Messages(), "PONG");
        ASSERT_TRUE(daemon.ServeUntil(
            client, [pongs](const Messages& m) { return CountText(m, "PONG") > pongs; }));
    }

    // Takes the messages out of the queue while reading them, so a second call returns just what
    // was posted in between.
    std::vector<Platform::Message> Posted()
    {
        std::vector<Platform::Message> out;
        Platform::Message m;
        while (queue.Peek(m, 0, 0, 0, Platform::PeekMode::Remove))
            out.push_back(m);
        return out;
    }

    FakeDaemon daemon;
    // Must stay declared before client: members are initialised in the order of declaration, and
    // the client is constructed from these credentials.
    H2H::Credentials credentials;
    Halyard::Test::FakeDaemonClientHost host;
    Platform::MessageQueue queue;
    DaemonClient client;
    std::vector<std::string> peers;
};

} // namespace

TEST_F(DaemonLink, PairingAnswersTheChallengeFirstAndNothingGoesOutBeforeReady)
{
    ASSERT_GT(daemon.Port(), 0);
    ASSERT_TRUE(client.Connect("line1", static_cast<uint16_t>(daemon.Port())));
    ASSERT_TRUE(daemon.ServeUntil(client, [](const Messages& m) { return !m.empty(); }));
    EXPECT_FALSE(client.IsConnected()) << "established is not ready";
    // Sent between the connection and READY. The value 99 must not reach the daemon, neither now
    // nor later.
    client.Send(WebMessage{WebMessage::Binary, Binary({99})});

    daemon.SendText("READY");
    ASSERT_TRUE(client.WaitUntilConnected());
    client.Send(WebMessage{WebMessage::Binary, Binary({100})});
    ASSERT_TRUE(daemon.ServeUntil(client, [](const Messages& m) { return m.size() >= 2; }));

    const Messages messages = daemon.Messages();
    ASSERT_EQ(2u, messages.size()) << "the message sent before READY was dropped";
    const std::string auth = messages[0].Text();
    // The expected proof is worked out here from the launch secret, the daemon's challenge and the
    // id, then compared as text with what the client sent.
    const H2H::Digest proof =
        H2H::DaemonLink::Proof(credentials.secret, daemon.GetChallenge(), credentials.id);
    // Two lower-case digits per byte, high half first: 0x0A becomes "0a".
    std::string hex;
    for (uint8_t b : proof) {
        static const char Digits[] = "0123456789abcdef";
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    EXPECT_EQ("AUTH " + H2H::Hello::IdText(credentials.id) + " " + hex, auth);
    // Needed besides the count: had 99 been held back and sent after READY, it could be the second
    // message while the total was still two.
    EXPECT_EQ(100u, GetU32(messages[1].bytes.data()));
    // Comparing the whole vector also checks that the peer handler ran exactly once.
    EXPECT_EQ((std::vector<std::string>{"192.0.2.7"}), peers);

    // A second challenge (a browser's text relayed) is not signed.
    daemon.SendText(daemon.ChallengeText());
    // Its PONG shows that the repeated challenge sent ahead of it was handled too. Signing the
    // same challenge again would give the same text and raise the count to 2.
    Deliver(Binary({20, 0, 0, 0}));
    EXPECT_EQ(1u, CountText(daemon.Messages(), auth));
}

// Calls the static answer function directly, with no connection, so its text can be checked for
// fixed credentials.
TEST_F(DaemonLink, AnswersAreTheProofOfTheLaunchSecret)
{
    H2H::Credentials known{0x0A0B0C0Du, {}};
    for (size_t i = 0; i < known.secret.size(); ++i)
        known.secret[i] = static_cast<uint8_t>(i);
    const std::string challenge(64, 'f');
    const std::string answer = DaemonConnection::AnswerChallenge(known, challenge);
    // "AUTH " takes 5 characters, the id 8 hex digits, then one space and 64 hex digits of proof:
    // 78 in all. The proof therefore starts at offset 14.
    ASSERT_EQ(5u + 8u + 1u + 64u, answer.size());
    EXPECT_EQ("AUTH 0a0b0c0d ", answer.substr(0, 14));
    // Secret and challenge stay the same and just the id differs. Comparing from offset 14 skips
    // the printed id, so a difference shows that the id goes into the proof itself.
    H2H::Credentials other = known;
    other.id = 1;
    EXPECT_NE(answer.substr(14), DaemonConnection::AnswerChallenge(other, challenge).substr(14));
    // One digit short, one too many, and the right length with a character that is not hex. Each
    // gives an empty answer instead of a proof over a malformed challenge.
    for (const std::string& bad :
         {std::string(63, 'f'), std::string(65, 'f'), std::string(64, 'g')})
        EXPECT_EQ("", DaemonConnection::AnswerChallenge(known, bad)) << bad;
}

TEST_F(DaemonLink, LargeMessagesGoOutInChunksOf4096)
{
    MakeReady();
    std::vector<uint8_t> big(10000);
    // 7 is odd, so any 256 neighbouring bytes are all different and a byte lost or doubled at a
    // chunk border shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    client.Send(WebMessage{WebMessage::Binary, big});
    // The first message is the answer to the challenge, hence at least two. The size check waits
    // until the chunks have been joined into the full message.
    ASSERT_TRUE(daemon.ServeUntil(
        client, [](const Messages& m) { return m.size() >= 2 && m.back().bytes.size() == 10000; }));
    EXPECT_EQ(big, daemon.Messages().back().bytes);
    const auto frames = daemon.Frames();
    // Keeps the subtraction below from wrapping round; the answer to the challenge has left frames
    // of its own in front.
    ASSERT_GE(frames.size(), 3u);
    const FakeDaemon::Frame* last = &frames[frames.size() - 3];
    // 10000 bytes are cut as 4096 + 4096 + 1808.
    EXPECT_EQ(4096u, last[0].bytes.size());
    EXPECT_EQ(4096u, last[1].bytes.size());
    EXPECT_EQ(1808u, last[2].bytes.size());
    // In WebSocket fragmentation the first frame alone names the kind of message, the following
    // ones carry opcode 0, and the last one alone has the final flag. Other values would make the
    // receiver see separate or broken messages.
    EXPECT_EQ(2, last[0].opcode) << "binary";
    EXPECT_EQ(0, last[1].opcode) << "continuation";
    EXPECT_EQ(0, last[2].opcode) << "continuation";
    EXPECT_TRUE(last[0].first);
    EXPECT_FALSE(last[1].first) << "continuation";
    EXPECT_FALSE(last[2].first) << "continuation";
    EXPECT_FALSE(last[0].final);
    EXPECT_FALSE(last[1].final);
    EXPECT_TRUE(last[2].final);
}

TEST_F(DaemonLink, PointerAndKeysBecomeWindowMessagesInsideTheDisplay)
{
    MakeReady();
    struct Case
    {
        std::vector<uint8_t> bytes;
        uint32_t message;
        uintptr_t wParam;
        int x;
        int y;
    };
    // A key message has the type at 0 and a 16-bit character at 4; the last two bytes stay zero.
    std::vector<uint8_t> key(8, 0);
    PutU32(key.data(), 19);
    PutU16(key.data() + 4, 'A');
    // The display is 800 x 480, so positions end at 799 and 479. The third case is clamped on both
    // axes, from (-5, 60000) to (0, 479), and the last one on x, from 32767 to 799. A move reports
    // the left button as held; button down and up carry no key state.
    const std::vector<Case> cases = {
        {Pointer(10, 100, 50), Platform::Msg::MouseMove, Platform::MouseKey::Left, 100, 50},
        {Pointer(11, 799, 479), Platform::Msg::LButtonDown, 0, 799, 479},
        {Pointer(12, -5, 60000), Platform::Msg::LButtonUp, 0, 0, 479},
        {Pointer(10, 32767, 0), Platform::Msg::MouseMove, Platform::MouseKey::Left, 799, 0},
    };
    for (const Case& c : cases) {
        Deliver(c.bytes);
        const auto posted = Posted();
        // Exactly one: the queue was emptied in the previous round, so a doubled message would
        // show here.
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(7u, posted[0].window);
        EXPECT_EQ(c.message, posted[0].message);
        EXPECT_EQ(c.wParam, posted[0].wParam);
        EXPECT_EQ(Platform::MakePointParam(c.x, c.y), posted[0].lParam) << c.x << "," << c.y;
    }
    Deliver(key);
    const auto typed = Posted();
    ASSERT_EQ(1u, typed.size());
    EXPECT_EQ(Platform::Msg::Char, typed[0].message);
    EXPECT_EQ(uintptr_t{'A'}, typed[0].wParam);
}

TEST_F(DaemonLink, ShortBinaryMessagesAreIgnoredWithAnInfoLine)
{
    Halyard::Test::LogCapture log;
    OpenLogOutput(log.FileName());
    MakeReady();
    std::vector<uint8_t> shortPointer = Pointer(10, 1, 1);
    // Six bytes hold the type and x but no y.
    shortPointer.resize(6);
    // After the cut pointer come two bytes that cannot even hold a type, a repaint request with 8
    // of its 12 bytes, and an image and a font request without their id.
    for (const auto& bytes :
         {shortPointer, std::vector<uint8_t>{10, 0}, Binary({13, 0}), Binary({2}), Binary({15})}) {
        // The PONG that Deliver waits for also shows that the link survives each of these
        // messages.
        Deliver(bytes);
        EXPECT_TRUE(Posted().empty());
    }
    EXPECT_EQ(nullptr, FindBinary(daemon.Messages(), 21)) << "no image answer";
    EXPECT_EQ(nullptr, FindBinary(daemon.Messages(), 14)) << "no font answer";
    EXPECT_TRUE(host.invalidated.empty());
    EXPECT_NE(std::string::npos, log.Text().find("shorter than its layout"));
}

TEST_F(DaemonLink, ImageAndFontRequestsAreAnswered)
{
    MakeReady();
    // Id 5 has data while 6 is left out, so both kinds of image answer occur below.
    host.images[5] = {1, 2, 3, 4, 5};
    host.fonts[3] = {"DejaVuSans.TTF", "DejaVu Sans"};
    Deliver(Binary({2, 5}));
    Deliver(Binary({2, 6}));
    Deliver(Binary({15, 3}));
    const Messages messages = daemon.Messages();
    const auto* image = FindBinary(messages, 1);
    ASSERT_NE(nullptr, image);
    // Type 1, id 5 and length 5 as 32-bit words, then the data. Those 17 bytes are padded with
    // zeros to 20; the length field still says 5, so the receiver can tell data from padding.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}),
              image->bytes);
    const auto* missing = FindBinary(messages, 21);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(Binary({21, 6}), missing->bytes);
    const auto* font = FindBinary(messages, 14);
    ASSERT_NE(nullptr, font);
    ASSERT_EQ(40u, font->bytes.size()) << "12 + 14 + 11 bytes, padded";
    EXPECT_EQ(3u, GetU32(font->bytes.data() + 4));
    // The names follow each other without a separator, so these two lengths are what tells them
    // apart: 14 bytes from offset 12, then 11 up to offset 37.
    EXPECT_EQ(14, GetU16(font->bytes.data() + 8));
    EXPECT_EQ(11, GetU16(font->bytes.data() + 10));
    EXPECT_EQ("dejavusans.ttfdejavu sans",
              std::string(font->bytes.begin() + 12, font->bytes.begin() + 37))
        << "both names lower-cased";
}

TEST_F(DaemonLink, StreamStopAndResumeLanguageAndApplicationState)
{
    MakeReady();
    std::vector<std::string> states;
    client.SetAppStateHandler([&states](const std::string& s) { states.push_back(s); });

    Deliver(Binary({17}));
    EXPECT_EQ(500u, client.GetFrameInterval());
    EXPECT_FALSE(client.IsStreaming());
    // The command is queued while the stream is stopped. The flush has to discard it, or the list
    // would grow for as long as the stop lasts.
    client.QueueDrawCommand(std::make_unique<LineCommand>(0, 0, 1, 1, 1, 0));
    client.FlushDrawCommands();
    EXPECT_TRUE(client.GetDrawCommands().Empty()) << "a stopped stream sends nothing";
    // What was drawn during the stop is gone, so resuming asks the host for the whole display
    // instead of just the next change.
    Deliver(Binary({18}));
    EXPECT_EQ(40u, client.GetFrameInterval());
    EXPECT_TRUE(client.IsStreaming());
    ASSERT_EQ(1u, host.invalidated.size());
    EXPECT_EQ((std::array<float, 4>{0, 0, 800, 480}), host.invalidated[0]) << "a full repaint";

    // Type, then x, y, width and height in 16 bits each. The host gets corners instead: 10 + 30 =
    // 40 and 20 + 40 = 60.
    std::vector<uint8_t> repaint(12);
    PutU32(repaint.data(), 13);
    PutU16(repaint.data() + 4, 10);
    PutU16(repaint.data() + 6, 20);
    PutU16(repaint.data() + 8, 30);
    PutU16(repaint.data() + 10, 40);
    Deliver(repaint);
    EXPECT_EQ((std::array<float, 4>{10, 20, 40, 60}), host.invalidated.back());

    client.OnLanguageChanged(1);
    client.OnLanguageChanged(1);
    client.OnLanguageChanged(2);
    // The handler receives what follows the prefix, so an empty state arrives as an empty string
    // and a line break is kept.
    daemon.SendText("APP_STATE:");
    daemon.SendText("APP_STATE:[x]\na=1");
    // Flushes the two state texts sent before it through the client before the results are read.
    Deliver(Binary({20, 0, 0, 0}));
    size_t languageMessages = 0;
    for (const auto& m : daemon.Messages())
        languageMessages += m.binary && m.bytes == Binary({16});
    EXPECT_EQ(2u, languageMessages) << "two changes to the same language send one message";
    EXPECT_EQ((std::vector<std::string>{"", "[x]\na=1"}), states);
}

TEST_F(DaemonLink, InactivityDropsTheLinkAfterTheTimeout)
{
    Halyard::Test::ManualClock clock;
    // Installed before the link is made ready, so that the times the client notes belong to this
    // clock.
    Halyard::Test::ScopedClock installed(clock);
    MakeReady();
    client.SetInactivityTimeout(600);
    // Lets time pass in steps of at most 20 s with a PING after each, below the 30 s of the ping
    // watch, so that just the inactivity watch can fire. 590000 ms make 29 full steps and one of
    // 10 s. Returns false as soon as a PING goes unanswered.
    const auto pingFor = [&](int64_t ms) {
        for (int64_t done = 0; done < ms; done += 20000) {
            clock.AdvanceMs(std::min<int64_t>(20000, ms - done));
            daemon.SendText("PING");
            const size_t pongs = CountText(daemon.Messages(), "PONG");
            if (!daemon.ServeUntil(
                    client, [pongs](const Messages& m) { return CountText(m, "PONG") > pongs; }))
                return false;
        }
        return true;
    };
    // Before the first packet: 40 minutes without input keep the link.
    ASSERT_TRUE(pingFor(2400000));
    EXPECT_TRUE(client.IsConnected());
    // The first draw packet starts the inactivity time; the 40 minutes before it did not count.
    client.QueueDrawCommand(std::make_unique<LineCommand>(0, 0, 1, 1, 1, 0));
    client.FlushDrawCommands();
    ASSERT_TRUE(daemon.ServeUntil(client, [](const Messages& m) { return FindBinary(m, 3); }));

    ASSERT_TRUE(pingFor(590000));
    Deliver(Pointer(10, 1, 1));
    Posted();
    // 1180 s have now passed since the first packet, nearly twice the timeout, so the link is
    // alive only because of the pointer message halfway.
    ASSERT_TRUE(pingFor(590000)) << "input restarted the timer";
    // 610 s since the last input, yet 20 s since the last PING, so it is the inactivity watch that
    // ends the link.
    clock.AdvanceMs(20000);
    EXPECT_FALSE(client.Service(0)) << "600 s without input";
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(1, host.shutDowns);
}

TEST_F(DaemonLink, ThePingWatchDropsASilentDaemon)
{
    Halyard::Test::LogCapture log;
    OpenLogOutput(log.FileName());
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock installed(clock);
    MakeReady();
    // The PING inside Deliver sets the moment from which the silence is measured.
    Deliver(Binary({20, 0, 0, 0}));
    clock.AdvanceMs(30000);
    EXPECT_TRUE(client.Service(0)) << "30 s are still within the watch";
    // The limit itself still passes; 30001 ms is the first value that drops the link.
    clock.AdvanceMs(1);
    EXPECT_FALSE(client.Service(0));
    EXPECT_EQ(1, host.shutDowns) << "the process ends its GUI";
    EXPECT_NE(std::string::npos, log.Text().find("Connection to daemon timeout!"));
    EXPECT_FALSE(client.Service(0)) << "no connection any more";
}

TEST_F(DaemonLink, ADaemonThatClosesEndsTheGui)
{
    MakeReady();
    daemon.Close();
    // Real time, as no manual clock is installed here. The deadline keeps a client that misses the
    // close from looping forever; the checks below then fail instead.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (client.Service(20) && std::chrono::steady_clock::now() < end) {
    }
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(1, host.shutDowns);
}

// The link's context keeps a table of a few descriptors, not one of every descriptor the process
// may open: a socket numbered far above the table's size still works.
TEST_F(DaemonLink, ALinkWhoseSocketIsNumberedAboveItsTableWorks)
{
    std::vector<int> held;
    // The system hands out the lowest free descriptor number, so holding 300 pushes the link's
    // socket, opened afterwards, above 256.
    for (int i = 0; i < 300; ++i)
        held.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // Also fails if the opens ran out of descriptors, as the last entry would be -1.
    ASSERT_GT(held.back(), 256);
    MakeReady();
    Deliver(Pointer(DaemonClient::PointerMove, 5, 6));
    for (int fd : held)
        ::close(fd);
    const auto posted = Posted();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(Platform::Msg::MouseMove, posted[0].message);
}

TEST(DaemonClientConnect, NoDaemonOnThePort)
{
    DaemonClient client(std::nullopt);
    const int port = Halyard::Test::ClosedPort();
    ASSERT_GT(port, 0);
    // A refused connection may show at once or only while waiting, so both ways are accepted.
    // Either must end unconnected, with nothing left to service.
    if (client.Connect("line1", static_cast<uint16_t>(port))) {
        EXPECT_FALSE(client.WaitUntilConnected());
    }
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Service(0));
}

TEST_F(DaemonLink, PresentsArePacedByTheFrameInterval)
{
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock installed(clock);
    clock.SetTickMs(100000);
    MakeReady();
    WebGraphicsWrapper wrapper(client, 800, 480);
    // Counts draw packets, type 3. The binary flag is tested first, so text messages are not read
    // as numbers.
    const auto packets = [](const Messages& messages) {
        size_t n = 0;
        for (const auto& m : messages)
            n += m.binary && GetU32(m.bytes.data()) == 3;
        return n;
    };
    wrapper.Line(0, 0, 10, 10);
    EXPECT_TRUE(wrapper.RefreshImpl());
    ASSERT_TRUE(daemon.ServeUntil(client, [](const Messages& m) { return FindBinary(m, 3); }));
    EXPECT_EQ(1, host.flushes);

    // The interval is 40 ms and the first present went out at 100000. At 100015 the next is due in
    // 25 ms, too long to wait for, so the frame is dropped.
    clock.AdvanceMs(15);
    wrapper.Line(0, 0, 20, 20);
    EXPECT_FALSE(wrapper.RefreshImpl()) << "due in 25 ms: dropped";
    clock.AdvanceMs(20);
    const uint32_t before = clock.TickMs();
    EXPECT_TRUE(wrapper.RefreshImpl()) << "due in 5 ms: waited for";
    // The wait runs on the installed clock and moves it from 100035 to 100040, exactly one
    // interval after the first present.
    EXPECT_EQ(before + 5, clock.TickMs());
    ASSERT_TRUE(daemon.ServeUntil(client, [&](const Messages& m) { return packets(m) >= 2; }));
    EXPECT_EQ(2u, packets(daemon.Messages())) << "the dropped frame sent nothing";
    // The host was flushed for the two frames sent, not for the dropped one.
    EXPECT_EQ(2, host.flushes);
}
