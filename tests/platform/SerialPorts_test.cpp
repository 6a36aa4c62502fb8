// The machine's serial ports: the device <-> COM number map and the listing of a tty folder.
#include <platform/SerialPorts.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Every test gets its own folder holding a registry file and, through Tty(), a made-up tty tree,
// so the machine's real ports do not matter.
class SerialPortsTest : public ::testing::Test
{
protected:
    SerialPortsTest()
    {
        char pattern[] = "/tmp/halyard-serialports-XXXXXX";
        // mkdtemp() fills in the X characters in place, which is why the pattern is a writable
        // array.
        m_Root = ::mkdtemp(pattern);
        std::ofstream(m_Root + "/registry.ini") << "[Serial]\nCOM3=/dev/ttyUSB7\n";
        // The environment belongs to the whole process, so the destructor has to unset this again.
        setenv("HALYARD_REGISTRY", (m_Root + "/registry.ini").c_str(), 1);
    }
    ~SerialPortsTest() override
    {
        unsetenv("HALYARD_REGISTRY");
        std::filesystem::remove_all(m_Root);
    }
    // A tty class entry; with a device link unless it is a virtual terminal.
    void Tty(const std::string& name, bool device, int type = -1)
    {
        const std::string dir = m_Root + "/tty/" + name;
        std::filesystem::create_directories(dir);
        if (device)
            std::filesystem::create_directory_symlink(m_Root, dir + "/device");
        if (type >= 0)
            std::ofstream(dir + "/type") << type << "\n";
    }

    std::string m_Root;
};

} // namespace

TEST_F(SerialPortsTest, OneMapBothWaysWithTheRegistryOverride)
{
    struct Case
    {
        const char* device;
        unsigned com;
    };
    // ttyS, ttyUSB and ttyACM count up from COM 1, 101 and 151, so ttyACM103 is 151 + 103 = 254.
    // The registry moves ttyUSB7 from 108 to 3, which leaves ttyS2, whose own number is 3, without
    // one.
    for (const Case c : {Case{"/dev/ttyS0", 1}, Case{"ttyS99", 100}, Case{"/dev/ttyUSB0", 101},
                         Case{"/dev/ttyACM0", 151}, Case{"/dev/ttyACM103", 254},
                         Case{"/dev/ttyUSB7", 3}, Case{"/dev/ttyS2", 0}, Case{"/dev/ttyS100", 0},
                         Case{"/dev/ttyS01", 0}, Case{"/dev/tty1", 0}, Case{"ttyAMA0", 0}}) {
        EXPECT_EQ(c.com, Platform::ComNumberOfSerialDevice(c.device)) << c.device;
        // The way back gives a full path, so the bare name ttyS99 is checked in one direction
        // only.
        if (c.com != 0 && std::string(c.device).find('/') == 0) {
            EXPECT_EQ(c.device, Platform::SerialDeviceOfComNumber(c.com)) << c.device;
        }
    }
    EXPECT_EQ("", Platform::SerialDeviceOfComNumber(0));
    EXPECT_EQ("", Platform::SerialDeviceOfComNumber(255));
}

TEST_F(SerialPortsTest, ListsPortsWithHardwareInComOrderWithTheirStableNames)
{
    Tty("ttyS1", true, 4);
    Tty("ttyS0", true, 0); // an empty UART slot
    Tty("ttyUSB0", true);
    Tty("tty1", false);
    Tty("ttyAMA0", true); // no COM number in the map
    std::filesystem::create_directories(m_Root + "/by-id");
    // Nothing exists where this link leads, so the port has to be matched by the name in the link.
    std::filesystem::create_symlink("../../ttyUSB0", m_Root + "/by-id/usb-Maker_Cable-if00");

    std::vector<Platform::SerialPortInfo> ports;
    ASSERT_TRUE(Platform::ListSerialPorts(ports, m_Root + "/tty", m_Root + "/by-id"));
    ASSERT_EQ(2u, ports.size());
    EXPECT_EQ(2u, ports[0].com);
    EXPECT_EQ("/dev/ttyS1", ports[0].device);
    EXPECT_EQ("", ports[0].byId);
    EXPECT_EQ(101u, ports[1].com);
    EXPECT_EQ("usb-Maker_Cable-if00", ports[1].byId);

    // The vector still holds the two ports found above; a failed listing must empty it.
    EXPECT_FALSE(Platform::ListSerialPorts(ports, m_Root + "/missing"));
    EXPECT_TRUE(ports.empty());
}
