// The serial port on a socat pseudo-terminal pair, with COM1 mapped to one end through the
// registry settings file.
#include "PtyPair.h"

#include <protocols/WinSerial.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Halyard::Test::PtyEnd;
using Halyard::Test::PtyPair;
using kc::Protocol::Serial::WinSerial;

namespace {

using Clock = std::chrono::steady_clock;

// Exercises the serial port on one end of a pseudo-terminal pair while a plain terminal handle
// plays the device on the other. The fixture writes a settings file that maps the port names and
// publishes its path in the environment, which has to happen before a port is opened. Tests then
// open, configure, and read or write, in that order. Read and Write return 0 for success, 1 for a
// read that timed out and 2 for other failures, while opening, closing and configuring return a
// bool. Line settings are checked through a separate handle on the same terminal.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The line settings of a terminal as the system holds them.
termios LineOf(const std::string& path)
{
    // Zeroed first, so a failed open yields a line without speed or flags instead of random
    // contents.
    termios line{};
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test process, and
    // O_NONBLOCK keeps the open from waiting for a carrier.
    const int handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle >= 0) {
        tcgetattr(handle, &line);
        close(handle);
    }
    return line;
}

// Recent kernels keep pseudo terminals at eight data bits without parity whatever is set.
bool KeepsParityAndSize(const std::string& path)
{
    const int handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios line{};
    tcgetattr(handle, &line);
    // The probe works on the same terminal that the port under test uses, so its settings are kept
    // and put back afterwards.
    const termios saved = line;
    line.c_cflag = (line.c_cflag & ~CSIZE) | CS7 | PARENB;
    tcsetattr(handle, TCSANOW, &line);
    termios back{};
    // Reading back is necessary because tcsetattr reports success when it could apply just some of
    // the requested changes.
    tcgetattr(handle, &back);
    tcsetattr(handle, TCSANOW, &saved);
    close(handle);
    return (back.c_cflag & PARENB) != 0 && (back.c_cflag & CSIZE) == CS7;
}

class SerialPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs; removing a variable
        // that was not set does no harm.
        ASSERT_TRUE(m_Pair.IsReady()) << "socat did not make the pty pair";
        const std::string registry = m_Pair.Dir().File("registry.ini");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a port looks up its name. COM10 points to a path that nothing here creates.
        std::ofstream(registry) << "[Serial]\nCOM1=" << m_Pair.PortA()
                                << "\nCOM10=" << m_Pair.Dir().File("missing") << "\n";
        setenv("HALYARD_REGISTRY", registry.c_str(), 1);
        m_Far = std::make_unique<PtyEnd>(m_Pair.PortB());
        ASSERT_TRUE(m_Far->IsOpen());
    }
    // The environment belongs to the whole process, so the mapping would otherwise reach later
    // tests.
    void TearDown() override { unsetenv("HALYARD_REGISTRY"); }

    // Opened as the Modbus driver opens and configures it.
    void OpenConfigured(unsigned readTimeoutMs, unsigned writeTimeoutMs = 0)
    {
        // The second argument is the port index counted from zero: 0 is COM1 and 9 is COM10.
        ASSERT_TRUE(m_Port.Open(0, 0, 0, false));
        // Stop bits are given in tenths, so 10 means one. The write time-out comes before the read
        // time-out here, the reverse of this helper's own parameters.
        ASSERT_TRUE(m_Port.Configure(19200, 8, 'e', 10, 0, 0, 0, 0, writeTimeoutMs, readTimeoutMs));
    }

    // Declared first and so destroyed last, after the handle on the far end and the port have
    // gone.
    PtyPair m_Pair;
    std::unique_ptr<PtyEnd> m_Far;
    WinSerial m_Port;
};

} // namespace

TEST_F(SerialPair, OpensTheMappedDeviceForExclusiveUse)
{
    ASSERT_TRUE(m_Port.Open(0, 0, 0, false));
    EXPECT_STREQ("COM1", m_Port.GetDeviceName());
    EXPECT_STREQ("COM1", m_Port.GetPortName());
    // Opening is refused both on an object that is already open and on a second object for the
    // same device, until the first one closes.
    EXPECT_FALSE(m_Port.Open(0, 0, 0, false));

    WinSerial second;
    EXPECT_FALSE(second.Open(0, 0, 0, false));
    EXPECT_TRUE(m_Port.Close());
    // A second Close reports failure, which differs from the stream socket.
    EXPECT_FALSE(m_Port.Close());
    EXPECT_TRUE(second.Open(0, 0, 0, false));
}

