#include "BagText.h"
#include "IniFile.h"

#include <linkpatchbay/CommTypes.h>
#include <linkpatchbay/VuzeZavoved.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace LinkPatchbayTest;
using KCJ::VuzeZavoved;

std::vector<Row> Frame(const char* name, const char* breakTime = nullptr)
{
    return {S("CommunicationName", name),
            breakTime != nullptr ? S("BreakTime", breakTime) : I("BreakTime", -1),
            I("MinCycleTime", -1)};
}

std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct BagCase
{
    uint32_t Index;
    uint32_t TypeId;
    uint8_t NativeDateTime;
    int32_t WordCount;
    std::vector<Row> Expected;
};

const std::vector<Row> kModbusEmpty = {S("Twisted", ""), S("Endianness", ""),
                                       S("StructElementAlignment", "")};

// One row per section of fixtures/all_types.ini.
const std::vector<BagCase>& AllTypes()
{
    static const std::vector<BagCase> cases = {
        {0, 0x10040F, 0, 0,
         Frame("Press line", "200") +
             std::vector<Row>{C("LibraryPath", "DRV.ABSlcMicroLogix.dll"),
                              S("StructElementAlignment", "Byte"), U("CommunicationID", 0x10040F),
                              S("IPAddress", "10.0.0.1"), US("TCPPort", 200),
                              C("THCServerName", "Altrona.AB.MicroLogix.EIP.TagServer"),
                              C("THCLibName", "Tobrix.AB.MicroLogix.dll")}},
        {1, 0x076E03, 0, 0,
         Frame("AB - Slc/MicroLogix - DF1") +
             std::vector<Row>{C("LibraryPath", "DRV.ABSlcMicroLogix.dll"),
                              S("StructElementAlignment", "Word"), U("CommunicationID", 0x076E03),
                              S("BaudRate", "19200"), S("COM", "1"),
                              C("THCServerName", "Altrona.SLC 5/03.DF1.TagServer"),
                              C("THCLibName", "Tobrix.AB.SLC.dll")}},
        {2, 0x100406, 0, 0,
         Frame("ABLogix - ENIP") +
             std::vector<Row>{
                 C("LibraryPath", "DRV.ABLogix.dll"), C("THCLibName", "Tobrix.AB.Logix.dll"),
                 U("CommunicationID", 0x100406), S("IPAddress", "10.0.0.3"), S("CPUSlot", "2"),
                 C("THCServerName", "Altrona.EtherNetIP.TagServer")}},
        {3, 0x076E02, 0, 0,
         Frame("ABLogix - DF1") + std::vector<Row>{C("LibraryPath", "DRV.ABLogix.dll"),
                                                   C("THCLibName", "Tobrix.AB.Logix.dll"),
                                                   U("CommunicationID", 0x076E02),
                                                   S("BaudRate", "9600"), S("COM", "2"),
                                                   C("THCServerName", "Altrona.DF1.TagServer")}},
        {4, 0x100101, 1, 2,
         Frame("CoDeSys2") +
             std::vector<Row>{U("CommunicationID", 0x100101), C("LibraryPath", "DRV.CoDeSys2.dll"),
                              S("ServerAddress", "plc4.local"), S("ServerPort", "1200"),
                              C("THCServerName", "Altrona.CoDeSys.TagServer"),
                              C("THCLibName", "Tobrix.CoDeSys2.dll"), S("Endianness", "Little"),
                              U("Login", 1), S("Level", "3")}},
        {5, 0x100104, 1, 2,
         Frame("CoDeSys - PlcHandler") +
             std::vector<Row>{
                 U("CommunicationID", 0x100104), C("LibraryPath", "DRV.CoDeSysPlcHandler.dll"),
                 C("THCServerName", "Vossberg.CoDeSysPlcHandler.TagServer"),
                 C("THCLibName", "Tobrix.CoDeSysPlcHandler.dll"), S("NodeName", "node1"),
                 S("ApplicationName", "App"), S("User", "admin"), S("Password", "s3cret")}},
        {6, 0x100105, 1, 2,
         Frame("CoDeSys - PlcHandler") +
             std::vector<Row>{U("CommunicationID", 0x100105),
                              C("LibraryPath", "DRV.CoDeSysPlcHandlerVLS.dll"),
                              C("THCServerName", "Vossberg.CoDeSysPlcHandlerVLS.TagServer"),
                              C("THCLibName", "Tobrix.CoDeSysPlcHandlerVLS.dll"), S("User", ""),
                              S("Password", "")}},
        {7, 0x100501, 0, 0,
         Frame("Siemens - Industrial Ethernet") +
             std::vector<Row>{U("CommunicationID", 0x100501), S("LibraryPath", "DRV.SiemensS7.dll"),
                              S("StructElementAlignment", "Word"), S("IPAddress", "192.168.0.7"),
                              S("MPIProfibusS7SubnetID", "1"), S("DefaultSlot", "2"),
                              S("MPIProfibusStationNumber", "3")}},
        {8, 0x0B6B02, 0, 0,
         Frame("Siemens - Profibus Standard Profile") +
             std::vector<Row>{U("CommunicationID", 0x0B6B02), S("LibraryPath", "DRV.SiemensS7.dll"),
                              S("StructElementAlignment", ""), S("HighestStationNumber", "126"),
                              S("DefaultSlot", "2"), S("StationNumberHMI", "1"),
                              S("BaudRate", "1500"), S("TTR", "1000")}},
        {9, 0x0B6B01, 0, 0,
         Frame("Siemens - MPI") +
             std::vector<Row>{U("CommunicationID", 0x0B6B01), S("LibraryPath", "DRV.SiemensS7.dll"),
                              S("StructElementAlignment", ""), S("HighestStationNumber", "31"),
                              S("DefaultSlot", "2"), S("StationNumberHMI", "0"),
                              S("BaudRate", "187.5")}},
        {10, 0x0B6B03, 0, 0,
         Frame("Siemens - PPI") +
             std::vector<Row>{U("CommunicationID", 0x0B6B03), S("LibraryPath", "DRV.SiemensS7.dll"),
                              S("StructElementAlignment", ""), S("HighestStationNumber", "31"),
                              S("StationNumberHMI", "0"), S("BaudRate", "9600")}},
        {11, 0x100301, 0, 0,
         Frame("Modbus - TCP") +
             std::vector<Row>{C("LibraryPath", "DRV.Modbus.dll"), S("AddressOffset", "1"),
                              S("Twisted", "0"), S("Endianness", "Big"),
                              S("StructElementAlignment", "Word"), S("IPAddress", "192.168.1.20"),
                              S("PortNumber", "502"), U("CommunicationID", 0x100301),
                              S("ReadTimeout", "1000")}},
        {12, 0x076E01, 0, 0,
         Frame("Modbus - RTU") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Modbus.dll"), S("AddressOffset", "0"),
                              S("Parity", "Even"), S("StopBits", "1"), S("Baudrate", "19200"),
                              S("COM", "3"), UC("BitMode", 8), U("CommunicationID", 0x076E01),
                              S("Retries", "3"), S("WriteRequestIntermission", "10")}},
        {13, 0x076E0F, 0, 0,
         Frame("Modbus - ASCII") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Modbus.dll"), S("AddressOffset", ""),
                              S("Parity", "None"), S("StopBits", "2"), S("Baudrate", "9600"),
                              S("COM", "4"), UC("BitMode", 7), U("CommunicationID", 0x076E0F)}},
        {14, 0x100304, 0, 0,
         Frame("Lyra; hall 2") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Modbus.dll"), S("AddressOffset", ""),
                              S("IPAddress", "10.1.2.33"), S("PortNumber", "502"),
                              U("CommunicationID", 0x100304)}},
        {15, 0x100302, 0, 0,
         Frame("Pandar-RX - TCP") +
             std::vector<Row>{C("LibraryPath", "DRV.Pandar.dll"), S("Twisted", "1"),
                              S("UnitID", "4"), S("Endianness", ""),
                              S("StructElementAlignment", ""), S("IPAddress", "10.0.0.15"),
                              S("PortNumber", "503"), U("CommunicationID", 0x100302)}},
        {16, 0x076E11, 0, 0,
         Frame("Pandar-RX - RTU") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Pandar.dll"), S("UnitID", "6"),
                              S("Parity", "Odd"), S("StopBits", "1"), S("Baudrate", "38400"),
                              S("COM", "5"), UC("BitMode", 8), U("CommunicationID", 0x076E11)}},
        {17, 0x076E10, 0, 0,
         Frame("Pandar-RX - ASCII") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Pandar.dll"), S("UnitID", "7"),
                              S("Parity", "Even"), S("StopBits", "1"), S("Baudrate", "9600"),
                              S("COM", "6"), UC("BitMode", 7), U("CommunicationID", 0x076E10)}},
        {18, 0x100303, 0, 0,
         Frame("Pandar Generic - TCP") +
             std::vector<Row>{C("LibraryPath", "DRV.Pandar.dll"), S("Twisted", ""),
                              S("UnitID", "8"), S("Endianness", "Little"),
                              S("StructElementAlignment", ""), S("IPAddress", "10.0.0.18"),
                              S("PortNumber", "504"), U("CommunicationID", 0x100303)}},
        {19, 0x076E13, 0, 0,
         Frame("Pandar Generic - RTU") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Pandar.dll"), S("UnitID", "9"),
                              S("Parity", "None"), S("StopBits", "2"), S("Baudrate", "57600"),
                              S("COM", "7"), UC("BitMode", 8), U("CommunicationID", 0x076E13)}},
        {20, 0x076E12, 0, 0,
         Frame("Pandar Generic - ASCII") + kModbusEmpty +
             std::vector<Row>{C("LibraryPath", "DRV.Pandar.dll"), S("UnitID", "10"),
                              S("Parity", "Odd"), S("StopBits", "1"), S("Baudrate", "1200"),
                              S("COM", "8"), UC("BitMode", 8), U("CommunicationID", 0x076E12)}},
        {21, 0x076801, 0, 0,
         Frame("Universal protocol - RW5") +
             std::vector<Row>{U("CommunicationID", 0x076801), S("LibraryPath", "DRV.RW5.dll"),
                              S("BaudRate", "4800"), S("COM", "6"), S("Twisted", "1"),
                              S("StructElementAlignment", "Byte"), S("Endianness", "Little")}},
        {22, 0x0E0402, 0, 0,
         Frame("ORVETA") +
             std::vector<Row>{U("CommunicationID", 0x0E0402), C("LibraryPath", "DRV.ORVETA.dll"),
                              S("Filename", "/var/lib/halyard/ORVETA"), U("BuildCount", 42)}},
        {23, 0x0E0403, 0, 0,
         Frame("Local") +
             std::vector<Row>{U("CommunicationID", 0x0E0403), C("LibraryPath", "DRV.Local.dll")}},
        {24, 0x10040D, 1, 2,
         Frame("Beckhoff - BC9000") +
             std::vector<Row>{C("LibraryPath", "DRV.BeckhoffADS.BC9000.dll"),
                              C("THCLibName", "Tobrix.BeckhoffADS.dll"),
                              C("THCServerName", "Altrona.ADSImage.TagServer"),
                              S("StructElementAlignment", "DWord"), U("CommunicationID", 0x10040D),
                              S("IPAddress", "10.0.0.24"), S("TCPPort", "48898"),
                              S("AMSPort", "800")}},
        {25, 0x100407, 1, 2,
         Frame("Beckhoff - TwinCAT") +
             std::vector<Row>{C("LibraryPath", "DRV.BeckhoffADS.TwinCAT.dll"),
                              C("THCLibName", "Tobrix.BeckhoffADS.dll"),
                              C("THCServerName", "Altrona.ADS.TagServer"),
                              U("CommunicationID", 0x100407), S("IPAddress", "10.0.0.25"),
                              S("TCPPort", "48898"), S("AMSPort", "851"),
                              S("AMSNetID", "5.1.2.3.1.1")}},
        {26, 0x076601, 0, 0,
         Frame("Tavrin A") +
             std::vector<Row>{U("CommunicationID", 0x076601), S("LibraryPath", "DRV.TavrinA.dll"),
                              S("BaudRate", "9600"), S("COM", "7"), S("StopBits", "2"),
                              S("StructElementAlignment", "Byte")}},
        {27, 0x10A101, 0, 0,
         Frame("Azure IoTHub") +
             std::vector<Row>{U("CommunicationID", 0x10A101), C("LibraryPath", "DRV.Azure.dll"),
                              S("ConnectionString", "HostName=hub.example;SharedAccessKey=abc="),
                              S("Protocol", "MQTT"), S("OnErrorMsgBufferSize", "100"),
                              S("KeepAlive", "240")}},
        {28, 0x076E04, 0, 0,
         Frame("Omron HostLink") +
             std::vector<Row>{
                 C("LibraryPath", "DRV.OmronHostLink.dll"), U("CommunicationID", 0x076E04),
                 C("THCServerName", "Altrona.SYSMAC.TagServer"),
                 C("THCLibName", "Tobrix.Omron.HostLink.dll"), S("StructElementAlignment", "Word"),
                 S("BaudRate", "9600"), S("COM", "8"), S("DefaultUnitNo", "0")}},
    };
    return cases;
}

