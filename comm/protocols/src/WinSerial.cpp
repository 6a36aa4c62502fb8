#include "protocols/WinSerial.h"

#include "SerialDevice.h"

#include <platform/Clock.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace kc::Protocol::Serial {

namespace {

constexpr uint32_t MaskDsrOn = 0x20;
constexpr uint32_t MaskCtsOn = 0x10;
// How long Close lets pending output drain before it closes anyway.
constexpr uint32_t DrainLimitMs = 2000;

// Devices without modem lines (a pseudo terminal, some USB adapters) refuse the line ioctls;
// for them there is nothing to set.
bool HasNoModemLines(int error)
{
    return error == ENOTTY || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool SetModemLine(int handle, int line, bool on)
{
    if (ioctl(handle, on ? TIOCMBIS : TIOCMBIC, &line) == 0) {
        return true;
    }
    return HasNoModemLines(errno);
}

bool SetRtsToggle(int handle, bool on)
{
    serial_rs485 rs485{};
    if (on) {
        rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    }
    if (ioctl(handle, TIOCSRS485, &rs485) == 0) {
        return true;
    }
    // Switching the mode off on a port that never had it is no failure.
    return !on && HasNoModemLines(errno);
}

// The tick time-out of a read: expired when inactive, or once the tick count has advanced by
// the duration (a 32-bit difference, so the tick's wrap is harmless).
class TickTimeout
{
public:
    explicit TickTimeout(uint32_t durationMs)
        : m_Start(Platform::Clock().TickMs()), m_Duration(durationMs)
    {}

    bool Expired()
    {
        if (!m_Active) {
            return true;
        }
        if (static_cast<uint32_t>(Platform::Clock().TickMs() - m_Start) >= m_Duration) {
            m_Active = false;
            return true;
        }
        return false;
    }

private:
    uint32_t m_Start;
    uint32_t m_Duration;
    bool m_Active = true;
};

// Pseudo terminals have no line: the kernel keeps them at eight data bits without parity,
// and glibc may report that as EINVAL.
bool IsPseudoTerminal(int handle)
{
    struct stat info
    {
    };
    if (fstat(handle, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned int kind = major(info.st_rdev);
    return kind >= 136 && kind <= 143;
}

bool ApplyLine(int handle, const termios& line)
{
    if (tcsetattr(handle, TCSANOW, &line) == 0) {
        return true;
    }
    if (errno != EINVAL || !IsPseudoTerminal(handle)) {
        return false;
    }
    termios applied{};
    if (tcgetattr(handle, &applied) != 0) {
        return false;
    }
    const tcflag_t lineOnly = PARENB | CSIZE;
    return (applied.c_cflag & ~lineOnly) == (line.c_cflag & ~lineOnly) &&
           cfgetospeed(&applied) == cfgetospeed(&line);
}

// Waits for the device to be ready for events, or for the wake handle; 1 ready, 0 not within ms
// (-1 without limit), -1 the device failed or the wait was interrupted.
int WaitFor(int handle, short events, int wake, int ms)
{
    for (;;) {
        pollfd entries[2] = {{handle, events, 0}, {wake, POLLIN, 0}};
        const int result = poll(entries, wake >= 0 ? 2 : 1, ms);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (result == 0) {
            return 0;
        }
        if (entries[1].revents != 0) {
            return -1;
        }
        return (entries[0].revents & events) != 0 ? 1 : -1;
    }
}

void DrainOutput(int handle)
{
    const int64_t deadline =
        Platform::SystemClock().MonotonicNs() + int64_t(DrainLimitMs) * 1'000'000;
    int pending = 0;
    while (ioctl(handle, TIOCOUTQ, &pending) == 0 && pending > 0 &&
           Platform::SystemClock().MonotonicNs() < deadline) {
        Platform::SystemClock().SleepMs(1);
    }
}

} // namespace

SerialPortAbs::~SerialPortAbs() = default;

WinSerial::WinSerial() : m_Wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WinSerial::~WinSerial()
{
    if (m_Handle >= 0) {
        Close();
    }
    if (m_Wake >= 0) {
        close(m_Wake);
    }
}

void WinSerial::Interrupt()
{
    m_Interrupted.store(true);
    // The counter is never read back: the handle stays readable, so every later wait ends too.
    const uint64_t one = 1;
    if (m_Wake >= 0 && write(m_Wake, &one, sizeof one) < 0) {
        // Only an overflowing counter fails, and it is readable then anyway.
    }
}

void WinSerial::MakeDeviceName(unsigned int, unsigned int port, unsigned int, std::string& name)
{
    name = "COM" + std::to_string(static_cast<unsigned long long>(port) + 1);
}

void WinSerial::AdjustSettings(unsigned int*, unsigned int*, unsigned int*, unsigned int*) {}

bool WinSerial::Open(unsigned int a, unsigned int port, unsigned int c, bool pauseAfterWrite)
{
    if (m_Handle >= 0) {
        return false;
    }
    std::string name;
    MakeDeviceName(a, port, c, name);
    if (name.empty()) {
        return false;
    }
    m_DeviceName = name;
    m_PauseAfterWrite = pauseAfterWrite;
    if (m_Interrupted.exchange(false) && m_Wake >= 0) {
        uint64_t count = 0;
        if (read(m_Wake, &count, sizeof count) < 0) {
            // Nothing was pending.
        }
    }
    const std::string path = detail::DevicePath(name);
    if (path.empty()) {
        return false;
    }
    const int handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    // Opened without sharing: a second user of the port, in this process or another, fails.
    termios line{};
    if (flock(handle, LOCK_EX | LOCK_NB) != 0 || tcgetattr(handle, &line) != 0) {
        close(handle);
        return false;
    }
    // A serial port carries bytes as they are: no line editing, echo or character mapping.
    cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (tcsetattr(handle, TCSANOW, &line) != 0) {
        close(handle);
        return false;
    }
    ioctl(handle, TIOCEXCL);
    m_Handle = handle;
    return true;
}

bool WinSerial::Configure(unsigned int baud, unsigned char dataBits, char parity,
                          unsigned int stopBits, unsigned int dsrFlow, unsigned int dtrOff,
                          unsigned int ctsFlow, unsigned int rtsToggle, unsigned int writeTimeout,
                          unsigned int readTimeout)
{
    termios line{};
    if (m_Handle < 0 || tcgetattr(m_Handle, &line) != 0) {
        return false;
    }
    speed_t speed = B0;
    if (!detail::SpeedForBaud(baud, speed) || cfsetispeed(&line, speed) != 0 ||
        cfsetospeed(&line, speed) != 0) {
        return false;
    }
    tcflag_t size = 0;
    switch (dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return false;
    }
    line.c_cflag = (line.c_cflag & ~CSIZE) | size;

    line.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case 'E':
    case 'e':
        line.c_cflag |= PARENB;
        break;
    case 'O':
    case 'o':
        line.c_cflag |= PARENB | PARODD;
        break;
    case 'M':
    case 'm':
        line.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
    case 's':
        line.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }

    switch (stopBits) {
    case 10:
        line.c_cflag &= ~CSTOPB;
        break;
    case 15:
        // A UART sends one and a half stop bits for "two" only with five data bits.
        if (dataBits != 5) {
            return false;
        }
        line.c_cflag |= CSTOPB;
        break;
    case 20:
        line.c_cflag |= CSTOPB;
        break;
    default:
        break;
    }

    AdjustSettings(&dsrFlow, &dtrOff, &ctsFlow, &rtsToggle);
    if (ctsFlow == 1) {
        line.c_cflag |= CRTSCTS;
    } else {
        line.c_cflag &= ~CRTSCTS;
    }
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (!ApplyLine(m_Handle, line)) {
        return false;
    }
    if (!SetModemLine(m_Handle, TIOCM_DTR, dtrOff != 1) ||
        !SetRtsToggle(m_Handle, rtsToggle == 1)) {
        return false;
    }
    if (rtsToggle != 1 && ctsFlow != 1 && !SetModemLine(m_Handle, TIOCM_RTS, true)) {
        return false;
    }

    m_BaudRate = baud;
    m_ModemStatusMask = (dsrFlow == 1 ? MaskDsrOn : 0) | (ctsFlow == 1 ? MaskCtsOn : 0);
    m_WriteTimeoutMs = writeTimeout;
    if (tcflush(m_Handle, TCIOFLUSH) != 0) {
        return false;
    }
    m_ReadTimeoutMs = readTimeout;
    return true;
}

bool WinSerial::Close()
{
    if (m_Handle < 0) {
        return false;
    }
    // After an interrupt nobody waits for the bytes still queued.
    if (m_Interrupted.load()) {
        tcflush(m_Handle, TCOFLUSH);
    } else {
        DrainOutput(m_Handle);
    }
    close(m_Handle);
    m_Handle = -1;
    return true;
}

bool WinSerial::SetBaudRate(unsigned int baud)
{
    if (baud == m_BaudRate) {
        return true;
    }
    termios line{};
    speed_t speed = B0;
    if (m_Handle < 0 || tcgetattr(m_Handle, &line) != 0 || !detail::SpeedForBaud(baud, speed)) {
        return false;
    }
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
    // Remembered only once the line runs at it: a refused rate is refused again on every call.
    if (!ApplyLine(m_Handle, line)) {
        return false;
    }
    m_BaudRate = baud;
    return true;
}

int WinSerial::Read(unsigned char* buffer, unsigned int count)
{
    return ReadBytes(buffer, count, false, 0, 0);
}

int WinSerial::ReadUntil(unsigned char* buffer, unsigned int count, char terminator,
                         unsigned char occurrences)
{
    return ReadBytes(buffer, count, true, terminator, occurrences);
}

int WinSerial::ReadBytes(unsigned char* buffer, unsigned int count, bool useTerminator,
                         char terminator, unsigned char occurrences)
{
    TickTimeout timeout(m_ReadTimeoutMs);
    if (timeout.Expired()) {
        return 1;
    }
    if (m_Handle < 0 || m_Interrupted.load()) {
        return 2;
    }
    unsigned int stored = 0;
    for (;;) {
        // One pass: bytes one at a time until one does not come within the byte wait.
        for (;;) {
            if (stored == count) {
                return 0;
            }
            const int ready = WaitFor(m_Handle, POLLIN, m_Wake, static_cast<int>(ByteWaitMs));
            if (ready < 0) {
                return 2;
            }
            if (ready == 0) {
                break;
            }
            const ssize_t got = read(m_Handle, buffer + stored, 1);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (got <= 0) {
                return 2;
            }
            const unsigned char byte = buffer[stored++];
            if (useTerminator && byte == static_cast<unsigned char>(terminator)) {
                occurrences = static_cast<unsigned char>(occurrences - 1);
                if (occurrences == 0) {
                    return 0;
                }
            }
        }
        if (timeout.Expired()) {
            return 1;
        }
    }
}

int WinSerial::Write(const void* data, unsigned int length)
{
    if (m_Handle < 0 || m_Interrupted.load()) {
        return 2;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int64_t limitNs = int64_t(m_WriteTimeoutMs) * 1'000'000;
    const int64_t deadline = Platform::SystemClock().MonotonicNs() + limitNs;
    unsigned int written = 0;
    while (written < length) {
        const ssize_t result = write(m_Handle, bytes + written, length - written);
        if (result > 0) {
            written += static_cast<unsigned int>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0 && errno != EAGAIN) {
            return 2;
        }
        // The output buffer is full: wait for room within the write time-out (0: no limit).
        int waitMs = -1;
        if (m_WriteTimeoutMs != 0) {
            const int64_t left = deadline - Platform::SystemClock().MonotonicNs();
            if (left <= 0) {
                break;
            }
            waitMs = static_cast<int>((left + 999'999) / 1'000'000);
        }
        if (WaitFor(m_Handle, POLLOUT, m_Wake, waitMs) < 0) {
            return 2;
        }
    }
    // A block cut short by the write time-out is a failed write.
    if (written != length) {
        return 2;
    }
    if (m_PauseAfterWrite) {
        Platform::Clock().SleepMs(1);
    }
    return 0;
}

bool WinSerial::Purge()
{
    return m_Handle >= 0 && tcflush(m_Handle, TCIOFLUSH) == 0;
}

bool WinSerial::IsModemReady()
{
    if (m_ModemStatusMask == 0) {
        return true;
    }
    int status = 0;
    if (m_Handle < 0 || ioctl(m_Handle, TIOCMGET, &status) != 0) {
        return false;
    }
    const bool dsrOk = (m_ModemStatusMask & MaskDsrOn) == 0 || (status & TIOCM_DSR) != 0;
    const bool ctsOk = (m_ModemStatusMask & MaskCtsOn) == 0 || (status & TIOCM_CTS) != 0;
    return dsrOk && ctsOk;
}

} // namespace kc::Protocol::Serial
