// kcprobe: reads, writes, watches and times Modbus tags of one Comm.ini communication through the
// communication manager and the DRV.Modbus plug-in.
#include <linkpatchbay/CreatorAbs.h>
#include <linkpatchbay/NumericTagAddress.h>
#include <linkpatchbay/VuzeZavoved.h>

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>
#include <core/tag/Tag.h>

#include <datamodel/Data.h>
#include <datamodel/String.h>
#include <datamodel/StringConcept.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <manager/Manager.h>

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by the signal handlers and polled by the watch loop, which then leaves in the ordinary way:
// it unsubscribes, reports and closes the communication.
std::atomic<bool> g_Stop{false};

int Usage()
{
    std::cerr << "usage: kcprobe --comm-ini FILE --comm N read TAG...\n"
                 "       kcprobe --comm-ini FILE --comm N write TAG=VALUE...\n"
                 "       kcprobe --comm-ini FILE --comm N watch TAG... [--seconds S]\n"
                 "       kcprobe --comm-ini FILE --comm N bench TAG... --requests N\n"
                 "TAG = UNIT:ADDRESS:TYPE, ADDRESS R100, R100.3, W5, M7 or X3, TYPE bool, int16,\n"
                 "uint16, int32, uint32, int64, uint64, float, double or string:N\n";
    return 2;
}

// One tag: its data object, how it prints and how a text is stored into it.
struct Probe
{
    // For write, spec holds only the part before the equals sign, so messages and results show the
    // tag without the new value.
    std::string spec;
    // The manager is given the raw pointer of this object, so the probe must live as long as the
    // registration. Moving a Probe into a vector does not move the object, and print and set share
    // its ownership.
    std::shared_ptr<DataModel::DataAbs> data;
    std::function<std::string()> print;
    std::function<bool(const std::string&)> set;
    kc::Core::TagAddressBag address;
};

// Accepts a text only when all of it is a number. Integers may be decimal or start with 0x, so
// "0x64" gives 100, while "0x", "12a" and an empty text fail. An integer that does not fit T fails
// as well instead of wrapping: "70000" is refused for a uint16.
template <class T> bool ParseNumber(const std::string& text, T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            // stod stops at the first character it cannot use and throws when there is no number
            // or it is out of range. Comparing the used length refuses "1.5x".
            value = static_cast<T>(std::stod(text, &used));
            return used == text.size();
        } catch (const std::exception&) {
            return false;
        }
    } else {
        const bool hex = text.rfind("0x", 0) == 0;
        const char* begin = text.data() + (hex ? 2 : 0);
        const char* end = text.data() + text.size();
        auto [last, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
        return begin != end && error == std::errc() && last == end;
    }
}

// Ties one data object to both closures: set parses into a local value first and stores it only on
// success, so a bad text leaves the object unchanged.
template <class T> void MakeNumber(Probe& probe)
{
    auto data = std::make_shared<DataModel::Data<T>>();
    probe.data = data;
    probe.print = [data] {
        std::ostringstream out;
        if constexpr (sizeof(T) == 1) {
            out << static_cast<int>(data->GetValue());
        } else {
            out << data->GetValue();
        }
        return out.str();
    };
    probe.set = [data](const std::string& text) {
        T value{};
        if (!ParseNumber(text, value)) {
            return false;
        }
        data->SetValue(value);
        return true;
    };
}