TEST(ConnectionPropertiesTest, TheFixtureHoldsEveryTypeOnce)
{
    VuzeZavoved builder(Fixture("all_types.ini"));
    std::set<uint32_t> fromFile;
    for (const BagCase& c : AllTypes()) {
        EXPECT_EQ(builder.GetCommTypeID(c.Index), c.TypeId) << c.Index;
        fromFile.insert(c.TypeId);
    }
    std::set<uint32_t> known;
    for (const KCJ::CommType& type : KCJ::CommTypes()) {
        known.insert(type.Id);
    }
    EXPECT_EQ(fromFile.size(), 29u);
    EXPECT_EQ(fromFile, known);
    EXPECT_THROW(builder.GetParameters(29), KCJ::ConfigFile::ConfigFileIndexInvalid);
}

TEST(ConnectionPropertiesTest, EveryTypeBuildsItsBagAndDateTimeRow)
{
    VuzeZavoved builder(Fixture("all_types.ini"));
    for (const BagCase& c : AllTypes()) {
        SCOPED_TRACE("communication " + std::to_string(c.Index));
        const auto creator = builder.GetCreator(c.Index);
        creator->SetStoragePath("/var/lib/halyard");
        creator->SetBuildCount(42);
        const auto bag = creator->CreateConnectionProperties(builder.GetParameters(c.Index));
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(Rows(*bag), Sorted(c.Expected));

        const KCJ::DateTimeCreatorRow& row = builder.GetDateTimeCreator(c.Index);
        EXPECT_EQ(row.TypeId, c.TypeId);
        EXPECT_EQ(row.NativeDateTime, c.NativeDateTime);
        EXPECT_EQ(row.WordCount, c.WordCount);
    }
}

