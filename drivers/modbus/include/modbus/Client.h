// One remote Modbus station: one request per tag read or write, answer checked and assigned.
#pragma once

#include <modbus/Framing.h>
#include <modbus/RequestItem.h>
#include <modbus/TransportAbs.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kc::Driver::Modbus {

// Used on the communication's scheduler thread only. No operation throws: every failure is the
// number of a stored message, 0 is success. A failed request leaves the tag's values unchanged.
//
// Registers are read and written from WordIdx in ceil((BitIdx + bits) / 16) registers. A write
// whose elements do not cover its registers or coils whole (a bool or a bit field, an odd byte
// count, the alignment gaps of a structure) reads them first and writes the merged image, so the
// bits that no element sets keep the PLC's values. Requests above the
// protocol's limits (125 registers or 2000 coils per read, 123 registers or 1968 coils per
// write) are refused before anything is sent.
class Client
{
public:
    static constexpr int MaxReadBytes = 250;
    static constexpr int MaxWriteBytes = 246;

    Client(std::shared_ptr<TransportAbs> transport, int32_t bigEndian);

    // Connects the transport when needed and, for a transport that asks for it, identifies the
    // device; a failed identification leaves the client disconnected. once: a single connect
    // attempt (TransportAbs::ConnectOnce).
    int Connect(bool once = false);
    bool IsConnected() const;
    int Read(const RequestItem& item);
    int Write(const RequestItem& item);
    int CheckLyraDevice();
    // The station answered the last request with a Modbus exception: it is there and refused
    // the request, so its failure says nothing about the connection.
    bool WasRefused() const { return m_Refused; }

private:
    int DoRead(const RequestItem& item);
    int DoWrite(const RequestItem& item);
    // Reads quantity units into data (register bytes exchanged when twisted).
    int ReadData(const RequestItem& item, uint8_t function, uint16_t quantity, int bytes,
                 std::vector<uint8_t>& data);
    int WriteData(const RequestItem& item, uint8_t function, uint16_t quantity,
                  std::vector<uint8_t> data);
    // Which of the total bits of the request an element sets; the tag's bits start at first.
    static std::vector<bool> CoveredBits(const RequestItem& item, int64_t first, int64_t total);
    // Reads the block with readFunction when a bit is not covered and copies those bits in.
    int KeepUncoveredBits(const RequestItem& item, uint8_t readFunction, uint16_t quantity,
                          const std::vector<bool>& covered, std::vector<uint8_t>& image);
    int Exchange(const RequestItem& item, const Framing::RequestHeader& header, bool isRead,
                 const std::vector<uint8_t>& data, int bytes);
    int AssignAnswer(const RequestItem& item, std::vector<uint8_t> image) const;
    uint16_t AddressOf(const TagAddress& address) const;
    uint8_t NextTransaction();

    std::shared_ptr<TransportAbs> m_Transport;
    const int32_t m_BigEndian;
    bool m_Connected = false;
    bool m_Refused = false;
    uint8_t m_TransactionCounter = 0;
    const FrameKind m_Kind;
    const bool m_AddressOffset;
    const bool m_Twisted;
    RequestImage m_Request{};
    AnswerImage m_Answer{};
};

} // namespace kc::Driver::Modbus
