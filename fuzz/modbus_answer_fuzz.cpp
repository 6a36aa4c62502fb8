// Feeds arbitrary Modbus answers to the client's frame checks and the value assigners over TCP,
// RTU and ASCII in memory: nothing may crash, and a failed request leaves every value unchanged.
#include <modbus/AsciiFrame.h>
#include <modbus/AsciiTransport.h>
#include <modbus/Client.h>
#include <modbus/RtuTransport.h>
#include <modbus/StringAssigner.h>
#include <modbus/ValueAssigner.h>

#include <datamodel/Data.h>
#include <datamodel/String.h>

#include <error/Exception.h>
#include <error/Manager.h>

#include <protocols/SerialPortAbs.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kc::Driver::Modbus;
using Bytes = std::vector<uint8_t>;

// Aborts in any build, where an assert would vanish under NDEBUG, so a broken rule always ends the
// run as a crash on the input that caused it.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Pops the message stored under the code, since the manager outlives a single input and failed
// requests would otherwise leave their messages behind in it. Code 0 means success and has nothing
// to pop.
void Drop(int error)
{
    if (error != 0) {
        kc::Error::Manager::Instance().GetAndPopErrorMessage(error);
    }
}

// Answers every request with the fuzz bytes, the transaction bytes kept as the request's when
// the input asks for it.
class InputTransport final : public TransportAbs
{
public:
    InputTransport(Bytes answer, bool echo, bool twisted)
        : TransportAbs(false, twisted), m_Answer(std::move(answer)), m_Echo(echo)
    {}
    int Connect() override { return 0; }
    void Close() override {}
    // Reports success whatever the bytes are, so rejecting a bad answer is left to the caller.
    // Input beyond AnswerImageSize is cut off, which keeps the copy inside the answer buffer; an
    // empty input gives a byte count of 0.
    int Request(const uint8_t* request, int32_t, uint8_t* answer, int32_t& byteCount, bool) override
    {
        const auto size = std::min<std::size_t>(m_Answer.size(), AnswerImageSize);
        std::copy(m_Answer.begin(), m_Answer.begin() + size, answer);
        // Random bytes would seldom match the transaction number that opens a Modbus TCP frame. An
        // answer shorter than two bytes stays as it is, because the echo would write past the
        // reported count.
        if (m_Echo && size >= 2) {
            answer[0] = request[0];
            answer[1] = request[1];
        }
        byteCount = static_cast<int32_t>(size);
        return 0;
    }
    int RequestSized(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t&, bool) override
    {
        return 0;
    }
    bool IsConnected() const override { return true; }
    bool IsTcp() const override { return true; }
    bool IsAscii() const override { return false; }

private:
    Bytes m_Answer;
    bool m_Echo;
};

// A serial line whose far side sends the fuzz bytes after the first write.
class InputPort final : public kc::Protocol::Serial::SerialPortAbs
{
public:
    explicit InputPort(Bytes input) : m_Pending(std::move(input)) {}
    bool Open(unsigned, unsigned, unsigned, bool) override { return true; }
    bool Configure(unsigned, unsigned char, char, unsigned, unsigned, unsigned, unsigned, unsigned,
                   unsigned, unsigned) override
    {
        return true;
    }
    bool Close() override { return true; }
    bool SetBaudRate(unsigned) override { return true; }
    // Returns 0 once the terminator is stored or the buffer is full, and 1 as soon as the input
    // runs dry. It never waits, so a missing terminator cannot stall a run; bytes taken before a 1
    // are consumed and stay in the buffer.
    int ReadUntil(unsigned char* buffer, unsigned count, char terminator, unsigned char) override
    {
        for (unsigned i = 0; i < count; ++i) {
            if (m_Input.empty()) {
                return 1;
            }
            buffer[i] = m_Input.front();
            m_Input.pop_front();
            if (static_cast<char>(buffer[i]) == terminator) {
                return 0;
            }
        }
        return 0;
    }
    int Read(unsigned char* buffer, unsigned count) override
    {
        for (unsigned i = 0; i < count; ++i) {
            if (m_Input.empty()) {
                return 1;
            }
            buffer[i] = m_Input.front();
            m_Input.pop_front();
        }
        return 0;
    }
    // Nothing is readable before the first write. That write moves all pending bytes into the
    // input; later writes add nothing, so a repeated request sees only what is left over.
    int Write(const void*, unsigned) override
    {
        m_Input.insert(m_Input.end(), m_Pending.begin(), m_Pending.end());
        m_Pending.clear();
        return 0;
    }
    bool Purge() override { return true; }
    bool IsModemReady() override { return true; }
    void Interrupt() override {}
    const char* GetPortName() const override { return "fuzz"; }
    const char* GetDeviceName() const override { return "fuzz"; }

private:
    Bytes m_Pending;
    std::deque<uint8_t> m_Input;
};

