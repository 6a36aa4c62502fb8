// In-memory fakes under the Modbus client: a TCP transport and a serial port that answer from a
// script, and helpers that build frames and tag images.
#pragma once

#include <modbus/Framing.h>
#include <modbus/RequestItem.h>
#include <modbus/TransportAbs.h>

#include <datamodel/Data.h>

#include <error/Manager.h>
#include <error/MessageAbs.h>

#include <protocols/Checksum.h>
#include <protocols/SerialPortAbs.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test::Modbus {

using Bytes = std::vector<uint8_t>;

// The stored text of an error number, taken out of the store; "" for 0.
inline std::string TextOf(int errorNumber)
{
    if (errorNumber == 0) {
        return "";
    }
    auto message = kc::Error::Manager::Instance().GetAndPopErrorMessage(errorNumber);
    return message ? message->GetMessageW() : "<no message>";
}

inline Bytes WithCrc(Bytes frame)
{
    unsigned char high = 0;
    unsigned char low = 0;
    kc::Protocol::Checksum::Crc16(frame.data(), frame.data() + frame.size(), high, low, 0xFF, 0xFF);
    frame.push_back(low);
    frame.push_back(high);
    return frame;
}

// A TCP-like transport: records what is sent and copies the next scripted answer (wire bytes
// from the MBAP header on) into the answer image. An answer may echo the request's transaction
// bytes when its first two bytes are both 0xEE.
class FakeTcpTransport final : public kc::Driver::Modbus::TransportAbs
{
public:
    explicit FakeTcpTransport(bool addressOffset = false, bool twisted = false,
                              bool deviceCheck = false, std::string key = {})
        : TransportAbs(addressOffset, twisted), m_DeviceCheck(deviceCheck), m_Key(std::move(key))
    {}

    int Connect() override
    {
        ++Connects;
        m_Connected = true;
        return 0;
    }
    void Close() override { m_Connected = false; }
    int Request(const uint8_t* request, int32_t length, uint8_t* answer, int32_t& byteCount,
                bool) override
    {
        int32_t received = 0;
        const int error =
            Answer(request, length, answer, kc::Driver::Modbus::AnswerImageSize, received);
        byteCount = received;
        return error;
    }
    int RequestSized(const uint8_t* request, int32_t length, uint8_t* answer, int32_t size,
                     int32_t& received, bool) override
    {
        return Answer(request, length, answer, size, received);
    }
    bool IsConnected() const override { return m_Connected; }
    bool IsTcp() const override { return true; }
    bool IsAscii() const override { return false; }
    bool NeedsDeviceCheck() const override { return m_DeviceCheck; }
    const std::string& DeviceKey() const override { return m_Key; }

    std::deque<Bytes> Answers;
    std::vector<Bytes> Sent;
    int Connects = 0;
    // Called with the request to make the answer, when no scripted answer is left.
    std::function<Bytes(const Bytes&)> Responder;

private:
    int Answer(const uint8_t* request, int32_t length, uint8_t* answer, int32_t size,
               int32_t& received)
    {
        Sent.emplace_back(request, request + length);
        Bytes reply;
        if (!Answers.empty()) {
            reply = Answers.front();
            Answers.pop_front();
        } else if (Responder) {
            reply = Responder(Sent.back());
        }
        if (reply.size() >= 2 && reply[0] == 0xEE && reply[1] == 0xEE) {
            reply[0] = request[0];
            reply[1] = request[1];
        }
        received = static_cast<int32_t>(std::min<std::size_t>(reply.size(), size));
        std::copy(reply.begin(), reply.begin() + received, answer);
        return 0;
    }

    bool m_Connected = false;
    bool m_DeviceCheck;
    std::string m_Key;
};

// A serial port whose far side answers each write with the next scripted reply; reads that find
// too few bytes time out.
class FakeSerialPort final : public kc::Protocol::Serial::SerialPortAbs
{
public:
    struct Record
    {
        std::deque<Bytes> Replies;
        std::vector<Bytes> Written;
        int Purges = 0;
        bool Opened = false;
        unsigned Port = 99;
        unsigned Baud = 0;
        unsigned char DataBits = 0;
        char Parity = 0;
        unsigned StopBits = 0;
        unsigned ReadTimeout = 0;
        int ReadResult = 1; // what a read that runs short returns
        int WriteResult = 0;
        int Interrupts = 0;
    };

    explicit FakeSerialPort(std::shared_ptr<Record> record, bool opens = true)
        : m_Record(std::move(record)), m_Opens(opens)
    {}

