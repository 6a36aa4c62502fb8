// The serial port of the communication stack: a COM port on the terminal device that the
// registry settings file maps it to.
#pragma once

#include <protocols/SerialPortAbs.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace kc::Protocol::Serial {

// "COMn" opens the device of key COMn in section [Serial] of the registry settings file, else
// the fixed map of Platform::SerialDeviceOfComNumber (COM1 is /dev/ttyS0). Bytes are read one at a
// time, each waited for at most 100 ms, so a read ends exactly at its count or terminator without
// reading into the next frame.
class KC_PROTOCOLS_EXPORT WinSerial : public SerialPortAbs
{
public:
    static constexpr unsigned ByteWaitMs = 100;
    static constexpr unsigned DefaultReadTimeoutMs = 5000;

    WinSerial();
    ~WinSerial() override;
    WinSerial(const WinSerial&) = delete;
    WinSerial& operator=(const WinSerial&) = delete;

    bool Open(unsigned int a, unsigned int port, unsigned int c, bool pauseAfterWrite) override;
    bool Configure(unsigned int baud, unsigned char dataBits, char parity, unsigned int stopBits,
                   unsigned int dsrFlow, unsigned int dtrOff, unsigned int ctsFlow,
                   unsigned int rtsToggle, unsigned int writeTimeout,
                   unsigned int readTimeout) override;
    bool Close() override;
    bool SetBaudRate(unsigned int baud) override;
    int ReadUntil(unsigned char* buffer, unsigned int count, char terminator,
                  unsigned char occurrences) override;
    int Read(unsigned char* buffer, unsigned int count) override;
    int Write(const void* data, unsigned int length) override;
    bool Purge() override;
    bool IsModemReady() override;
    void Interrupt() override;
    const char* GetPortName() const override { return m_DeviceName.c_str(); }
    const char* GetDeviceName() const override { return m_DeviceName.c_str(); }

protected:
    // "COM" and port + 1; a and c are not used.
    virtual void MakeDeviceName(unsigned int a, unsigned int port, unsigned int c,
                                std::string& name);
    // Called by Configure before the four handshake settings are used.
    virtual void AdjustSettings(unsigned int* dsrFlow, unsigned int* dtrOff, unsigned int* ctsFlow,
                                unsigned int* rtsToggle);

private:
    int ReadBytes(unsigned char* buffer, unsigned int count, bool useTerminator, char terminator,
                  unsigned char occurrences);

    std::string m_DeviceName;
    int m_Handle = -1;
    bool m_PauseAfterWrite = false;
    uint32_t m_BaudRate = 0;
    uint32_t m_ModemStatusMask = 0;
    uint32_t m_ReadTimeoutMs = DefaultReadTimeoutMs;
    uint32_t m_WriteTimeoutMs = 0;
    // Readable once interrupted: every wait of the port polls it beside the device.
    int m_Wake = -1;
    std::atomic<bool> m_Interrupted{false};
};

} // namespace kc::Protocol::Serial
