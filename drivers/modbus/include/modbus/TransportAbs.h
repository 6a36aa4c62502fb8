// The link under one Modbus client: moves a request image out and fills the answer image.
#pragma once

#include <modbus/StopSignal.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kc::Driver::Modbus {

// Used by one client on its communication's scheduler thread. Every operation that returns an
// error number returns 0 on success, else the number of a message it stored.
class TransportAbs
{
public:
    TransportAbs(bool addressOffset, bool twisted)
        : m_AddressOffset(addressOffset), m_Twisted(twisted)
    {}
    virtual ~TransportAbs() = default;
    TransportAbs(const TransportAbs&) = delete;
    TransportAbs& operator=(const TransportAbs&) = delete;

    // Makes the link usable; 0 at once when it is.
    virtual int Connect() = 0;
    // As Connect, with one attempt where Connect tries again until its deadline: a background
    // connect learns at once that a station refuses.
    virtual int ConnectOnce() { return Connect(); }
    virtual void Close() = 0;
    // One exchange. request is the request image, requestLength the bytes to send (serial
    // transports send from image offset 6); answer is the answer image of 267 bytes; byteCount
    // holds the expected data bytes of a read, and the TCP transport puts the received length in.
    virtual int Request(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                        int32_t& byteCount, bool isRead) = 0;
    // As Request, with the answer's capacity given and the received length returned.
    virtual int RequestSized(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                             int32_t answerSize, int32_t& received, bool isRead) = 0;
    virtual bool IsConnected() const = 0;
    // The AddressOffset property: tag addresses count from 1.
    virtual bool HasAddressOffset() const { return m_AddressOffset; }
    // The Twisted property: the two bytes of every register are exchanged.
    virtual bool IsTwisted() const { return m_Twisted; }
    // The request image starts with the MBAP header.
    virtual bool IsTcp() const = 0;
    virtual bool IsAscii() const = 0;
    // The client identifies the device after every connection.
    virtual bool NeedsDeviceCheck() const { return false; }
    // The secret of that identification; never logged.
    virtual const std::string& DeviceKey() const
    {
        static const std::string none;
        return none;
    }

    // The communication's stop: set before the first request; every wait ends soon after it.
    // A transport made without one never stops early.
    virtual void SetStopSignal(std::shared_ptr<StopSignal> stop) { m_Stop = std::move(stop); }
    bool IsStopped() const { return m_Stop && m_Stop->IsStopped(); }

protected:
    // Sleeps ms unless the stop comes first; false then.
    bool Pause(uint32_t ms) const
    {
        if (m_Stop) {
            return m_Stop->Pause(ms);
        }
        Platform::Clock().SleepMs(ms);
        return true;
    }
    const std::shared_ptr<StopSignal>& Stop() const { return m_Stop; }

private:
    std::shared_ptr<StopSignal> m_Stop;
    const bool m_AddressOffset;
    const bool m_Twisted;
};

} // namespace kc::Driver::Modbus
