// Base of the serial-line transports: port set-up and the attempts of one exchange.
#pragma once

#include <modbus/TransportAbs.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kc::Protocol::Serial {
class SerialPortAbs;
}

namespace kc::Driver::Modbus {

// The connection properties of a serial communication.
struct SerialSettings
{
    uint8_t StopBits = 0; // 1 one, 2 two, else two without parity and one with
    bool AddressOffset = false;
    uint8_t Parity = 0; // 1 odd, 2 none, else even
    int32_t Baudrate = 9600;
    bool Twisted = false;
    uint8_t BitMode = 8;                  // 7 seven data bits, else eight
    uint8_t Com = 0;                      // 0 is COM1
    int32_t ReadTimeout = 1000;           // milliseconds per read
    int32_t Retries = 1;                  // attempts per request
    int32_t WriteRequestIntermission = 0; // milliseconds before every write attempt
};

class SerialTransport : public TransportAbs
{
public:
    ~SerialTransport() override;

    // The port is opened at construction and stays open: nothing to do.
    int Connect() override { return 0; }
    void Close() override {}
    // Up to Retries attempts, each on a purged port; the texts of failed attempts are taken out
    // of the error store and joined into E_SERIAL_REQUEST_FAILED.
    int Request(const uint8_t* request, int32_t requestLength, uint8_t* answer, int32_t& byteCount,
                bool isRead) override;
    int RequestSized(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t&, bool) override;
    // A port that could not be opened counts as ready: its requests fail on writing.
    bool IsConnected() const override;
    bool IsTcp() const override { return false; }
    // The stop interrupts the port, so that a read waiting for an answer ends at once.
    void SetStopSignal(std::shared_ptr<StopSignal> stop) override;

    // One attempt of one exchange.
    virtual int Transact(const uint8_t* request, int32_t requestLength, uint8_t* answer,
                         int32_t byteCount, bool isRead) = 0;

protected:
    // Opens and configures the port (a WinSerial when none is given).
    SerialTransport(const SerialSettings& settings,
                    std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> port);

    // Port results as error numbers: 0, or the time-out or failure message of the direction.
    int Write(const uint8_t* data, int32_t length);
    int Read(uint8_t* buffer, int32_t length);
    int ReadUntil(uint8_t* buffer, int32_t maximum, char terminator);

private:
    std::unique_ptr<kc::Protocol::Serial::SerialPortAbs> m_Port;
    std::optional<StopSignal::Handle> m_Interrupt;
    const int32_t m_Retries;
    const int32_t m_WriteIntermission;
};

} // namespace kc::Driver::Modbus
