// One side of the runtime-to-runtime link in a process of its own.
//
//     h2h_peer server <port> [-max N] [-hello-ms N] [-log FILE]
//     h2h_peer client <port> [-max N] [-hello-ms N] [-log FILE]
//
// Both roles take HALYARD_HWS_ID and HALYARD_H2H_SECRET out of the environment as the runtime
// does at its start; a client connects with them. Lines on stdin:
//     peer <id hex> <secret hex>        a web-server process the server accepts
//     start                             starts the I/O thread
//     timeout <ms>                      the response time-out of calls
//     send <service> <hex>              to every connection (a client: its one)
//     sendto <conn> <service> <hex>     to one connection
//     allbut <conn> <service> <hex>     to every connection but one
//     call <service> <hex>              a synchronous call; prints "call <result> <reply hex>"
//     environ                           prints "environ clean" when neither getenv nor the
//                                       process's environment image gives id or secret
//     run <program>                     runs it as the process service does and waits
//     await <n>                         waits until n messages of service 8 have come; prints
//                                       "counted <n> <payload bytes>"
//     quit                              ends the process
//     tags daemon|hws, set, value, assign, resultwait
//                                       the tag exchange's sides (PeerTags.cpp)
//     emul-...                          the communication emulation (PeerCommEmul.cpp)
// It prints "ready <port>", "connect <n>", "close <n>", "sysmsg <number> <text>" and, for
// messages of services 4 (recorded) and 5 (recorded and answered with the payload's length as
// one byte), "got <service> <conn> <token> <hex>". Messages of service 8 are only counted, so
// that a flood of them costs the peer no more than receiving them; requests of service 10 are
// answered as those of service 5 but neither recorded nor printed.
#include "PeerCommEmul.h"
#include "PeerTags.h"

#include <h2h/LaunchCredentials.h>
#include <h2h/Module.h>

#include <services/LogSetup.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessages.h>
#include <util/Process.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex g_OutputLock;

void Print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_OutputLock);
    std::cout << line << std::endl;
}

std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xF];
    }
    return text.empty() ? "-" : text;
}

std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    if (text == "-") {
        return bytes;
    }
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

struct Printer final : SystemMessage::Observer
{
    void Show(int number, const std::string& text, bool, SystemMessage::Action) override
    {
        Print("sysmsg " + std::to_string(number) + " " + text);
    }
};

class Recorder final : public H2H::ServiceHandlerAbs
{
public:
    Recorder(std::uint8_t id, std::shared_ptr<H2H::RpcClient> client, bool answer)
        : m_Id(id), m_Client(std::move(client)), m_Answer(answer)
    {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t* payload,
                std::size_t length) override
    {
        Print("got " + std::to_string(m_Id) + " " + std::to_string(connectionId) + " " +
              std::to_string(token) + " " + ToHex(payload, length));
        if (m_Answer) {
            m_Client->SendReply(connectionId, token, static_cast<std::uint8_t>(length));
        }
    }

private:
    std::uint8_t m_Id;
    std::shared_ptr<H2H::RpcClient> m_Client;
    bool m_Answer;
};

// Answers with the payload's length as one byte and prints nothing: a call then costs the peer
// the link's work alone.
class Answerer final : public H2H::ServiceHandlerAbs
{
public:
    explicit Answerer(std::shared_ptr<H2H::RpcClient> client) : m_Client(std::move(client)) {}
    void Handle(int connectionId, H2H::Token token, const std::uint8_t*,
                std::size_t length) override
    {
        m_Client->SendReply(connectionId, token, static_cast<std::uint8_t>(length));
    }

private:
    std::shared_ptr<H2H::RpcClient> m_Client;
};

// The waiter is woken once, when the count it waits for is reached, not by every message.
class Counter final : public H2H::ServiceHandlerAbs
{
public:
    void Handle(int, H2H::Token, const std::uint8_t*, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Messages;
        m_Bytes += length;
        if (m_Messages == m_Awaited) {
            m_Changed.notify_all();
        }
    }
    // The payload bytes once `messages` have come.
    std::uint64_t Await(std::uint64_t messages)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Awaited = messages;
        m_Changed.wait(lock, [&] { return m_Messages >= messages; });
        return m_Bytes;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::uint64_t m_Messages = 0;
    std::uint64_t m_Bytes = 0;
    std::uint64_t m_Awaited = 0;
};

int Send(H2H::RpcClient& client, const std::string& how, int connection, int service,
         const std::vector<std::uint8_t>& payload)
{
    auto write = [&](H2H::detail::WriteStream& stream) {
        H2H::detail::MarshallWriteBytes(stream, payload.data(), payload.data() + payload.size());
    };
    const auto id = static_cast<std::uint8_t>(service);
    if (how == "sendto") {
        return client.MarshalAndSendTo(connection, id, H2H::NoReply, payload.size(), write);
    }
    if (how == "allbut") {
        return client.MarshalAndSendToAllBut(connection, id, H2H::NoReply, payload.size(), write);
    }
    return client.MarshalAndSend(id, H2H::NoReply, payload.size(), write);
}

} // namespace