class ConnectionTest : public ::testing::Test
{
protected:
    // The bag of communication 0 of the text, built after the optional set-up of the creator.
    std::vector<Row> Bag(const std::string& section,
                         const std::function<void(KCJ::CreatorAbs&)>& setUp = {})
    {
        VuzeZavoved builder(m_Ini.Write("[Communication0]\n" + section));
        const auto creator = builder.GetCreator(0);
        if (setUp) {
            setUp(*creator);
        }
        return Rows(*creator->CreateConnectionProperties(builder.GetParameters(0)));
    }

    std::string ErrorOf(const std::string& section)
    {
        try {
            Bag(section);
        } catch (const KCJ::Exception& error) {
            return error.what();
        }
        return "no exception";
    }

    static std::optional<Row> Find(const std::vector<Row>& rows, const std::string& key)
    {
        for (const Row& row : rows) {
            if (row.Key == key) {
                return row;
            }
        }
        return std::nullopt;
    }

    IniFile m_Ini;
};

const char kModbusRtu[] = "Type=7\nGroup=110\nModel=1\nSlotOrCom=4\n";
const char kModbusTcp[] = "Type=16\nGroup=3\nModel=1\nParameter4=1\n";

TEST_F(ConnectionTest, NumbersThatDoNotConvertLeaveNoBag)
{
    const std::pair<std::string, std::string> cases[] = {
        {kModbusRtu, "Conversion error: Conversion of '' to numeric type failed"},
        {std::string(kModbusRtu) + "Parameter4=x\n",
         "Conversion error: Conversion of 'x' to numeric type failed"},
        {"Type=7\nGroup=110\nModel=15\nParameter4=1\nString1=300\n",
         "Conversion error: Conversion of '300' to uint8_t failed (>255)"},
        {"Type=7\nGroup=110\nModel=16\nString1=\n",
         "Conversion error: Conversion of '' to numeric type failed"},
        // The unit is converted before the ASCII bit mode.
        {"Type=7\nGroup=110\nModel=15\nParameter4=256\nString1=x\n",
         "Conversion error: Conversion of '256' to uint8_t failed (>255)"},
        {"Type=16\nGroup=5\nModel=1\n",
         "Conversion error: Conversion of '' to numeric type failed"},
        {"Type=11\nGroup=107\nModel=3\nParameter4=-2\n",
         "Conversion error: Conversion of '-2' to uint8_t failed (>255)"},
    };
    for (const auto& [section, error] : cases) {
        EXPECT_EQ(ErrorOf(section), error) << section;
    }
    EXPECT_EQ(*Find(Bag("Type=7\nGroup=110\nModel=15\nParameter4=1\nString1=255\n"), "BitMode"),
              UC("BitMode", 255));
}

