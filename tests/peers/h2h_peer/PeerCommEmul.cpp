// The communication emulation in h2h_peer: the daemon's side over a Modbus communication, or the
// web-server side whose communication 0 is an emulated one made by CommEmulH2HDriver.so.
//     emul-daemon <modbus port>   (server) the daemon's communication 0 is DRV.Modbus to the
//                                 server at the port; tag id 70 is its holding register 300;
//                                 prints "emul-daemon 1" once service 5 is served
//     emul-client                 (client) the request client on service 5 and communication 0
//                                 from the emulation driver with it under "Io"; prints
//                                 "emul-client 1" (0 when the driver refused)
//     emul-timeout <ms>           (client) how long an emulated operation waits for an outcome
//     emul-read                   (client) a priority read of tag 70 through communication 0;
//                                 prints "emul-read <result>"
//     emul-command <kind>         (client) off, on (prints "emul-command <result> <future>"),
//                                 suspend (prints the refusal's text)
// Drivers load from HALYARD_DRIVER_DIR.
#include "PeerCommEmul.h"

#include <support/GuiThreadQueue.h>
#include <support/ManagerNumbers.h>
#include <support/ModbusBags.h>

#include <commemul/RequestClient.h>
#include <commemul/RequestService.h>

#include <core/command/Commands.h>
#include <datamodel/Data.h>
#include <h2h/RpcClient.h>
#include <manager/Manager.h>
#include <tags/PlcAccess.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr std::uint32_t TagId = 70;

// The one tag both sides know.
class OneTag final : public CommEmulH2H::TagIdsAbs
{
public:
    std::optional<std::uint32_t> GetTagId(const DataModel::DataAbs* data) const override
    {
        return data == &value ? std::optional<std::uint32_t>(TagId) : std::nullopt;
    }
    DataModel::DataAbs* GetData(std::uint32_t id) const override
    {
        return id == TagId ? const_cast<DataModel::Data<std::uint16_t>*>(&value) : nullptr;
    }
    bool IsShared(std::uint32_t id) const override { return id == TagId; }

    DataModel::Data<std::uint16_t> value;
};

struct State
{
    std::shared_ptr<OneTag> tags = std::make_shared<OneTag>();
    std::unique_ptr<Halyard::Test::GuiThreadQueue> gui;
    std::unique_ptr<CommEmulH2H::Rpc::DaemonSide> daemon;
    std::unique_ptr<CommEmulH2H::Rpc::ClientSide> client;
    kc::CommunicationProxy communication;
};

State& Emulation()
{
    static State state;
    return state;
}

bool StartDaemon(int port, const std::shared_ptr<H2H::RpcClient>& link)
{
    State& state = Emulation();
    const int number = kc::Manager::Instance().CreateCommunication(Halyard::Test::Bag(port, 0));
    const kc::CommunicationProxy proxy = kc::Manager::Instance().GetCommunication(number);
    if (!proxy) {
        return false;
    }
    if (!proxy.RegisterTag(Halyard::Test::HoldingRegister(300, &state.tags->value))) {
        return false;
    }
    proxy.RegistrationFinished();
    kc::Core::Command::EnableCommunication enable;
    if (!proxy.Execute(enable) || !enable.result || !enable.result->Get()) {
        return false;
    }
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    auto record = std::make_shared<Halyard::Test::ManagerNumbers>();
    record->numbers[0] = number;
    access.SetCommunicationRecord(record);
    access.SetNumberOfCommunications(1);
    state.gui = std::make_unique<Halyard::Test::GuiThreadQueue>();
    state.daemon = std::make_unique<CommEmulH2H::Rpc::DaemonSide>(
        link, state.tags, std::make_shared<CommEmulH2H::Rpc::detail::IO>(), *state.gui,
        [] { return unsigned{Tag::PlcAccess::Instance().GetNumberOfCommunications()}; });
    return true;
}

bool StartClient(const std::shared_ptr<H2H::RpcClient>& link)
{
    State& state = Emulation();
    state.client = std::make_unique<CommEmulH2H::Rpc::ClientSide>(link, state.tags);
    kc::Core::ConnectionProperties bag;
    bag.Set("LibraryPath", std::string("CommEmulH2HDriver.dll"));
    bag.Set("CommunicationID", 0x0E0403u);
    bag.Set("Io", std::shared_ptr<CommEmulH2H::Rpc::IOAbs>(state.client->GetRequestClient()));
    const int number = kc::Manager::Instance().CreateCommunication(bag);
    state.communication = kc::Manager::Instance().GetCommunication(number);
    return static_cast<bool>(state.communication);
}

std::string RunCommand(const std::string& kind)
{
    namespace C = kc::Core::Command;
    const kc::CommunicationProxy& communication = Emulation().communication;
    try {
        if (kind == "off" || kind == "on") {
            C::DisableCommunication off;
            C::EnableCommunication on;
            const bool result =
                kind == "off" ? communication.Execute(off) : communication.Execute(on);
            const C::BoolFuture& future = kind == "off" ? off.result : on.result;
            bool switched = false;
            const bool came = future && future->GetFor(20000, switched);
            return std::to_string(result) + " " + (came ? std::to_string(switched) : "-");
        }
        if (kind == "suspend") {
            return std::to_string(communication.Execute(C::SuspendCommunication{}));
        }
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return "unknown";
}

} // namespace

bool HandleCommEmul(const std::string& command, std::istringstream& words,
                    const std::shared_ptr<H2H::RpcClient>& link, const PeerPrint& print)
{
    if (command == "emul-daemon") {
        int port = 0;
        words >> port;
        print("emul-daemon " + std::to_string(StartDaemon(port, link)));
    } else if (command == "emul-client") {
        print("emul-client " + std::to_string(StartClient(link)));
    } else if (command == "emul-timeout") {
        std::uint32_t ms = 0;
        words >> ms;
        if (Emulation().client) {
            Emulation().client->GetRequestClient()->SetOutcomeTimeout(ms);
        }
    } else if (command == "emul-read") {
        const bool read = Emulation().communication &&
                          Emulation().communication.PriorityReadSync({&Emulation().tags->value});
        print("emul-read " + std::to_string(read));
    } else if (command == "emul-command") {
        std::string kind;
        words >> kind;
        print("emul-command " + RunCommand(kind));
    } else {
        return false;
    }
    return true;
}

void EndCommEmul()
{
    State& state = Emulation();
    state.communication = {};
    state.client.reset();
    state.daemon.reset();
    state.gui.reset();
    Tag::PlcAccess::Instance().SetNumberOfCommunications(0);
    Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
    kc::Manager::Destroy();
}