TEST_F(SerialPair, PortIndexNineIsCom10)
{
    WinSerial port;
    EXPECT_FALSE(port.Open(0, 9, 0, false));
    // The name remains available after a failed open, so a caller can still say which port was
    // meant.
    EXPECT_STREQ("COM10", port.GetDeviceName());
}

TEST_F(SerialPair, LineSettingsReachTheTerminal)
{
    ASSERT_TRUE(m_Port.Open(0, 0, 0, false));
    // Probed before the cases run, because the probe changes the line for a moment and then
    // restores it.
    const bool fullLine = KeepsParityAndSize(m_Pair.PortA());
    struct Case
    {
        char m_Parity;
        unsigned m_StopBits;
        unsigned char m_DataBits;
        tcflag_t m_Parities;
        bool m_TwoStopBits;
    };
    // The parity letter works in either case. Mark parity is PARENB with PARODD and CMSPAR, space
    // parity drops PARODD, and the unknown letter 'x' gives none. The order of the rows matters,
    // since the last one depends on the row before it.
    const Case cases[] = {
        {'e', 10, 8, PARENB, false},
        {'O', 20, 8, PARENB | PARODD, true},
        {'m', 10, 7, PARENB | PARODD | CMSPAR, false},
        {'S', 20, 7, PARENB | CMSPAR, true},
        {'n', 10, 8, 0, false},
        {'x', 20, 8, 0, true},
        // Stop bits 12 keep the two stop bits of the case before.
        {'e', 12, 8, PARENB, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(
            m_Port.Configure(9600, c.m_DataBits, c.m_Parity, c.m_StopBits, 0, 0, 0, 0, 0, 1000))
            << c.m_Parity;
        const termios line = LineOf(m_Pair.PortA());
        EXPECT_EQ(B9600, cfgetospeed(&line));
        EXPECT_EQ(c.m_TwoStopBits, (line.c_cflag & CSTOPB) != 0) << c.m_Parity << c.m_StopBits;
        // Where the kernel drops PARENB, just the other two flags are compared. For 'm' that
        // leaves PARODD | CMSPAR on both sides.
        const tcflag_t shown = fullLine ? (PARENB | PARODD | CMSPAR) : (PARODD | CMSPAR);
        EXPECT_EQ(c.m_Parities & shown, line.c_cflag & shown) << c.m_Parity;
        if (fullLine) {
            EXPECT_EQ(c.m_DataBits == 7 ? CS7 : CS8, line.c_cflag & CSIZE);
        }
        EXPECT_EQ(0u, line.c_cflag & CRTSCTS);
        EXPECT_EQ(0u, line.c_iflag & (IXON | IXOFF));
    }

    ASSERT_TRUE(m_Port.SetBaudRate(38400));
    const termios faster = LineOf(m_Pair.PortA());
    EXPECT_EQ(B38400, cfgetospeed(&faster));
    // A refused rate stays refused and the line keeps its rate.
    EXPECT_FALSE(m_Port.SetBaudRate(12345));
    // Asked twice because a port that remembered the refused rate as its current one could take
    // the second request for no change and report success.
    EXPECT_FALSE(m_Port.SetBaudRate(12345));
    const termios kept = LineOf(m_Pair.PortA());
    EXPECT_EQ(B38400, cfgetospeed(&kept));
    ASSERT_TRUE(m_Port.SetBaudRate(38400));
    EXPECT_FALSE(m_Port.Configure(9600, 9, 'n', 10, 0, 0, 0, 0, 0, 1000));
    // Stop bits of 15 are refused although 12 was accepted above; 9 data bits are refused as well.
    EXPECT_FALSE(m_Port.Configure(9600, 8, 'n', 15, 0, 0, 0, 0, 0, 1000));
}

TEST_F(SerialPair, ExactCountAcrossAPause)
{
    OpenConfigured(3000);
    std::thread sender([this] {
        m_Far->Write("abc");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        m_Far->Write("defgh");
    });
    unsigned char buffer[8] = {};
    // Read returns once the buffer is full: 3 bytes before the pause and 5 after it make the 8,
    // well within the 3000 ms.
    EXPECT_EQ(0, m_Port.Read(buffer, sizeof buffer));
    sender.join();
    EXPECT_EQ("abcdefgh", std::string(reinterpret_cast<char*>(buffer), sizeof buffer));
}

TEST_F(SerialPair, ReadUntilStopsAtTheTerminatorWithoutReadingAhead)
{
    OpenConfigured(2000);
    ASSERT_TRUE(m_Far->Write("12\r34"));
    unsigned char buffer[100] = {};
    // The last argument is the number of terminators to wait for. The terminator itself is stored
    // as part of the message.
    EXPECT_EQ(0, m_Port.ReadUntil(buffer, sizeof buffer, '\r', 1));
    EXPECT_EQ("12\r", std::string(reinterpret_cast<char*>(buffer), 3));
    unsigned char rest[2] = {};
    // Had ReadUntil taken more than the three bytes up to '\r', this exact read of two would run
    // into its time-out.
    EXPECT_EQ(0, m_Port.Read(rest, sizeof rest));
    EXPECT_EQ("34", std::string(reinterpret_cast<char*>(rest), 2));

    ASSERT_TRUE(m_Far->Write("a\nb\nc"));
    unsigned char two[100] = {};
    // The first '\n' does not end the read; it stops after the second, with four bytes stored and
    // 'c' left out.
    EXPECT_EQ(0, m_Port.ReadUntil(two, sizeof two, '\n', 2));
    EXPECT_EQ("a\nb\n", std::string(reinterpret_cast<char*>(two), 4));
}

TEST_F(SerialPair, ReadTimeouts)
{
    OpenConfigured(300);
    unsigned char buffer[4];
    auto start = Clock::now();
    EXPECT_EQ(1, m_Port.Read(buffer, sizeof buffer));
    EXPECT_GE(MsSince(start), 300);
    EXPECT_LT(MsSince(start), 300 + 100 + 1000);

    // Too few bytes within the time-out.
    ASSERT_TRUE(m_Far->Write("ab"));
    // Two of four bytes give the same code as silence, so the result does not tell a caller that
    // part of the block came.
    EXPECT_EQ(1, m_Port.Read(buffer, sizeof buffer));

    // Asking for no bytes succeeds without waiting for data.
    EXPECT_EQ(0, m_Port.Read(buffer, 0));

    // A read time-out of 0 means no waiting, not waiting for ever: the read below has to return 1
    // in under 50 ms.
    ASSERT_TRUE(m_Port.Configure(19200, 8, 'n', 10, 0, 0, 0, 0, 0, 0));
    start = Clock::now();
    EXPECT_EQ(1, m_Port.Read(buffer, sizeof buffer));
    EXPECT_LT(MsSince(start), 50);
}

TEST_F(SerialPair, WriteDeliversTheBlock)
{
    OpenConfigured(1000);
    EXPECT_EQ(0, m_Port.Write("hello", 5));
    EXPECT_EQ("hello", m_Far->ReadFor(2000, 5));

    WinSerial paused;
    // The device is held exclusively, so it must be released before another object can open it.
    m_Port.Close();
    ASSERT_TRUE(paused.Open(0, 0, 0, true));
    const auto start = Clock::now();
    EXPECT_EQ(0, paused.Write("x", 1));
    // Opening with true as the last argument makes even a one-byte write last at least a
    // millisecond.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count(),
              1000);
    EXPECT_EQ("x", m_Far->ReadFor(2000, 1));
}

