// Makes the transport of one remote station from a communication's connection properties.
#pragma once

#include <modbus/SerialTransport.h>
#include <modbus/TransportAbs.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kc::Driver::Modbus {

class TransportCreatorAbs
{
public:
    virtual ~TransportCreatorAbs() = default;
    // Never empty: when no transport can be made, a TransportNull, with the number of the stored
    // error in errorNumber.
    virtual std::shared_ptr<TransportAbs> Create(uint8_t remoteIP3, int& errorNumber) = 0;

    // Every transport made carries this stop; Stop wakes their waits (any thread).
    const std::shared_ptr<StopSignal>& GetStopSignal() const { return m_Stop; }
    void Stop() { m_Stop->Stop(); }

private:
    std::shared_ptr<StopSignal> m_Stop = std::make_shared<StopSignal>();
};

// The station's address is the IPAddress property with its last octet replaced by RemoteIP3.
class TcpTransportCreator final : public TransportCreatorAbs
{
public:
    // deviceKey: the secret of the device identification (Lyra-K2 variant).
    TcpTransportCreator(std::string address, uint16_t port, bool addressOffset, bool twisted,
                        bool deviceCheck, std::string deviceKey = {});
    std::shared_ptr<TransportAbs> Create(uint8_t remoteIP3, int& errorNumber) override;

private:
    const std::string m_Address;
    const uint16_t m_Port;
    const bool m_AddressOffset;
    const bool m_Twisted;
    const bool m_DeviceCheck;
    const std::string m_DeviceKey;
};

namespace detail {

// A serial line has one port: every station of the communication shares the one transport,
// made on first use.
template <class T> class SerialTransportCreator final : public TransportCreatorAbs
{
public:
    explicit SerialTransportCreator(const SerialSettings& settings) : m_Settings(settings) {}

    std::shared_ptr<TransportAbs> Create(uint8_t, int&) override
    {
        if (!m_Transport) {
            m_Transport = std::make_shared<T>(m_Settings);
            m_Transport->SetStopSignal(GetStopSignal());
        }
        return m_Transport;
    }

private:
    const SerialSettings m_Settings;
    std::shared_ptr<TransportAbs> m_Transport;
};

} // namespace detail

} // namespace kc::Driver::Modbus