TEST_F(ConnectionTest, TcpModbusHostsMustBeAddressesOrResolvableNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"String1=\n", "Cannot resolve hostname "},
        {"String1=0.0.0.0\n", "Cannot resolve hostname 0.0.0.0"},
        {"String1=255.255.255.255\n", "Cannot resolve hostname 255.255.255.255"},
    };
    for (const auto& [host, error] : cases) {
        EXPECT_EQ(ErrorOf(kModbusTcp + host), error) << host;
        EXPECT_EQ(ErrorOf("Type=16\nGroup=3\nModel=4\nParameter4=1\n" + host), error) << host;
    }
    EXPECT_EQ(*Find(Bag(std::string(kModbusTcp) + "String1=localhost\n"), "IPAddress"),
              S("IPAddress", "localhost"));
    // The serial variants and the other TCP types take the host as it is.
    EXPECT_EQ(*Find(Bag("Type=16\nGroup=3\nModel=2\nString1=0.0.0.0\n"), "IPAddress"),
              S("IPAddress", "0.0.0.0"));
}

TEST_F(ConnectionTest, TheSerialInterfaceOverrideReplacesTheConfiguredPort)
{
    KCJ::VuzeZavoved builder(
        m_Ini.Write(std::string("[Communication0]\n") + kModbusRtu + "Parameter4=1\n"));
    const auto creator = builder.GetCreator(0);
    EXPECT_EQ(creator->SetSerialInterfaceOverride(0), 0);
    EXPECT_EQ(*Find(Rows(*creator->CreateConnectionProperties(builder.GetParameters(0))), "COM"),
              S("COM", "4"));
    EXPECT_EQ(creator->SetSerialInterfaceOverride(3), 2);
    EXPECT_EQ(*Find(Rows(*creator->CreateConnectionProperties(builder.GetParameters(0))), "COM"),
              S("COM", "2"));
    EXPECT_EQ(creator->SetSerialInterfaceOverride(0), 0);
    EXPECT_EQ(*Find(Rows(*creator->CreateConnectionProperties(builder.GetParameters(0))), "COM"),
              S("COM", "2"));

    const auto firstPort = [](KCJ::CreatorAbs& c) {
        EXPECT_EQ(c.SetSerialInterfaceOverride(1), 0);
    };
    EXPECT_EQ(*Find(Bag("Type=7\nGroup=110\nModel=3\nSlotOrCom=5\n", firstPort), "COM"),
              S("COM", "0"));
    EXPECT_EQ(*Find(Bag("Type=7\nGroup=102\nModel=1\nSlotOrCom=5\n", firstPort), "COM"),
              S("COM", "0"));
}