TEST_F(SerialPair, ShortWriteIsAFailure)
{
    // Nobody reads the far end: the buffers fill and the write time-out cuts the block.
    OpenConfigured(1000, 300);
    std::vector<unsigned char> block(4 * 1024 * 1024, 0x55);
    const auto start = Clock::now();
    // A write cut off by its time-out returns 2, not the 1 that a timed-out read gives.
    EXPECT_EQ(2, m_Port.Write(block.data(), static_cast<unsigned>(block.size())));
    EXPECT_LT(MsSince(start), 5000);
}

TEST_F(SerialPair, PeerGoneMidMessage)
{
    OpenConfigured(1000);
    ASSERT_TRUE(m_Far->Write("abc"));
    // Lets the three bytes travel through socat before the far end and then the pair itself go
    // away.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_Far.reset();
    m_Pair.Stop();
    unsigned char buffer[10];
    const auto start = Clock::now();
    // Three of ten bytes must not pass for a message. Either failure code will do, as long as the
    // read ends within 2100 ms.
    EXPECT_NE(0, m_Port.Read(buffer, sizeof buffer));
    EXPECT_LT(MsSince(start), 1000 + 100 + 1000);
}

// An interrupt from another thread ends the read that waits for a silent far end, and every read
// and write after it, until the port is opened again; the close then waits for no output.
TEST_F(SerialPair, AnInterruptEndsTheWaitsUntilThePortIsOpenedAgain)
{
    OpenConfigured(10000);
    unsigned char buffer[4];
    std::thread interrupter([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_Port.Interrupt();
    });
    const auto start = Clock::now();
    // The code is 2 rather than 1, so a caller can tell an interrupt from a time-out.
    EXPECT_EQ(2, m_Port.Read(buffer, sizeof buffer));
    interrupter.join();
    EXPECT_LT(MsSince(start), 2000) << "the read ran towards its time-out of 10 s";

    ASSERT_TRUE(m_Far->Write("late"));
    // "late" ends in the terminator 'e', so without the lasting interrupt this read would find a
    // complete message and return 0.
    EXPECT_EQ(2, m_Port.ReadUntil(buffer, sizeof buffer, 'e', 1));
    EXPECT_EQ(2, m_Port.Write("x", 1));
    // The refused write must not have put its byte on the line either, so 200 ms of listening
    // bring nothing.
    EXPECT_EQ("", m_Far->ReadFor(200, 1));

    EXPECT_TRUE(m_Port.Close());
    // Opening again is what clears the interrupt; the write that follows goes through as usual.
    OpenConfigured(1000);
    EXPECT_EQ(0, m_Port.Write("y", 1));
    EXPECT_EQ("y", m_Far->ReadFor(2000, 1));
}