// Splits the spec, builds the address through the creator and picks the data object by type. For
// "1:R100.3:bool" the colons are at 1 and 8, the address is "R100.3" and the dot at 4 leaves word
// "100" and bit "3". False means a bad spec or an address the creator did not make; the probe may
// then be partly filled and must not be used.
bool MakeProbe(const std::string& spec, const KCJ::CreatorAbs& creator, Probe& probe)
{
    probe.spec = spec;
    const auto first = spec.find(':');
    // Only the first two colons separate. A third one stays in the type, which is how
    // "1:R100:string:20" yields the type "string:20".
    const auto second = first == std::string::npos ? first : spec.find(':', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    unsigned unit = 0;
    if (!ParseNumber(spec.substr(0, first), unit) || unit > 255) {
        return false;
    }
    const std::string address = spec.substr(first + 1, second - first - 1);
    const std::string type = spec.substr(second + 1);
    if (address.size() < 2 || std::string("RWMX").find(address[0]) == std::string::npos) {
        return false;
    }
    unsigned word = 0;
    unsigned bit = 0;
    const auto dot = address.find('.');
    // Without a dot, npos as the length takes the rest of the text. The bit then stays 0, so
    // "R100" and "R100.0" give the same address.
    if (!ParseNumber(address.substr(1, dot == std::string::npos ? dot : dot - 1), word) ||
        word > 65535 ||
        (dot != std::string::npos && (!ParseNumber(address.substr(dot + 1), bit) || bit > 15))) {
        return false;
    }
    // The bag comes from the communication's creator, as the runtime builds it: the remote
    // byte is left to the creator, which took it from the resolved String1.
    KCJ::NumericTagAddress numeric;
    numeric.Word2 = 0xFF;
    numeric.Word3 = static_cast<uint16_t>(unit);
    numeric.Word4 = static_cast<uint16_t>(word);
    numeric.Bit = static_cast<uint8_t>(bit);
    numeric.AreaName = address.substr(0, 1);
    const auto bag = creator.CreateNumericTagAddress(numeric);
    if (!bag) {
        return false;
    }
    probe.address = *bag;

    if (type == "bool") {
        auto data = std::make_shared<DataModel::Data<bool>>();
        probe.data = data;
        probe.print = [data] { return std::string(data->GetValue() ? "true" : "false"); };
        probe.set = [data](const std::string& text) {
            if (text == "1" || text == "true") {
                data->SetValue(true);
            } else if (text == "0" || text == "false") {
                data->SetValue(false);
            } else {
                return false;
            }
            return true;
        };
    } else if (type == "int16") {
        MakeNumber<short>(probe);
    } else if (type == "uint16") {
        MakeNumber<unsigned short>(probe);
    } else if (type == "int32") {
        MakeNumber<int>(probe);
    } else if (type == "uint32") {
        MakeNumber<unsigned int>(probe);
    } else if (type == "int64") {
        MakeNumber<int64_t>(probe);
    } else if (type == "uint64") {
        MakeNumber<uint64_t>(probe);
    } else if (type == "float") {
        MakeNumber<float>(probe);
    } else if (type == "double") {
        MakeNumber<double>(probe);
    } else if (type.rfind("string:", 0) == 0) {
        unsigned size = 0;
        // The length is part of the type because the data object is made with its size here,
        // before any answer is known.
        if (!ParseNumber(type.substr(7), size) || size == 0 || size > 240) {
            return false;
        }
        DataModel::String text(DataModel::StrEncoding::Utf8, size, std::string());
        text.GetConcept().SetTermination(DataModel::StrTermination::FixedSize);
        auto data = std::make_shared<DataModel::Data<DataModel::String>>(text);
        probe.data = data;
        probe.print = [data] {
            // The text may hold zero characters after its end; printing stops at the first one and
            // shows the whole text when there is none.
            std::string value = data->GetValue().GetText();
            return "\"" + value.substr(0, value.find('\0')) + "\"";
        };
        probe.set = [data, size](const std::string& value) {
            // Counts bytes, not characters: an accented letter that takes two bytes in UTF-8 uses
            // two of the size.
            if (value.size() > size) {
                return false;
            }
            // Assigns to a copy of the stored string instead of building a new one, which would
            // need encoding, size and termination given again.
            DataModel::String next = data->GetValue();
            next = value;
            data->SetValue(next);
            return true;
        };
    } else {
        return false;
    }
    return true;
}

// The newest message that the driver published; the scheduler takes them out of the store.
class LastMessage final : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        if (message) {
            // The text is guarded because Notify may be called on another thread than the one that
            // reads it; Text returns a copy for the same reason.
            std::lock_guard lock(m_Mutex);
            m_Text = message->GetMessageW();
        }
    }
    std::string Text() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Text;
    }

private:
    mutable std::mutex m_Mutex;
    std::string m_Text;
};

// Global because LastError reads it from anywhere, and shared because the manager takes it as an
// observer.
std::shared_ptr<LastMessage> g_LastMessage = std::make_shared<LastMessage>();

// Asks the observer first, since a message may already be gone from the store. The store comes
// next and a fixed text last, so the result is never missing a reason. The observer keeps its text
// until a newer message replaces it.
std::string LastError()
{
    if (const std::string published = g_LastMessage->Text(); !published.empty()) {
        return published;
    }
    auto message = kc::Error::Manager::Instance().GetLastErrorMessage();
    return message ? message->GetMessageW() : std::string("request failed");
}