TEST_F(ConnectionTest, CoDeSysLoginFollowsTheLevel)
{
    const std::pair<const char*, unsigned> cases[] = {{"1", 1}, {"3", 1},  {"5", 1}, {"2", 0},
                                                      {"0", 0}, {"03", 0}, {"", 0}};
    for (const auto& [level, login] : cases) {
        const auto rows = Bag(std::string("Type=16\nGroup=1\nModel=1\nParameter4=") + level + "\n");
        EXPECT_EQ(*Find(rows, "Login"), U("Login", login)) << level;
        EXPECT_EQ(*Find(rows, "Level"), S("Level", level)) << level;
    }
}

TEST_F(ConnectionTest, PlcHandlerSplitsAtTheFirstSlash)
{
    const auto rows =
        Bag("Type=16\nGroup=1\nModel=4\nString1=node/app/sub\nString2=/only-password\n");
    EXPECT_EQ(*Find(rows, "NodeName"), S("NodeName", "node"));
    EXPECT_EQ(*Find(rows, "ApplicationName"), S("ApplicationName", "app/sub"));
    EXPECT_EQ(*Find(rows, "User"), S("User", ""));
    EXPECT_EQ(*Find(rows, "Password"), S("Password", "only-password"));
}

TEST_F(ConnectionTest, ExtraKeysReplaceWhatTheCreatorWroteButNotTheLibraryOrType)
{
    const auto rows = Bag(std::string(kModbusTcp) +
                          "String1=10.0.0.1\nParameter2=502\nPortNumber=1502\nMinCycleTime=100\n"
                          "LibraryPath=../../evil.dll\nCommunicationID=1\nlibrarypath=x\n");
    EXPECT_EQ(*Find(rows, "PortNumber"), S("PortNumber", "1502"));
    EXPECT_EQ(*Find(rows, "MinCycleTime"), S("MinCycleTime", "100"));
    EXPECT_EQ(*Find(rows, "LibraryPath"), C("LibraryPath", "DRV.Modbus.dll"));
    EXPECT_EQ(*Find(rows, "CommunicationID"), U("CommunicationID", 0x100301));
    EXPECT_EQ(*Find(rows, "librarypath"), S("librarypath", "x"));
}

