#include "modbus/Client.h"

#include "modbus/DeviceCheck.h"
#include "modbus/ErrorIds.h"
#include "modbus/ValueAssigner.h"

#include <core/BitBuffer.h>

#include <error/Manager.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace kc::Driver::Modbus {

namespace {

using Bytes = std::vector<uint8_t>;

FrameKind KindOf(const TransportAbs& transport)
{
    if (transport.IsTcp()) {
        return FrameKind::Tcp;
    }
    return transport.IsAscii() ? FrameKind::Ascii : FrameKind::Rtu;
}

void SwapRegisterBytes(uint8_t* data, std::size_t count)
{
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        std::swap(data[i], data[i + 1]);
    }
}

kc::Core::Endianness::Type OrderOf(int32_t bigEndian)
{
    return bigEndian == 1 ? kc::Core::Endianness::Big : kc::Core::Endianness::Little;
}

template <class Operation> int Guarded(Operation operation)
{
    try {
        return operation();
    } catch (const kc::Error::Exception& error) {
        return error.Report();
    } catch (const std::exception& error) {
        return Raise<E_UNEXPECTED_EXCEPTION>(std::string(error.what()));
    }
}

int64_t CeilDiv(int64_t value, int64_t unit)
{
    return (value + unit - 1) / unit;
}

} // namespace

Client::Client(std::shared_ptr<TransportAbs> transport, int32_t bigEndian)
    : m_Transport(std::move(transport)), m_BigEndian(bigEndian), m_Kind(KindOf(*m_Transport)),
      m_AddressOffset(m_Transport->HasAddressOffset()), m_Twisted(m_Transport->IsTwisted())
{}

bool Client::IsConnected() const
{
    return m_Connected && m_Transport->IsConnected();
}

int Client::Connect(bool once)
{
    return Guarded([this, once] {
        if (IsConnected()) {
            return 0;
        }
        if (const int error = once ? m_Transport->ConnectOnce() : m_Transport->Connect();
            error != 0) {
            return error;
        }
        m_Connected = true;
        if (!m_Transport->NeedsDeviceCheck()) {
            return 0;
        }
        const int error = CheckLyraDevice();
        if (error != 0) {
            m_Connected = false;
        }
        return error;
    });
}

int Client::Read(const RequestItem& item)
{
    m_Refused = false;
    return Guarded([&] { return DoRead(item); });
}

int Client::Write(const RequestItem& item)
{
    m_Refused = false;
    return Guarded([&] { return DoWrite(item); });
}

uint16_t Client::AddressOf(const TagAddress& address) const
{
    return m_AddressOffset ? static_cast<uint16_t>(address.WordIdx - 1) : address.WordIdx;
}

uint8_t Client::NextTransaction()
{
    return m_Kind == FrameKind::Tcp ? ++m_TransactionCounter : 0;
}

int Client::DoRead(const RequestItem& item)
{
    const TagAddress& address = item.Address;
    uint8_t function = 0;
    int64_t quantity = 0;
    int64_t bytes = 0;
    switch (address.MemoryType) {
    case MemoryType::HoldingRegister:
    case MemoryType::InputRegister:
        function = address.MemoryType == MemoryType::HoldingRegister ? 3 : 4;
        quantity = CeilDiv(int64_t(address.BitIdx) + item.Bits, 16);
        bytes = 2 * quantity;
        break;
    case MemoryType::Coil:
    case MemoryType::DiscreteInput:
        function = address.MemoryType == MemoryType::Coil ? 1 : 2;
        quantity = item.Bits;
        bytes = CeilDiv(item.Bits, 8);
        break;
    default:
        return Raise<E_FUNCTION_CODE_ERROR>();
    }
    if (item.Bits <= 0) {
        return Raise<E_TAG_ZERO_SIZE>();
    }
    if (bytes > MaxReadBytes) {
        return Raise<E_REQUEST_SIZE_TO_LARGE>(bytes, MaxReadBytes);
    }
    Bytes data;
    if (const int error = ReadData(item, function, static_cast<uint16_t>(quantity),
                                   static_cast<int>(bytes), data);
        error != 0) {
        return error;
    }
    return AssignAnswer(item, std::move(data));
}

int Client::ReadData(const RequestItem& item, uint8_t function, uint16_t quantity, int bytes,
                     Bytes& data)
{
    const Framing::RequestHeader header{item.Address.UnitId, function, AddressOf(item.Address),
                                        quantity};
    if (const int error = Exchange(item, header, true, {}, bytes); error != 0) {
        return error;
    }
    data.assign(m_Answer.begin() + Frame::ReadData, m_Answer.begin() + Frame::ReadData + bytes);
    if (m_Twisted && (m_Answer[Frame::Function] == 3 || m_Answer[Frame::Function] == 4)) {
        SwapRegisterBytes(data.data(), data.size());
    }
    return 0;
}