TEST_F(SerialPair, ModemLinesAndPurge)
{
    OpenConfigured(500);
    // No flow control is configured, so the port counts as ready although the terminal has no
    // modem lines.
    EXPECT_TRUE(m_Port.IsModemReady());
    // A pseudo terminal has no CTS line to be up.
    ASSERT_TRUE(m_Port.Configure(19200, 8, 'n', 10, 0, 0, 1, 0, 0, 500));
    // With the seventh argument set to 1, readiness depends on CTS, and the terminal gets hardware
    // flow control.
    EXPECT_FALSE(m_Port.IsModemReady());
    EXPECT_NE(0u, LineOf(m_Pair.PortA()).c_cflag & CRTSCTS);

    ASSERT_TRUE(m_Port.Configure(19200, 8, 'n', 10, 0, 0, 0, 0, 0, 500));
    ASSERT_TRUE(m_Far->Write("stale"));
    // The bytes must have reached the port before Purge; any that arrived later would survive it
    // and satisfy the read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(m_Port.Purge());
    unsigned char buffer[1];
    // A time-out proves that the purge emptied the input, since one leftover byte would be enough
    // for success.
    EXPECT_EQ(1, m_Port.Read(buffer, 1));
}

TEST(WinSerialClosed, OperationsReportFailure)
{
    WinSerial port;
    unsigned char buffer[1];
    // A port that was never opened answers reads and writes with the general failure code 2, not
    // with a time-out.
    EXPECT_EQ(2, port.Read(buffer, 1));
    EXPECT_EQ(2, port.Write("x", 1));
    EXPECT_FALSE(port.Purge());
    EXPECT_FALSE(port.Close());
    EXPECT_FALSE(port.Configure(9600, 8, 'n', 10, 0, 0, 0, 0, 0, 1000));
    EXPECT_FALSE(port.SetBaudRate(9600));
    EXPECT_STREQ("", port.GetDeviceName());
}