TEST_F(ConnectionTest, OrvetaWithoutRuntimeValues)
{
    const auto rows = Bag("Type=14\nGroup=4\nModel=2\n");
    EXPECT_EQ(*Find(rows, "Filename"), S("Filename", "ORVETA"));
    EXPECT_EQ(*Find(rows, "BuildCount"), U("BuildCount", 0));
    const auto slash = [](KCJ::CreatorAbs& c) { c.SetStoragePath("/data/"); };
    EXPECT_EQ(*Find(Bag("Type=14\nGroup=4\nModel=2\n", slash), "Filename"),
              S("Filename", "/data/ORVETA"));
}

TEST(CommTypesTest, SecretKeys)
{
    // The name's last word decides, split at "_", at capitals and where letters meet digits; a
    // number at the end does not count.
    const struct
    {
        const char* key;
        bool secret;
    } cases[] = {
        {"Password", true},
        {"ConnectionString", true},
        {"passwd", true},
        {"ApiToken", true},
        {"ClientSecret", true},
        {"PrivateKey", true},
        {"ApiKey", true},
        {"APIKey", true},
        {"KEY", true},
        {"UserPASS", true},
        {"MyPwd", true},
        {"Credential", true},
        {"ServiceCredentials", true},
        {"PIN", true},
        {"SimPin", true},
        {"PSK", true},
        {"WLAN_PSK", true},
        {"wifi_psk2", true},
        {"Password2", true},
        {"AccessKeys", true},
        {"Keyword", false},
        {"Monkey", false},
        {"KEYFILE", false},
        {"KeyFile", false},
        {"Pinned", false},
        {"Spin", false},
        {"Passage", false},
        {"User", false},
        {"KeepAlive", false},
        {"Protocol", false},
        {"TCPPort", false},
        {"IPAddress", false},
        {"CommunicationName", false},
        {"", false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(KCJ::IsSecretKey(entry.key), entry.secret) << entry.key;
    }
    EXPECT_TRUE(KCJ::FeedsSecretProperty(0x10A101, "String1"));
    EXPECT_FALSE(KCJ::FeedsSecretProperty(0x10A101, "String2"));
    EXPECT_TRUE(KCJ::FeedsSecretProperty(0x100104, "String2"));
    EXPECT_TRUE(KCJ::FeedsSecretProperty(0x100105, "String2"));
    EXPECT_FALSE(KCJ::FeedsSecretProperty(0x100104, "String1"));
    EXPECT_FALSE(KCJ::FeedsSecretProperty(0x100301, "String1"));
    EXPECT_FALSE(KCJ::FeedsSecretProperty(0x076E05, "String2"));
}

} // namespace