// The environment as the kernel holds it for the process, where the values were at start.
bool EnvironmentImageClean(const std::string& id, const std::string& secret)
{
    std::ifstream file("/proc/self/environ", std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return (id.empty() || image.find(H2H::Launch::IdVariable + ("=" + id)) == std::string::npos) &&
           (secret.empty() || image.find(secret) == std::string::npos);
}

int main(int argc, char** argv)
{
    const char* givenId = std::getenv(H2H::Launch::IdVariable);
    const char* givenSecret = std::getenv(H2H::Launch::SecretVariable);
    const std::string idSeen = givenId != nullptr ? givenId : "";
    const std::string secretSeen = givenSecret != nullptr ? givenSecret : "";
    H2H::Launch::TakeFromEnvironment();
    if (argc < 3) {
        std::cerr << "usage: h2h_peer server|client <port> [-max N] [-hello-ms N] [-log FILE]\n";
        return 2;
    }
    const std::string role = argv[1];
    const auto port = static_cast<std::uint16_t>(std::stoi(argv[2]));
    H2H::LinkSettings settings;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "-max") {
            settings.maxMessageSize = std::stoul(argv[i + 1]);
        } else if (option == "-hello-ms") {
            settings.helloTimeout = std::chrono::milliseconds(std::stoi(argv[i + 1]));
        } else if (option == "-log") {
            OpenLogOutput(argv[i + 1]);
        }
    }
    SystemMessage::AddObserver(std::make_shared<Printer>());

    std::shared_ptr<H2H::ModuleAbs> module;
    try {
        if (role == "server") {
            module = std::make_shared<H2H::ModuleHalyardDaemon>(port, settings);
        } else {
            auto credentials = H2H::Launch::Taken();
            if (!credentials) {
                std::cerr << "h2h_peer: no credentials in the environment\n";
                return 2;
            }
            module = std::make_shared<H2H::ModuleHWS>(port, *credentials, settings);
        }
    } catch (const std::exception& error) {
        Print(std::string("failed ") + error.what());
        return 5;
    }
    auto client = module->GetRpcClient();
    auto transport = client->GetIO().lock();
    transport->AddConnectHandler([](int count) { Print("connect " + std::to_string(count)); });
    transport->AddCloseHandler([](int count) { Print("close " + std::to_string(count)); });
    client->RegisterServiceHandler(4, std::make_shared<Recorder>(4, client, false));
    client->RegisterServiceHandler(5, std::make_shared<Recorder>(5, client, true));
    auto counter = std::make_shared<Counter>();
    client->RegisterServiceHandler(8, counter);
    client->RegisterServiceHandler(10, std::make_shared<Answerer>(client));
    Print("ready " + std::to_string(module->GetPort()));

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit") {
            break;
        }
        if (PeerTagsCommand(client, command, words, Print) ||
            HandleCommEmul(command, words, client, Print)) {
            continue;
        }
        if (command == "environ") {
            const bool clean = EnvironmentImageClean(idSeen, secretSeen) &&
                               std::getenv(H2H::Launch::IdVariable) == nullptr &&
                               std::getenv(H2H::Launch::SecretVariable) == nullptr;
            Print(clean ? "environ clean" : "environ dirty");
        } else if (command == "run") {
            std::string program;
            words >> program;
            Tiller::Utility::Process::ProcessInformation information;
            std::cout.flush();
            if (Tiller::Utility::Process::Create(program, {}, std::nullopt, "", information)) {
                Tiller::Utility::Process::Wait(information.processId,
                                               Tiller::Utility::Process::Infinite);
            }
            Print("ran " + program);
        } else if (command == "await") {
            std::uint64_t messages = 0;
            words >> messages;
            const std::uint64_t bytes = counter->Await(messages);
            Print("counted " + std::to_string(messages) + " " + std::to_string(bytes));
        } else if (command == "peer") {
            std::string id, secret;
            words >> id >> secret;
            auto credentials = H2H::Hello::ParseCredentials(id, secret);
            if (credentials) {
                module->AddPeer(credentials->id, credentials->secret);
            }
            Print(credentials ? "peer added" : "peer refused");
        } else if (command == "start") {
            client->Start();
            Print("started");
        } else if (command == "timeout") {
            int ms = 1000;
            words >> ms;
            module->SetRpcResponseTimeout(ms);
        } else if (command == "send" || command == "sendto" || command == "allbut") {
            int connection = 0, service = 0;
            std::string hex;
            if (command != "send") {
                words >> connection;
            }
            words >> service >> hex;
            Print("sent " +
                  std::to_string(Send(*client, command, connection, service, FromHex(hex))));
        } else if (command == "call") {
            int service = 0;
            std::string hex;
            words >> service >> hex;
            const std::vector<std::uint8_t> payload = FromHex(hex);
            std::uint8_t reply = 0;
            const int result = client->Call(
                static_cast<std::uint8_t>(service), payload.size(),
                [&](H2H::detail::WriteStream& stream) {
                    H2H::detail::MarshallWriteBytes(stream, payload.data(),
                                                    payload.data() + payload.size());
                },
                [&](H2H::detail::ReadStream& stream) {
                    H2H::detail::MarshallReadUInt8(stream, reply);
                });
            Print("call " + std::to_string(result) + " " + std::to_string(reply));
        }
    }
    EndCommEmul();
    // The link's thread ends first: it applies values that the tag side observes. Its last
    // lines (a summary of refusals) go into the log before that closes.
    transport.reset();
    module.reset();
    PeerTagsEnd();
    Print("bye");
    CloseLogOutput();
    return 0;
}
