// The link between real processes on loopback: h2h_peer on the other side of an in-process
// module, or a raw socket of the test that speaks the wire itself.
#include <h2h/Module.h>

#include <support/LogCapture.h>
#include <support/PipedChild.h>
#include <support/ProcessCpu.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>
#include <support/WaitFor.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

using namespace H2H;
using Halyard::Test::PipedChild;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Without a length the header announces the real payload size. A given length overrides it, so a
// test can announce bytes it never sends: Frame(4, NoReply, {}, 65) is a bare 12-byte header
// promising 65.
Bytes Frame(std::uint8_t service, Token token, const Bytes& payload,
            std::optional<std::uint32_t> length = std::nullopt)
{
    Bytes bytes(12 + payload.size());
    detail::WriteStream stream(bytes.data(), bytes.size());
    detail::MarshallHeader(
        {service, token, length.value_or(static_cast<std::uint32_t>(payload.size()))}, stream);
    detail::MarshallWriteBytes(stream, payload.data(), payload.data() + payload.size());
    return bytes;
}

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    // An empty payload becomes "-", as h2h_peer prints it, so that the field is never blank in a
    // line split by spaces.
    return text.empty() ? "-" : text;
}

// A blocking TCP socket of the test on loopback.
class RawSocket
{
public:
    // A failed connect does not throw; the caller finds out through Connected().
    explicit RawSocket(std::uint16_t port)
    {
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Takes over a descriptor that is already connected, such as one from accept, and closes it in
    // the destructor.
    explicit RawSocket(int fd) : m_Fd(fd), m_Connected(true) {}
    ~RawSocket() { close(m_Fd); }
    // The destructor closes the descriptor, so a copy would close it twice.
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connected() const { return m_Connected; }
    void Write(const Bytes& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into a failed assertion; without it SIGPIPE
        // would end the test process. The assertion leaves Write alone, and the calling test runs
        // on.
        ASSERT_EQ(send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Exactly n bytes within the time, or nothing.
    std::optional<Bytes> Read(std::size_t n, std::chrono::milliseconds limit = 10s)
    {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < n) {
            // The remaining time is worked out anew for every chunk, so a peer that sends byte by
            // byte cannot stretch the limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{m_Fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            std::uint8_t chunk[4096];
            // Asks for no more than is still missing. Bytes of a following frame stay in the
            // socket for the next Read.
            const ssize_t got = recv(m_Fd, chunk, std::min(sizeof chunk, n - bytes.size()), 0);
            if (got <= 0) {
                return std::nullopt;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }

    // True when the peer closes within the time (end of file or reset).
    bool ClosedByPeer(std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{m_Fd, POLLIN, 0};
            // Waits in slices of 50 ms, so the call can run past its limit by about one slice.
            if (poll(&fd, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t chunk[256];
            // Data that still arrives is read and thrown away, because the end of the stream shows
            // up only behind it. Don't call this before reading a frame that matters.
            const ssize_t got = recv(m_Fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return true;
            }
        }
        return false;
    }

private:
    int m_Fd = -1;
    bool m_Connected = false;
};

// HMAC-SHA256 over the label, the 32 random bytes and the id, computed here with OpenSSL so that
// the proofs are checked against the wire format and not against the code under test.
Digest Mac(const Secret& secret, const std::string& label, const Challenge& random,
           std::uint32_t id)
{
    Bytes message(label.begin(), label.end());
    message.insert(message.end(), random.begin(), random.end());
    for (int i = 0; i < 4; ++i) {
        // The id goes in with its low byte first: 0x01020304 becomes 04 03 02 01. Both sides must
        // use the same order or no proof matches.
        message.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    }
    Digest digest{};
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), message.data(),
         message.size(), digest.data(), &size);
    return digest;
}

// The client's hello on service 0: id (4 bytes), proof (32) and its own nonce (32), 68 bytes in
// all or 80 with the header. The nonce is what the daemon has to prove itself over.
Bytes Answer(std::uint32_t id, const Digest& proof, const Challenge& nonce)
{
    Bytes payload;
    for (int i = 0; i < 4; ++i) {
        payload.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    }
    payload.insert(payload.end(), proof.begin(), proof.end());
    payload.insert(payload.end(), nonce.begin(), nonce.end());
    return Frame(0, NoReply, payload);
}

std::optional<Challenge> ReadChallenge(RawSocket& socket)
{
    // The challenge is the first thing a daemon sends: a header and 32 random bytes. Byte 3 of the
    // header is the service, which must be 0 for the hello.
    auto frame = socket.Read(12 + 32);
    if (!frame || (*frame)[3] != 0) {
        return std::nullopt;
    }
    Challenge challenge{};
    std::copy(frame->begin() + 12, frame->end(), challenge.begin());
    return challenge;
}

// The credentials reach the child through its environment, since a command line can be read by
// other processes.
std::vector<std::string> CredentialEnvironment(const Credentials& credentials)
{
    return {"HALYARD_HWS_ID=" + Hello::IdText(credentials.id),
            "HALYARD_H2H_SECRET=" + Hello::SecretText(credentials.secret)};
}

std::uint16_t PortOf(PipedChild& peer)
{
    auto ready = peer.WaitFor("ready ");
    // The port follows the six characters of "ready ". A peer that never gets ready yields 0,
    // which no listening server has.
    return ready ? static_cast<std::uint16_t>(std::stoi(ready->substr(6))) : 0;
}

std::string ReadFile(const std::string& name)
{
    // A missing file gives an empty string. A test that only checks that a text is absent would
    // then pass, so check elsewhere that the file had content.
    std::ifstream file(name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Records what reaches one service of the in-process module.
class Inbox final : public ServiceHandlerAbs
{
public:
    void Handle(int connection, Token, const std::uint8_t* payload, std::size_t length) override
    {
        // Messages arrive while the test thread polls Got(), so both sides take the lock. An entry
        // reads "0 01": connection 0, payload 01.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Got.push_back(std::to_string(connection) + " " + Hex(Bytes(payload, payload + length)));
    }
    // Hands out a copy, which the test can sort and walk through without holding the lock.
    std::vector<std::string> Got()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Got;
    }

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Got;
};

// An in-process daemon with h2h_peer web-server processes.
class DaemonWithPeers : public testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free one, so tests running side by side do not collide.
        daemon = std::make_shared<ModuleHalyardDaemon>(0, LinkSettings{});
        // The strong pointer lives until the end of SetUp and no longer, so it does not keep the
        // transport alive when a test destroys the daemon.
        auto transport = daemon->GetRpcClient()->GetIO().lock();
        // The handlers and the service are in place before Start, so no connection or message can
        // slip past them. The count passed in is the number of connections open after the event.
        transport->AddConnectHandler(
            [this](int count) { Record("connect " + std::to_string(count)); });
        transport->AddCloseHandler([this](int count) { Record("close " + std::to_string(count)); });
        daemon->GetRpcClient()->RegisterServiceHandler(4, inbox);
        daemon->GetRpcClient()->Start();
    }

    std::unique_ptr<PipedChild> StartPeer()
    {
        const Credentials credentials = Hello::NewCredentials();
        // The daemon must know the id before the child says hello, or it would refuse it as
        // unknown. This also works while the daemon is running.
        daemon->AddPeer(credentials.id, credentials.secret);
        auto peer = std::make_unique<PipedChild>(
            H2H_PEER_PATH, std::vector<std::string>{"client", std::to_string(daemon->GetPort())},
            CredentialEnvironment(credentials));
        // EXPECT, because ASSERT cannot be used in a function that returns a value. "ready" does
        // not mean connected: tests send "start" and wait for "connect 1".
        EXPECT_TRUE(peer->WaitFor("ready "));
        return peer;
    }

    void Record(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(eventLock);
        events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(eventLock);
        return events;
    }
    bool WaitForEvents(std::size_t count)
    {
        // Waits for at least count events; the tests compare the exact list afterwards, so a
        // surplus event is still noticed.
        return Halyard::Test::WaitFor([&] { return Events().size() >= count; }, 20s);
    }

    // The daemon's handlers write to events under eventLock, so it has to stop while both still
    // exist. Tests that have already reset it lose nothing here.
    void TearDown() override { daemon.reset(); }

    Halyard::Test::SystemMessageRecorder messages;
    std::mutex eventLock;
    std::vector<std::string> events;
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::shared_ptr<ModuleHalyardDaemon> daemon;
};

TEST_F(DaemonWithPeers, IdsAreGivenInOrderAndNotReused)
{
    auto first = StartPeer();
    first->Send("start");
    ASSERT_TRUE(first->WaitFor("connect 1"));
    auto second = StartPeer();
    second->Send("start");
    ASSERT_TRUE(second->WaitFor("connect 1"));
    first->Send("send 4 01");
    second->Send("send 4 02");
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return inbox->Got().size() == 2; }, 20s));
    std::vector<std::string> got = inbox->Got();
    // The two peers are separate processes and their messages may arrive in either order. Sorting
    // leaves just the ids and payloads to compare.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"0 01", "1 02"}));

    // To all but 1: only 0 hears it.
    const Bytes payload{0xAB};
    daemon->GetRpcClient()->MarshalAndSendToAllBut(
        1, 4, NoReply, 1, [&](detail::WriteStream& s) { detail::MarshallWriteUInt8(s, 0xAB); });
    // The fields are service, connection, token and payload. A client sees its daemon as
    // connection -1, and 4294967295 is NoReply.
    EXPECT_TRUE(first->WaitFor("got 4 -1 4294967295 ab"));
    // A later message from the second peer has to arrive before its output is searched, so the
    // broadcast has had time to show up there if it was wrongly sent.
    second->Send("send 4 03");
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return inbox->Got().size() == 3; }, 20s));
    for (const std::string& line : second->Lines()) {
        EXPECT_EQ(line.find("got 4"), std::string::npos) << line;
    }

    ASSERT_EQ(first->Finish(), 0);
    // The close must be recorded before the third peer connects; otherwise the counts would run 1,
    // 2, 3 and the list at the end would not match.
    ASSERT_TRUE(WaitForEvents(3));
    auto third = StartPeer();
    third->Send("start");
    third->Send("send 4 04");
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return inbox->Got().size() == 4; }, 20s));
    // The third peer gets id 2, although id 0 became free when the first one left.
    EXPECT_EQ(inbox->Got().back(), "2 04");
    ASSERT_EQ(second->Finish(), 0);
    ASSERT_EQ(third->Finish(), 0);
    ASSERT_TRUE(WaitForEvents(6));
    EXPECT_EQ(Events(), (std::vector<std::string>{"connect 1", "connect 2", "close 1", "connect 2",
                                                  "close 1", "close 0"}));
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(DaemonWithPeers, SendsBeforeTheConnectionArriveInOrderAndStopClosesEveryPeer)
{
    auto peer = StartPeer();
    // Nothing is connected yet. The client has to keep these five messages and send them in order
    // once the hello is done.
    for (int i = 1; i <= 5; ++i) {
        peer->Send("send 4 0" + std::to_string(i));
    }
    peer->Send("start");
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return inbox->Got().size() == 5; }, 20s));
    EXPECT_EQ(inbox->Got(), (std::vector<std::string>{"0 01", "0 02", "0 03", "0 04", "0 05"}));
    auto other = StartPeer();
    other->Send("start");
    ASSERT_TRUE(other->WaitFor("connect 1"));

    daemon.reset();
    EXPECT_TRUE(peer->WaitFor("close 1"));
    EXPECT_TRUE(other->WaitFor("close 1"));
    // After the close a call gives up at once.
    peer->Send("timeout 60000");
    peer->Send("call 5 01");
    EXPECT_EQ(peer->WaitFor("call ", 10s), "call 2 0");
}