int Client::DoWrite(const RequestItem& item)
{
    const TagAddress& address = item.Address;
    const uint8_t type = address.MemoryType;
    if (type != MemoryType::HoldingRegister && type != MemoryType::Coil) {
        return Raise<E_WIRTE_MEM_TYPE_NOT_SUPPORTED>(std::string(MemoryType::Name(type)));
    }
    if (item.Bits <= 0) {
        return Raise<E_TAG_ZERO_SIZE>();
    }
    const kc::Core::Value::DefaultProxyList empty;
    Bytes image = kc::Core::Assigner::BuildImage(OrderOf(m_BigEndian),
                                                 item.Proxies != nullptr ? *item.Proxies : empty);
    if (static_cast<int64_t>(image.size()) != CeilDiv(item.Bits, 8)) {
        return Raise<E_TAG_SIZE_MISMATCH_BUFFER_SIZE>(item.Bits, image.size());
    }
    if (type == MemoryType::Coil) {
        const int64_t bytes = CeilDiv(item.Bits, 8);
        if (bytes > MaxWriteBytes) {
            return Raise<E_REQUEST_SIZE_TO_LARGE>(bytes, MaxWriteBytes);
        }
        const std::vector<bool> covered = CoveredBits(item, 0, item.Bits);
        if (const int error =
                KeepUncoveredBits(item, 1, static_cast<uint16_t>(item.Bits), covered, image);
            error != 0) {
            return error;
        }
        return WriteData(item, 15, static_cast<uint16_t>(item.Bits), std::move(image));
    }

    const int64_t first = address.BitIdx;
    const int64_t quantity = CeilDiv(first + item.Bits, 16);
    const int64_t bytes = 2 * quantity;
    if (bytes > MaxWriteBytes) {
        return Raise<E_REQUEST_SIZE_TO_LARGE>(bytes, MaxWriteBytes);
    }
    if (first != 0) {
        kc::Core::detail::LeftShiftBuffer(image, static_cast<unsigned>(first));
    }
    image.resize(static_cast<std::size_t>(bytes), 0);
    const std::vector<bool> covered = CoveredBits(item, first, 16 * quantity);
    if (const int error =
            KeepUncoveredBits(item, 3, static_cast<uint16_t>(quantity), covered, image);
        error != 0) {
        return error;
    }
    return WriteData(item, 16, static_cast<uint16_t>(quantity), std::move(image));
}

std::vector<bool> Client::CoveredBits(const RequestItem& item, int64_t first, int64_t total)
{
    std::vector<bool> covered(static_cast<std::size_t>(total), false);
    if (item.Proxies == nullptr) {
        return covered;
    }
    const int64_t end = std::min(total, first + int64_t{item.Bits});
    for (const auto& [position, proxy] : item.Proxies->GetEntries()) {
        if (!proxy || proxy->GetData() == nullptr) {
            continue;
        }
        const int64_t begin = first + int64_t{position} - item.Proxies->GetOffset();
        const int64_t stop = std::min(end, begin + int64_t{proxy->GetStorageSize()});
        for (int64_t bit = std::max(begin, first); bit < stop; ++bit) {
            covered[static_cast<std::size_t>(bit)] = true;
        }
    }
    return covered;
}

int Client::KeepUncoveredBits(const RequestItem& item, uint8_t readFunction, uint16_t quantity,
                              const std::vector<bool>& covered, Bytes& image)
{
    if (std::all_of(covered.begin(), covered.end(), [](bool bit) { return bit; })) {
        return 0;
    }
    // The block holds bits that no element of the tag sets (a bit field, an alignment gap
    // inside a structure): they are written back as the PLC has them.
    Bytes current;
    if (const int error =
            ReadData(item, readFunction, quantity, static_cast<int>(image.size()), current);
        error != 0) {
        return error;
    }
    for (std::size_t bit = 0; bit < covered.size(); ++bit) {
        if (!covered[bit]) {
            const auto mask = static_cast<uint8_t>(1u << (bit % 8));
            image[bit / 8] =
                static_cast<uint8_t>((image[bit / 8] & ~mask) | (current[bit / 8] & mask));
        }
    }
    return 0;
}

int Client::WriteData(const RequestItem& item, uint8_t function, uint16_t quantity, Bytes data)
{
    if (m_Twisted && function == 16) {
        SwapRegisterBytes(data.data(), data.size());
    }
    const Framing::RequestHeader header{item.Address.UnitId, function, AddressOf(item.Address),
                                        quantity};
    return Exchange(item, header, false, data, static_cast<int>(data.size()));
}