    bool Open(unsigned, unsigned port, unsigned, bool) override
    {
        m_Record->Port = port;
        m_Record->Opened = m_Opens;
        return m_Opens;
    }
    bool Configure(unsigned baud, unsigned char dataBits, char parity, unsigned stopBits, unsigned,
                   unsigned, unsigned, unsigned, unsigned, unsigned readTimeout) override
    {
        m_Record->Baud = baud;
        m_Record->DataBits = dataBits;
        m_Record->Parity = parity;
        m_Record->StopBits = stopBits;
        m_Record->ReadTimeout = readTimeout;
        return true;
    }
    bool Close() override { return true; }
    bool SetBaudRate(unsigned) override { return true; }
    int ReadUntil(unsigned char* buffer, unsigned count, char terminator, unsigned char) override
    {
        for (unsigned i = 0; i < count; ++i) {
            if (m_Input.empty()) {
                return m_Record->ReadResult;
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
                return m_Record->ReadResult;
            }
            buffer[i] = m_Input.front();
            m_Input.pop_front();
        }
        return 0;
    }
    int Write(const void* data, unsigned length) override
    {
        if (!m_Opens) {
            return 2;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Record->Written.emplace_back(bytes, bytes + length);
        if (!m_Record->Replies.empty()) {
            const Bytes reply = m_Record->Replies.front();
            m_Record->Replies.pop_front();
            m_Input.insert(m_Input.end(), reply.begin(), reply.end());
        }
        return m_Record->WriteResult;
    }
    bool Purge() override
    {
        ++m_Record->Purges;
        m_Input.clear();
        return true;
    }
    bool IsModemReady() override { return true; }
    void Interrupt() override { ++m_Record->Interrupts; }
    const char* GetPortName() const override { return "fake"; }
    const char* GetDeviceName() const override { return "fake"; }

private:
    std::shared_ptr<Record> m_Record;
    bool m_Opens;
    std::deque<uint8_t> m_Input;
};

// A data object seen with another image size: values pass to and from the object it wraps.
// Lets a test give an element a width no tag type has (a 4-bit field, part of a word vector).
class ResizedData final : public DataModel::DataAbs
{
public:
    ResizedData(DataModel::DataAbs& data, DataModel::BitSize bits) : m_Data(data), m_Bits(bits) {}

    int GetType() const override { return m_Data.GetType(); }
    DataModel::BitSize GetBufferSize() const override { return m_Bits; }
    void Accept(DataModel::VisitorAbs& visitor) const override
    {
        std::as_const(m_Data).Accept(visitor);
    }
    void Accept(DataModel::VisitorAbs& visitor) override { m_Data.Accept(visitor); }
    void AttachObserver(const std::shared_ptr<DataModel::ChangeObserverAbs>& observer) override
    {
        m_Data.AttachObserver(observer);
    }
    void DetachObserver(const DataModel::ChangeObserverAbs* observer) override
    {
        m_Data.DetachObserver(observer);
    }
    void NotifyChanged() override { m_Data.NotifyChanged(); }

private:
    DataModel::DataAbs& m_Data;
    DataModel::BitSize m_Bits;
};

// The value proxies of a tag whose image begins at bit 0, whatever offset its first element has.
struct TagImage
{
    using ListType = kc::Core::Value::DefaultProxyList;

    TagImage() { List.Add(0, nullptr); }

    // The element takes size bits at position; a size other than the object's own is taken
    // through a ResizedData.
    void Add(DataModel::DataAbs& data, DataModel::BitSize size, DataModel::BitSize position,
             uint32_t holdCount = 0)
    {
        DataModel::DataAbs* element = &data;
        if (ListType::ProxyType::Create(&data)->GetStorageSize() != size) {
            element = m_Resized.emplace_back(std::make_unique<ResizedData>(data, size)).get();
        }
        List.Add(position, ListType::ProxyType::Create(element, holdCount));
    }

    ListType List;

private:
    std::vector<std::unique_ptr<ResizedData>> m_Resized;
};

inline kc::Driver::Modbus::RequestItem Item(uint8_t type, uint16_t word, DataModel::BitSize bits,
                                            const kc::Core::Value::DefaultProxyList* list,
                                            uint16_t bit = 0, uint8_t unit = 1, uint8_t remote = 1)
{
    kc::Driver::Modbus::RequestItem item;
    item.Bits = bits;
    item.Address.MemoryType = type;
    item.Address.WordIdx = word;
    item.Address.BitIdx = bit;
    item.Address.UnitId = unit;
    item.Address.RemoteIP3 = remote;
    item.Proxies = list;
    return item;
}

} // namespace Halyard::Test::Modbus