TEST_F(DaemonWithPeers, CallsAreAnsweredAndTimeOutAgainstASilentService)
{
    daemon->GetRpcClient()->RegisterServiceHandler(
        5, std::make_shared<Inbox>()); // records, never answers
    auto peer = StartPeer();
    peer->Send("start");
    ASSERT_TRUE(peer->WaitFor("connect 1"));
    peer->Send("timeout 200");
    // Taken before the command is sent, so the measured time includes the whole wait of 200 ms and
    // the lower bound cannot fail by chance.
    const auto begin = std::chrono::steady_clock::now();
    peer->Send("call 5 0102");
    EXPECT_EQ(peer->WaitFor("call ", 10s), "call 1 0");
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 200ms);
}

TEST(DaemonPort, ChosenBySystemAndTakenPortRefused)
{
    Halyard::Test::SystemMessageRecorder messages;
    ModuleHalyardDaemon daemon(0, LinkSettings{});
    EXPECT_NE(daemon.GetPort(), 0);
    try {
        // The other module class, on the port the daemon still holds. Its constructor must throw,
        // and the reason arrives separately as a system message.
        ModuleHalyardPlusPlus second(daemon.GetPort(), LinkSettings{});
        ADD_FAILURE() << "a second server bound the same port";
    } catch (const FailedToCreateServer& error) {
        EXPECT_STREQ(error.what(), "Failed to create H2H server");
        EXPECT_TRUE(error.ShowMessage());
    }
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("H2H: Binding to address failed: ", 0), 0u)
        << messages.Texts()[0];
    // 98 is EADDRINUSE on Linux. The system's own wording in front of it is not compared.
    EXPECT_NE(messages.Texts()[0].find(" (98)"), std::string::npos) << messages.Texts()[0];
}