int Client::Exchange(const RequestItem& item, const Framing::RequestHeader& header, bool isRead,
                     const Bytes& data, int bytes)
{
    m_Answer.fill(0);
    const uint8_t transaction = NextTransaction();
    const int length = isRead ? Framing::BuildReadRequest(m_Kind, m_Request, transaction, header)
                              : Framing::BuildWriteRequest(m_Kind, m_Request, transaction, header,
                                                           data.data(), bytes);
    int32_t byteCount = isRead ? bytes : 0;
    if (const int error =
            m_Transport->Request(m_Request.data(), length, m_Answer.data(), byteCount, isRead);
        error != 0) {
        return error;
    }
    if (const int error = Framing::CheckHeader(m_Kind, m_Request, m_Answer); error != 0) {
        return error;
    }
    // The tag's description is only made for an exception answer: it costs a formatted text.
    if (m_Answer[Frame::Function] == (m_Request[Frame::Function] | Frame::ExceptionBit)) {
        const int refusal = Framing::CheckException(m_Request, m_Answer, DescribeTag(item));
        m_Refused = refusal != 0;
        return refusal;
    }
    // The TCP transport says how much arrived: an answer cut short is never taken for zeros.
    if (m_Kind == FrameKind::Tcp) {
        const int32_t needed = isRead ? int32_t(Frame::ReadData) + m_Answer[Frame::ByteCount] : 12;
        if (byteCount < needed) {
            return isRead ? Raise<E_READ_LENGTH_MISMATCH>() : Raise<E_WRITE_LENGTH_MISMATCH>();
        }
    }
    return isRead ? Framing::CheckReadAnswer(m_Kind, m_Answer, bytes)
                  : Framing::CheckWriteAnswer(m_Kind, m_Request, m_Answer);
}

int Client::AssignAnswer(const RequestItem& item, Bytes image) const
{
    if (item.Proxies == nullptr && item.Parts.empty()) {
        return 0;
    }
    if (item.Address.BitIdx != 0 && MemoryType::IsRegister(item.Address.MemoryType)) {
        kc::Core::detail::RightShiftBuffer(image, item.Address.BitIdx);
    }
    if (!item.Parts.empty()) {
        kc::Core::Assigner::AssignImage(OrderOf(m_BigEndian), item.Parts, item.PartsOffset, image);
    } else {
        kc::Core::Assigner::AssignImage(OrderOf(m_BigEndian), *item.Proxies, image);
    }
    return 0;
}

int Client::CheckLyraDevice()
{
    return Guarded([this] {
        const std::string& key = m_Transport->DeviceKey();
        DeviceCheck::Challenge challenge{};
        if (key.empty() || !DeviceCheck::DrawChallenge(challenge)) {
            return Raise<E_NOT_LYRACOMM>();
        }
        m_Answer.fill(0);
        const uint8_t transaction = NextTransaction();
        m_Request[0] = transaction;
        m_Request[1] = 0;
        m_Request[2] = 0;
        m_Request[3] = 0;
        m_Request[4] = 0;
        m_Request[5] = static_cast<uint8_t>(3 + DeviceCheck::ChallengeBytes);
        m_Request[Frame::Unit] = DeviceCheck::Unit;
        m_Request[Frame::Function] = DeviceCheck::Function;
        m_Request[8] = static_cast<uint8_t>(DeviceCheck::ChallengeBytes);
        std::copy(challenge.begin(), challenge.end(), m_Request.begin() + 9);
        const int32_t length = 9 + static_cast<int32_t>(DeviceCheck::ChallengeBytes);
        int32_t received = 0;
        if (const int error = m_Transport->RequestSized(m_Request.data(), length, m_Answer.data(),
                                                        DeviceCheck::AnswerBytes, received, true);
            error != 0) {
            return error;
        }
        if (const int error = Framing::CheckHeader(m_Kind, m_Request, m_Answer); error != 0) {
            kc::Error::Manager::Instance().GetAndPopErrorMessage(error);
            return Raise<E_NOT_LYRACOMM>();
        }
        if (m_Answer[Frame::Function] != DeviceCheck::Function) {
            return Raise<E_NOT_LYRACOMM>();
        }
        if (received != DeviceCheck::AnswerBytes || m_Answer[4] != 0 || m_Answer[5] != 7 ||
            m_Answer[Frame::ByteCount] != DeviceCheck::ResponseBytes) {
            return Raise<E_PROTOCOL_ERROR>();
        }
        const DeviceCheck::Response expected = DeviceCheck::Derive(key, challenge);
        if (!DeviceCheck::Matches(expected, &m_Answer[Frame::ReadData])) {
            return Raise<E_NOT_LYRACOMM>();
        }
        return 0;
    });
}

} // namespace kc::Driver::Modbus