// Lets an installed copy find the plug-in beside itself: a program at /opt/x/bin/kcprobe looks in
// /opt/x/lib. A directory set by the user wins, and nothing is set when the plug-in is not there.
void UseOwnDriverDirectory()
{
    if (std::getenv("HALYARD_DRIVER_DIR") != nullptr) {
        return;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return;
    }
    const auto lib = self.parent_path().parent_path() / "lib";
    if (std::filesystem::exists(lib / "DRV.Modbus.so", error)) {
        ::setenv("HALYARD_DRIVER_DIR", lib.c_str(), 1);
    }
}

// Checks the whole command line and every tag before a communication is created, so a mistake in
// the third tag of a write leaves the first two unwritten. Returns 2 for a wrong command line or
// tag and 1 for a failure after that.
int Run(int argc, char** argv)
{
    std::string iniPath;
    std::string commText;
    std::string command;
    std::vector<std::string> tags;
    // Negative means no limit: watch then runs until a signal.
    double seconds = -1;
    long requests = 100;
    // Options may stand anywhere. The first word that is not an option with its value becomes the
    // command and later ones are tags.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--comm-ini" && i + 1 < argc) {
            iniPath = argv[++i];
        } else if (arg == "--comm" && i + 1 < argc) {
            commText = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--requests" && i + 1 < argc) {
            requests = std::atol(argv[++i]);
        } else if (command.empty()) {
            command = arg;
        } else {
            tags.push_back(arg);
        }
    }
    unsigned index = 0;
    // An empty --comm text fails in ParseNumber, which makes the option required.
    if (iniPath.empty() || !ParseNumber(commText, index) || tags.empty() ||
        (command != "read" && command != "write" && command != "watch" && command != "bench")) {
        return Usage();
    }

    kc::Core::ConnectionProperties bag;
    std::shared_ptr<KCJ::CreatorAbs> creator;
    try {
        KCJ::VuzeZavoved builder(iniPath);
        creator = builder.GetCreator(index);
        bag = *creator->CreateConnectionProperties(builder.GetParameters(index));
    } catch (const std::exception& error) {
        std::cerr << "kcprobe: " << error.what() << "\n";
        return 1;
    }
    // MakeProbe can build only numeric addresses, so other communications end here.
    if (!creator->IsNumericAddressing()) {
        std::cerr << "kcprobe: communication " << index << " does not use numeric addresses\n";
        return 1;
    }

    std::vector<Probe> probes;
    for (const auto& tag : tags) {
        Probe probe;
        std::string spec = tag;
        std::string value;
        if (command == "write") {
            // The first equals sign separates, so a string value may contain more of them.
            const auto equals = tag.find('=');
            if (equals == std::string::npos) {
                return Usage();
            }
            spec = tag.substr(0, equals);
            value = tag.substr(equals + 1);
        }
        if (!MakeProbe(spec, *creator, probe)) {
            std::cerr << "kcprobe: bad tag " << tag << "\n";
            return 2;
        }
        if (command == "write" && !probe.set(value)) {
            std::cerr << "kcprobe: bad value for " << spec << ": " << value << "\n";
            return 2;
        }
        probes.push_back(std::move(probe));
    }

    // Must come before the first use of the manager below, so that the directory is set by the
    // time a driver is wanted.
    UseOwnDriverDirectory();
    auto& manager = kc::Manager::Instance();
    // Registered before the communication is created, so that messages from creating it can be
    // reported too.
    manager.RegisterErrorObserver(g_LastMessage);
    const int created = manager.CreateCommunication(bag);
    if (created == kc::detail::Manager::NoCommunication) {
        std::cerr << "kcprobe: " << LastError() << "\n";
        return 1;
    }
    kc::CommunicationProxy comm = manager.GetCommunication(created);
    // Filled by the communication through the special tag registered next; the watch loop reads it
    // to tell up from down.
    DataModel::Data<bool> state(false);
    comm.RegisterTag(kc::Core::Tag::Special::CommunicationStateTag(&state));
    // Every tag is registered before RegistrationFinished, and the communication is enabled only
    // after that.
    for (const auto& probe : probes) {
        const uint32_t mode = command == "write" ? 1 | 2 : 1 | 4;
        if (!comm.RegisterTag(kc::Core::AddressedTag(probe.address, probe.data.get(), mode, 0))) {
            std::cerr << "kcprobe: tag refused: " << probe.spec << "\n";
            return 1;
        }
    }
    comm.RegistrationFinished();
    kc::Core::Command::EnableCommunication enable;
    comm.Execute(enable);
    enable.result->Get();

    int result = 0;
    if (command == "read" || command == "write") {
        // Tags are handled one by one, so a failure is reported with its own tag and the others
        // are still tried; one failure is enough for exit code 1. After a write, the printed value
        // comes from the local data object.
        for (const auto& probe : probes) {
            const bool ok = command == "read" ? comm.PriorityReadSync({probe.data.get()})
                                              : comm.PriorityWriteSync({probe.data.get()});
            if (!ok) {
                std::cerr << probe.spec << ": " << LastError() << "\n";
                result = 1;
                continue;
            }
            std::cout << probe.spec << " = " << probe.print() << "\n";
        }
    } else if (command == "bench") {
        kc::Core::DataList list;
        for (const auto& probe : probes) {
            list.push_back(probe.data.get());
        }
        const auto start = std::chrono::steady_clock::now();
        // One request asks for the whole list: 3 tags with --requests 100 count as 100, not 300.
        // The first failure ends the run without a rate.
        for (long i = 0; i < requests; ++i) {
            if (!comm.PriorityReadSync(list)) {
                std::cerr << "kcprobe: " << LastError() << "\n";
                return 1;
            }
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << requests << " requests in " << elapsed << " s, "
                  << (elapsed > 0 ? requests / elapsed : 0) << " requests/s\n";
    } else {
        kc::Core::DataList list;
        for (const auto& probe : probes) {
            list.push_back(probe.data.get());
        }
        comm.Subscribe(list, {});
        // Until a tag's first answer its data object holds only the value it was made with: the
        // tag is shown as having no value yet, with the reason once one is known.
        std::vector<bool> answered(probes.size(), false);
        // Last line shown for each tag, so that only changes are printed. It holds the failure
        // reason until the first answer and the value after that.
        std::vector<std::string> last(probes.size());
        bool lastState = false;
        bool everUp = false;
        const auto start = std::chrono::steady_clock::now();
        // Starting at start makes the first pass ask at once. Later passes ask once a second,
        // although the loop turns about every 50 ms.
        auto nextAsk = start;
        const auto reportState = [&] {
            if (state.GetValue() != lastState) {
                lastState = state.GetValue();
                everUp = everUp || lastState;
                std::cout << "communication " << (lastState ? "up" : "down") << std::endl;
            }
        };
        while (!g_Stop.load()) {
            const auto now = std::chrono::steady_clock::now();
            if (seconds >= 0 && std::chrono::duration<double>(now - start).count() >= seconds) {
                break;
            }
            reportState();
            const bool ask = now >= nextAsk;
            if (ask) {
                nextAsk = now + std::chrono::seconds(1);
            }
            for (std::size_t i = 0; i < probes.size(); ++i) {
                if (!answered[i]) {
                    if (!ask) {
                        continue;
                    }
                    // Asks directly only until the first answer; from then on the subscription
                    // updates the data object and the loop just prints it.
                    answered[i] = comm.PriorityReadSync({probes[i].data.get()});
                    // The request may have taken a while, so a change of state is printed before
                    // the value or reason that follows from it.
                    reportState();
                    if (!answered[i]) {
                        const std::string why = "no value yet (" + LastError() + ")";
                        if (why != last[i]) {
                            last[i] = why;
                            std::cout << probes[i].spec << ": " << why << std::endl;
                        }
                        continue;
                    }
                    // Drops the failure reason so that the comparison below starts afresh for
                    // values.
                    last[i].clear();
                }
                const std::string value = probes[i].print();
                // While the communication is down the object still holds its old value, so nothing
                // is printed. After a reconnect a value appears only if it differs from the last
                // one shown.
                if (state.GetValue() && value != last[i]) {
                    last[i] = value;
                    std::cout << probes[i].spec << " = " << value << std::endl;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        comm.UnSubscribeAll();
        reportState();
        if (!everUp) {
            // A watch during which the PLC was never reachable has watched nothing; a PLC that
            // went away during the watch was watched until then.
            std::cerr << "kcprobe: " << LastError() << "\n";
            result = 1;
        }
    }
    // Gives up the proxy before its communication is closed, while the state and tag objects it
    // was given still exist.
    comm = {};
    manager.CloseCommunication(created);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // The handlers do nothing but store to an atomic, as little else is allowed in a signal
    // handler.
    std::signal(SIGINT, [](int) { g_Stop.store(true); });
    std::signal(SIGTERM, [](int) { g_Stop.store(true); });
    return Run(argc, argv);
}