// h2h_peer as the daemon, the test as a web-server process that speaks the wire itself.
class RawPeer : public testing::Test
{
protected:
    // Returns once the server has printed "started", with the fixture's credentials already known
    // to it. The options come after the fixed arguments, such as "-max 64" or "-hello-ms 300".
    void StartServer(std::vector<std::string> options = {})
    {
        std::vector<std::string> arguments{"server", "0", "-log", logFile};
        arguments.insert(arguments.end(), options.begin(), options.end());
        server = std::make_unique<PipedChild>(H2H_PEER_PATH, arguments);
        port = PortOf(*server);
        ASSERT_NE(port, 0);
        server->Send("peer " + Hello::IdText(credentials.id) + " " +
                     Hello::SecretText(credentials.secret));
        server->Send("start");
        ASSERT_TRUE(server->WaitFor("started"));
    }

    // A connection past the hello, with the daemon's proof checked.
    std::unique_ptr<RawSocket> Authenticated(const Credentials& who)
    {
        // The daemon speaks first: challenge in, answer out, proof in. From then on the socket
        // counts as a connection and may send service messages.
        auto socket = std::make_unique<RawSocket>(port);
        auto challenge = ReadChallenge(*socket);
        EXPECT_TRUE(challenge);
        Challenge nonce{};
        // A fixed nonce is enough, as the test only has to work out the same proof the daemon
        // does.
        nonce.fill(0x5A);
        socket->Write(Answer(who.id, Mac(who.secret, "h2h-hello", *challenge, who.id), nonce));
        auto proof = socket->Read(12 + 32);
        EXPECT_TRUE(proof);
        if (proof) {
            // The daemon signs the client's nonce under a label of its own, so neither side's
            // proof can be sent back as the other's.
            const Digest expected = Mac(who.secret, "h2h-server", nonce, who.id);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), proof->begin() + 12));
        }
        return socket;
    }

    // Declared before logFile, whose initializer uses it, and before server, so that the child is
    // gone when the directory is removed.
    Halyard::Test::TempDir dir;
    std::string logFile = dir.File("peer.log");
    Credentials credentials = Hello::NewCredentials();
    std::unique_ptr<PipedChild> server;
    std::uint16_t port = 0;
};

