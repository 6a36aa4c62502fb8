// The daemon as a web-server process's request client meets it, on a transport in the test's
// thread: every request is recorded and answered by the test's script at once, callbacks
// included, ahead of or after the reply.
#pragma once

#include "runtime/h2h/FakeTransport.h"

#include <commemul/Messages.h>
#include <commemul/RequestClient.h>

#include <h2h/RpcClient.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Halyard::Test {

struct SeenRequest
{
    H2H::Token token = 0;
    std::uint8_t service = 0;
    std::vector<std::uint8_t> message;
    std::uint8_t type = 0;
    std::uint8_t function = 0;
    CommEmulH2H::Rpc::DataRequest data;
    CommEmulH2H::Rpc::CommandRequest command;
};

class ScriptedDaemon
{
public:
    // What the daemon does with one request: callbacks to send before the reply, the reply byte
    // (none: silent), callbacks after it.
    struct Answer
    {
        std::vector<CommEmulH2H::Rpc::Callback> before;
        std::optional<std::uint8_t> reply = 1;
        // In place of the one reply byte when not empty.
        std::vector<std::uint8_t> replyBytes;
        std::vector<CommEmulH2H::Rpc::Callback> after;
    };
    using Script = std::function<Answer(const SeenRequest&)>;

    ScriptedDaemon() : transport(std::make_shared<FakeTransport>())
    {
        transport->limit = 1 << 20;
        client = std::make_shared<H2H::RpcClient>(transport);
        client->SetRpcResponseTimeout(100);
        transport->onWrite = [this](const std::vector<std::uint8_t>& bytes) { OnWrite(bytes); };
    }

    // Every request succeeds: acknowledgement and completion true, every command's callbacks
    // with the given result.
    static Answer Succeed(const SeenRequest& request, bool result = true)
    {
        Answer answer;
        using namespace CommEmulH2H::Rpc;
        if (request.type <= RequestType::WriteAsync) {
            answer.after.push_back({request.data.index, request.data.acknowledgementId, true});
            answer.after.push_back({request.data.index, request.data.completionId, result});
        } else {
            answer.after.push_back({request.command.index, request.command.resultId, result});
            if (request.command.otherId != NoCallback) {
                answer.after.push_back({request.command.index, request.command.otherId, result});
            }
        }
        return answer;
    }

    void Callback(const CommEmulH2H::Rpc::Callback& callback)
    {
        std::uint8_t bytes[CommEmulH2H::Rpc::CallbackPayloadSize];
        H2H::detail::WriteStream stream(bytes, sizeof(bytes));
        CommEmulH2H::Rpc::WriteCallback(stream, callback);
        transport->services.at(H2H::ServiceId::CommEmulation)
            ->Handle(H2H::ClientConnection, H2H::NoReply, bytes, sizeof(bytes));
    }

    std::shared_ptr<FakeTransport> transport;
    std::shared_ptr<H2H::RpcClient> client;
    Script script = [](const SeenRequest& request) { return Succeed(request); };
    std::vector<SeenRequest> requests;

private:
    void OnWrite(const std::vector<std::uint8_t>& bytes)
    {
        using namespace H2H::detail;
        ReadStream stream(bytes.data(), bytes.size());
        Header header;
        UnmarshallHeader(header, stream);
        SeenRequest request;
        request.token = header.token;
        request.service = header.serviceId;
        request.message = bytes;
        MarshallReadUInt8(stream, request.type);
        MarshallReadUInt8(stream, request.function);
        if (request.type <= CommEmulH2H::Rpc::RequestType::WriteAsync) {
            request.data.type = request.type;
            CommEmulH2H::Rpc::ReadDataBody(stream, request.data);
        } else {
            request.command.function = request.function;
            CommEmulH2H::Rpc::ReadCommandBody(stream, request.command);
        }
        requests.push_back(request);
        const Answer answer = script(request);
        for (const auto& callback : answer.before) {
            Callback(callback);
        }
        if (!answer.replyBytes.empty()) {
            H2H::detail::SafeInvoke([&] {
                transport->completion.Handle(0, request.token, answer.replyBytes.data(),
                                             answer.replyBytes.size());
            });
        } else if (answer.reply) {
            transport->Reply(request.token, *answer.reply);
        }
        for (const auto& callback : answer.after) {
            Callback(callback);
        }
    }
};

} // namespace Halyard::Test