// The list holds proxies made from the addresses of the three values beside it, so a Tag must stay
// where it was built: the proxies of a copy would still refer to the original's members.
struct Tag
{
    DataModel::Data<unsigned int> Number{0xC0FFEEu};
    DataModel::Data<bool> Flag{true};
    DataModel::Data<DataModel::String> Text;
    kc::Core::Value::DefaultProxyList List;

    // The text's own description decides its image, so it is made with the data object.
    explicit Tag(uint8_t selector) : Text(MakeText(selector))
    {
        using ProxyType = kc::Core::Value::DefaultProxyList::ProxyType;
        List.Add(0, ProxyType::Create(&Number));
        // The flag moves within the byte between the 32-bit number and the text at bit 40:
        // selector 13 puts it at bit 37.
        List.Add(32 + selector % 8, ProxyType::Create(&Flag));
        List.Add(40, ProxyType::Create(&Text));
    }
    // One byte picks both an encoding from 0 to 14 and a termination from 1 to 5. Selector 47
    // gives encoding 2 and, as 47 / 15 is 3, termination 4.
    static DataModel::String MakeText(uint8_t selector)
    {
        DataModel::String text(static_cast<DataModel::StrEncoding::Type>(selector % 15), 4,
                               std::string("keep"));
        text.GetConcept().SetTermination(
            static_cast<DataModel::StrTermination::Type>(1 + (selector / 15) % 5));
        return text;
    }
    // Compares with the starting values set by the member initialisers and MakeText; a change
    // there has to be repeated here.
    bool Unchanged() const
    {
        return Number.GetValue() == 0xC0FFEEu && Flag.GetValue() &&
               Text.GetValue().GetText() == "keep";
    }
};

// The item keeps a pointer to the tag's list, so the tag must outlive it. The memory type runs
// from 1 to 4 and the bit index from 0 to 19: selector 87 gives type 4 and index 1.
RequestItem ItemFor(const Tag& tag, uint8_t selector)
{
    RequestItem item;
    item.Bits = tag.List.GetSize();
    item.Address.MemoryType = static_cast<uint8_t>(1 + selector % 4);
    item.Address.BitIdx = static_cast<uint16_t>((selector >> 2) % 20);
    item.Address.UnitId = 1;
    item.Proxies = &tag.List;
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three bytes steer the run; an input of exactly three still runs, with an empty answer.
    if (size < 3) {
        return 0;
    }
    // The low two bits choose the path and the high bits its options: 0x60 is the in-memory
    // transport with echo and twisted set, while 0x61 is RTU, which ignores both bits.
    const uint8_t mode = data[0];
    const uint8_t selector = data[1];
    const uint8_t stringSelector = data[2];
    const Bytes rest(data + 3, data + size);
    Tag tag(stringSelector);
    const RequestItem item = ItemFor(tag, selector);
    const bool write = (mode & 0x10) != 0;
    std::shared_ptr<TransportAbs> transport;
    SerialSettings settings;
    switch (mode % 4) {
    case 0:
        transport = std::make_shared<InputTransport>(rest, (mode & 0x20) != 0, (mode & 0x40) != 0);
        break;
    case 1:
        transport = std::make_shared<RtuTransport>(settings, std::make_unique<InputPort>(rest));
        break;
    case 2:
        transport = std::make_shared<AsciiTransport>(settings, std::make_unique<InputPort>(rest));
        break;
    // Goes without a client: the same bytes are decoded as an ASCII line, then assigned raw as an
    // image.
    default: {
        const std::string line(rest.begin(), rest.end());
        AnswerImage answer{};
        AsciiFrame::DecodeAnswer(line, selector, (mode & 0x20) != 0, 3, answer);
        // Assignment must be all or nothing: whichever exception ends it, values placed before the
        // failure would show up in the check. After a success the values may differ, so nothing is
        // compared.
        try {
            kc::Core::Assigner::AssignImage((mode & 0x40) != 0 ? kc::Core::Endianness::Big
                                                               : kc::Core::Endianness::Little,
                                            tag.List, rest);
        } catch (const kc::Error::Exception& error) {
            Drop(error.Report());
            Check(tag.Unchanged());
        } catch (const std::exception&) {
            Check(tag.Unchanged());
        }
        return 0;
    }
    }
    Client client(transport, (mode & 0x80) != 0 ? 1 : 0);
    const int error = write ? client.Write(item) : client.Read(item);
    // A write only reads the tag, so its values must survive success as well as failure; only a
    // successful read may change them.
    if (error != 0 || write) {
        Check(tag.Unchanged());
    }
    Drop(error);
    return 0;
}