TEST_F(RawPeer, GarbageIsSkippedUpToTheNextMessage)
{
    StartServer();
    auto socket = Authenticated(credentials);
    ASSERT_TRUE(server->WaitFor("connect 1"));
    // Twelve garbage bytes without a magic: one report, then the message.
    Bytes stream(12, 0x11);
    const Bytes first = Frame(4, NoReply, {0x01});
    stream.insert(stream.end(), first.begin(), first.end());
    socket->Write(stream);
    EXPECT_EQ(server->WaitFor("sysmsg"),
              "sysmsg 1 H2H: Demarshalling: expected integral constant not found");
    EXPECT_TRUE(server->WaitFor("got 4 0 4294967295 01"));
    // Five garbage bytes: the header read takes part of the message, which is still delivered.
    stream.assign(5, 0x22);
    const Bytes second = Frame(4, NoReply, {0x02});
    stream.insert(stream.end(), second.begin(), second.end());
    socket->Write(stream);
    EXPECT_TRUE(server->WaitFor("got 4 0 4294967295 02"));
    // An empty payload is dispatched; an unknown service is reported and the next message read.
    socket->Write(Frame(4, NoReply, {}));
    EXPECT_TRUE(server->WaitFor("got 4 0 4294967295 -"));
    // Both frames go out in one write, so the good one is already waiting when the unknown service
    // is reported, and it must survive that.
    Bytes both = Frame(9, NoReply, {0x09});
    const Bytes next = Frame(4, NoReply, {0x03});
    both.insert(both.end(), next.begin(), next.end());
    socket->Write(both);
    EXPECT_EQ(server->WaitFor("sysmsg"),
              "sysmsg 1 H2H: Received request for non-existing service 9");
    EXPECT_TRUE(server->WaitFor("got 4 0 4294967295 03"));
    server->Send("quit");
    ASSERT_EQ(server->Finish(), 0);
    // Counted after the server has ended, when all its output is in. One report per run of garbage
    // makes 2; one per byte would make 17.
    int reports = 0;
    for (const std::string& line : server->Lines()) {
        reports += line.find("expected integral constant") != std::string::npos;
    }
    EXPECT_EQ(reports, 2);
}

