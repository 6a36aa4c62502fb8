// The serial port as drivers use it: open, line set-up, timed block reads and writes.
#pragma once

#include <protocols/export.h>

namespace kc::Protocol::Serial {

// One thread uses a port at a time; Interrupt is the one call meant for another thread. Read
// results: 0 done, 1 time-out, 2 failure; Write: 0 every byte written, 2 failure (a short write
// included).
class KC_PROTOCOLS_EXPORT SerialPortAbs
{
public:
    virtual ~SerialPortAbs();

    // Opens the port numbered from 0 (0 is COM1) for exclusive use; false when one is open.
    virtual bool Open(unsigned int a, unsigned int port, unsigned int c, bool pauseAfterWrite) = 0;
    // Parity 'e', 'o', 'm', 's' (either case), anything else none; stop bits 10, 15 or 20, any
    // other code keeps the port's setting; the handshake settings are on when 1. The time-outs
    // are in milliseconds; readTimeout bounds one Read or ReadUntil.
    virtual bool Configure(unsigned int baud, unsigned char dataBits, char parity,
                           unsigned int stopBits, unsigned int dsrFlow, unsigned int dtrOff,
                           unsigned int ctsFlow, unsigned int rtsToggle, unsigned int writeTimeout,
                           unsigned int readTimeout) = 0;
    // Lets pending output go out and closes; false when not open.
    virtual bool Close() = 0;
    virtual bool SetBaudRate(unsigned int baud) = 0;
    // Like Read, and also done once terminator has arrived occurrences times (an 8-bit count, so
    // 0 means 256).
    virtual int ReadUntil(unsigned char* buffer, unsigned int count, char terminator,
                          unsigned char occurrences) = 0;
    // Reads exactly count bytes within the read time-out.
    virtual int Read(unsigned char* buffer, unsigned int count) = 0;
    virtual int Write(const void* data, unsigned int length) = 0;
    // Drops pending input and output.
    virtual bool Purge() = 0;
    // True when every flow-control input the configuration watches (DSR, CTS) is up.
    virtual bool IsModemReady() = 0;
    // From any thread: a Read, ReadUntil or Write waiting on another thread ends at once with a
    // failure, and so does every later one until the port is opened again. Close then drops
    // pending output instead of letting it drain.
    virtual void Interrupt() = 0;
    virtual const char* GetPortName() const = 0;
    virtual const char* GetDeviceName() const = 0;
};

} // namespace kc::Protocol::Serial