TEST_F(RawPeer, MessagesOverTheLimitCloseTheConnection)
{
    StartServer({"-max", "64"});
    auto socket = Authenticated(credentials);
    ASSERT_TRUE(server->WaitFor("connect 1"));
    // Exactly 64 bytes still passes. The expected text below is just the start of the 128 hex
    // digits.
    socket->Write(Frame(4, NoReply, Bytes(64, 0x33)));
    EXPECT_TRUE(server->WaitFor("got 4 0 4294967295 3333"));
    // A header alone announcing one byte more is enough.
    socket->Write(Frame(4, NoReply, {}, 65));
    EXPECT_EQ(server->WaitFor("sysmsg"), "sysmsg 1 H2H: message of 65 bytes refused (limit 64)");
    EXPECT_TRUE(server->WaitFor("close 0"));
    EXPECT_TRUE(socket->ClosedByPeer());
    // A send over the limit is refused by the sender.
    server->Send("send 4 " + Hex(Bytes(65, 1)));
    EXPECT_EQ(server->WaitFor("sent "), "sent 2");
    server->Send("quit");
    ASSERT_EQ(server->Finish(), 0);
    EXPECT_NE(ReadFile(logFile).find("Error[H2H]: H2H: message of 65 bytes refused (limit 64)"),
              std::string::npos);
}

struct RefusalCase
{
    // Also the name of the generated test, so letters and digits only. The test body compares it
    // with "UsedId", so rename both together.
    const char* name;
    const char* reason; // of the log line
    // What the stranger sends after reading the challenge (nothing for "no hello").
    std::function<Bytes(const Challenge&, const Credentials& known, const Credentials& other)>
        hello;
};

// GoogleTest finds this by its signature and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class Refusal : public RawPeer, public testing::WithParamInterface<RefusalCase>
{
};

Challenge Nonce()
{
    Challenge nonce{};
    nonce.fill(7);
    return nonce;
}

TEST_P(Refusal, StrangerIsClosedUncountedAndHearsNothing)
{
    const RefusalCase& c = GetParam();
    const Credentials other = Hello::NewCredentials();
    // A short limit keeps the NoHello case quick: the server has to close after 300 ms, well
    // inside the 10 seconds that ClosedByPeer waits.
    StartServer({"-hello-ms", "300"});
    // The second client is registered too, so that AnotherChildsProof uses a secret the server
    // does know, under the wrong id.
    server->Send("peer " + Hello::IdText(other.id) + " " + Hello::SecretText(other.secret));
    if (std::string(c.name) == "UsedId") {
        // This socket closes at the end of the block. The id must stay used up even though its
        // first connection is over.
        auto first = Authenticated(credentials);
        ASSERT_TRUE(server->WaitFor("connect 1"));
    }
    RawSocket stranger(port);
    auto challenge = ReadChallenge(stranger);
    ASSERT_TRUE(challenge);
    // An empty function tests false, so the NoHello stranger stays silent.
    if (c.hello) {
        stranger.Write(c.hello(*challenge, credentials, other));
    }
    server->Send("send 4 ee");
    EXPECT_TRUE(stranger.ClosedByPeer());
    server->Send("quit");
    ASSERT_EQ(server->Finish(), 0);
    for (const std::string& line : server->Lines()) {
        EXPECT_EQ(line.rfind("got", 0), std::string::npos) << line;
        // A refusal belongs in the log. It must not be raised as a system message, which strangers
        // could otherwise trigger at will.
        EXPECT_EQ(line.rfind("sysmsg", 0), std::string::npos) << line;
        // In the UsedId case the first, rightful client did connect, so its line is expected
        // there.
        if (std::string(c.name) != "UsedId") {
            EXPECT_NE(line, "connect 1");
        }
    }
    const std::string log = ReadFile(logFile);
    EXPECT_NE(log.find(std::string("Warning[H2H]: H2H: peer refused: ") + c.reason),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(Hello::SecretText(credentials.secret)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"NoHello", "no hello within the time", nullptr},
        RefusalCase{"WrongProof", "wrong proof",
                    [](const Challenge&, const Credentials& known, const Credentials&) {
                        Digest proof{};
                        return Answer(known.id, proof, Nonce());
                    }},
        RefusalCase{"OtherLabel", "wrong proof",
                    [](const Challenge& ch, const Credentials& known, const Credentials&) {
                        // Secret, challenge and id are all right and only the label differs, so
                        // this fails if the label is left out of the check.
                        return Answer(known.id, Mac(known.secret, "h2h-daemon", ch, known.id),
                                      Nonce());
                    }},
        RefusalCase{"UnknownId", "unknown client id",
                    [](const Challenge& ch, const Credentials& known, const Credentials&) {
                        // The raised id stands in the payload and in the proof alike, which leaves
                        // the lookup of the id as the reason to refuse.
                        return Answer(known.id + 1,
                                      Mac(known.secret, "h2h-hello", ch, known.id + 1), Nonce());
                    }},
        RefusalCase{"UsedId", "client id already used",
                    [](const Challenge& ch, const Credentials& known, const Credentials&) {
                        return Answer(known.id, Mac(known.secret, "h2h-hello", ch, known.id),
                                      Nonce());
                    }},
        RefusalCase{"ServiceMessageFirst", "message before the hello",
                    [](const Challenge&, const Credentials&, const Credentials&) {
                        return Frame(4, NoReply, {1});
                    }},
        RefusalCase{"OversizedHeaderFirst", "oversized message before the hello",
                    [](const Challenge&, const Credentials&, const Credentials&) {
                        // A bare header announcing 97 bytes. Before the hello a much smaller limit
                        // applies than for service messages, and 68 bytes are all an answer needs.
                        return Frame(0, NoReply, {}, 97);
                    }},
        RefusalCase{"AnotherChildsProof", "wrong proof",
                    [](const Challenge& ch, const Credentials& known, const Credentials& other) {
                        // Signed with a registered secret, but not the one of the claimed id. The
                        // server must check against that id's secret and not accept any it knows.
                        return Answer(known.id, Mac(other.secret, "h2h-hello", ch, known.id),
                                      Nonce());
                    }}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A flood of strangers leaves a few lines and a summary, not a line each.
TEST_F(RawPeer, ManyRefusedStrangersAreSummarised)
{
    StartServer();
    constexpr int Strangers = 2000;
    for (int i = 0; i < Strangers; ++i) {
        RawSocket stranger(port);
        ASSERT_TRUE(stranger.Connected()) << i;
        stranger.Write(Frame(4, NoReply, {1}));
        // Each stranger is seen off before the next one comes, so all 2000 are refused for the
        // same reason and none is still open at the end.
        ASSERT_TRUE(stranger.ClosedByPeer()) << i;
    }
    server->Send("quit");
    ASSERT_EQ(server->Finish(), 0);
    const std::string log = ReadFile(logFile);
    std::istringstream lines(log);
    int total = 0;
    int refused = 0;
    std::string summary;
    for (std::string line; std::getline(lines, line);) {
        ++total;
        refused += line.find("H2H: peer refused: message before the hello (127.0.0.1)") !=
                   std::string::npos;
        if (line.find("more peers refused") != std::string::npos) {
            summary = line;
        }
    }
    EXPECT_LT(total, 20) << log;
    // The first 5 refusals get a line each and the summary covers the rest: 5 + 1995 = 2000.
    EXPECT_EQ(refused, 5) << log;
    // The summary of what was held back comes at the latest when the server stops.
    EXPECT_NE(summary.find("H2H: 1995 more peers refused in the last minute, from 1 address"),
              std::string::npos)
        << log;
}

// More idle strangers than the server has descriptors: at most a quarter of its descriptors
// wait for a hello, the oldest stranger making room for the newest, so that the server neither
// fills its table and tries to accept again and again nor keeps a web-server process that comes
// now waiting behind the strangers.
TEST_F(RawPeer, IdleStrangersBeyondTheDescriptorLimitCostNoCpuAndMakeRoom)
{
    // One minute is longer than the test should take, so strangers go because of the limit on
    // waiting connections and not because their time ran out.
    StartServer({"-hello-ms", "60000"});
    const rlimit limit{64, 64};
    // Lowered from outside once the server is up, so its start is not affected. A quarter of 64
    // leaves 16 places for the 100 strangers.
    ASSERT_EQ(prlimit(server->Pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    std::vector<std::unique_ptr<RawSocket>> strangers;
    for (int i = 0; i < 100; ++i) {
        strangers.push_back(std::make_unique<RawSocket>(port));
        // The kernel completes a connection from the listen queue, so this can succeed before the
        // server has accepted it.
        ASSERT_TRUE(strangers.back()->Connected()) << i;
    }
    ASSERT_TRUE(Halyard::Test::WaitFor(
        [&] {
            return ReadFile(logFile).find("too many connections wait for their hello") !=
                   std::string::npos;
        },
        20s))
        << ReadFile(logFile);
    // Measured after the log shows that the limit was reached. A server that kept retrying accept
    // would use most of the 1.5 seconds; the bound is a tenth, about 150 ms.
    const std::chrono::milliseconds before = Halyard::Test::CpuTime(server->Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1500ms);
    const auto used = Halyard::Test::CpuTime(server->Pid()) - before;
    EXPECT_LT(used * 10, std::chrono::steady_clock::now() - start)
        << "the server used " << used.count() << " ms of CPU";

    // The strangers are still there; the web-server process gets in all the same.
    auto process = Authenticated(credentials);
    EXPECT_TRUE(server->WaitFor("connect 1", 20s));
    // The oldest waiting strangers went, the newest wait on.
    EXPECT_TRUE(strangers.front()->ClosedByPeer(1s));
    // The challenge still lying in this socket is read and skipped, and does not count as a close.
    EXPECT_FALSE(strangers.back()->ClosedByPeer(200ms));
    strangers.clear();
    server->Send("quit");
    ASSERT_EQ(server->Finish(), 0);
}

TEST(ClientHello, WrongDaemonProofMakesTheClientClose)
{
    // The test listens where a daemon would and answers the hello with a wrong proof.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the initialisation, so bind picks a free one and getsockname below
    // tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const Credentials credentials = Hello::NewCredentials();
    Halyard::Test::TempDir dir;
    PipedChild client(
        H2H_PEER_PATH,
        {"client", std::to_string(ntohs(address.sin_port)), "-log", dir.File("c.log")},
        CredentialEnvironment(credentials));
    // Blocks until the client has connected. After that the listener is no longer needed, as the
    // test plays the daemon on this one connection.
    RawSocket daemon(accept(listener, nullptr, nullptr));
    close(listener);
    Challenge challenge{};
    challenge.fill(3);
    daemon.Write(Frame(0, NoReply, Bytes(challenge.begin(), challenge.end())));
    auto answer = daemon.Read(12 + 68);
    ASSERT_TRUE(answer);
    // The client proved itself with its secret.
    const Digest expected = Mac(credentials.secret, "h2h-hello", challenge, credentials.id);
    // The proof starts at 16, behind the 12-byte header and the 4-byte id.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), answer->begin() + 16));
    ASSERT_TRUE(client.WaitFor("ready "));
    client.Send("send 4 01");
    client.Send("start");
    // Right service and size, but not the HMAC over the client's nonce. The client must compare
    // the contents and not just the shape.
    daemon.Write(Frame(0, NoReply, Bytes(32, 0)));
    EXPECT_TRUE(daemon.ClosedByPeer());
    client.Send("quit");
    ASSERT_EQ(client.Finish(), 0);
    for (const std::string& line : client.Lines()) {
        // A daemon that failed its proof must not be announced as a connection.
        EXPECT_NE(line, "connect 1");
    }
    EXPECT_NE(ReadFile(dir.File("c.log")).find("H2H: peer refused: wrong proof from the daemon"),
              std::string::npos);
}

TEST(ClientHello, SecretIsNeitherOnTheCommandLineNorInTheLogNorTheEnvironment)
{
    ModuleHalyardDaemon daemon(0, LinkSettings{});
    daemon.GetRpcClient()->Start();
    const Credentials credentials = Hello::NewCredentials();
    daemon.AddPeer(credentials.id, credentials.secret);
    Halyard::Test::TempDir dir;
    PipedChild client(H2H_PEER_PATH,
                      {"client", std::to_string(daemon.GetPort()), "-log", dir.File("c.log")},
                      CredentialEnvironment(credentials));
    ASSERT_TRUE(client.WaitFor("ready "));
    client.Send("start");
    ASSERT_TRUE(client.WaitFor("connect 1"));
    const std::string commandLine = ReadFile("/proc/" + std::to_string(client.Pid()) + "/cmdline");
    // An empty result would mean that the file could not be read, and the search below would then
    // prove nothing.
    EXPECT_FALSE(commandLine.empty());
    EXPECT_EQ(commandLine.find(Hello::SecretText(credentials.secret)), std::string::npos);
    // Taken out of the environment at the start: neither getenv, nor the environment image,
    // nor a program started afterwards sees them.
    client.Send("environ");
    EXPECT_EQ(client.WaitFor("environ "), "environ clean");
    client.Send("run /usr/bin/env");
    ASSERT_TRUE(client.WaitFor("ran "));
    bool sawEnvironment = false;
    for (const std::string& line : client.Lines()) {
        // Some PATH= line has to turn up, or the missing secrets could simply mean that the
        // program printed nothing.
        sawEnvironment = sawEnvironment || line.rfind("PATH=", 0) == 0;
        EXPECT_EQ(line.find("HALYARD_HWS_ID"), std::string::npos) << line;
        EXPECT_EQ(line.find("HALYARD_H2H_SECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find(Hello::SecretText(credentials.secret)), std::string::npos) << line;
    }
    EXPECT_TRUE(sawEnvironment) << "the started program printed its environment";
    client.Send("quit");
    ASSERT_EQ(client.Finish(), 0);
    // Read after the client has ended, so the log is complete.
    EXPECT_EQ(ReadFile(dir.File("c.log")).find(Hello::SecretText(credentials.secret)),
              std::string::npos);
}

} // namespace
