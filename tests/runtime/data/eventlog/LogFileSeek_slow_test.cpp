// A log file beyond the reach of a 32-bit position: a sparse file of more than 4 GiB, read once.
#include "EventLogFixture.h"

namespace EventLogTest {
namespace {

constexpr const char* StartupEntry = "\t<Info>\t<Start Logging at Startup>";

std::string Header(const std::string& file)
{
    return "Log File :\t" + file + "\r\nProject :\tp\r\nProgram Version :\tv\r\n" +
           "Timestamp \tUser\tEvent\tTag/Function Name\told Value\tnew Value\tUnit/Text\r\n";
}

TEST_F(EventLogFixture, FileBeyondTheSeekRangeKeepsTheRecords)
{
    std::filesystem::create_directories(LogDirectory());
    const std::string name = LogFile("2024-05-03", 0);
    // A sparse file of more than 4 GiB: its end cannot be reached by a 32-bit position.
    const std::string header = Utf16File(Header(name));
    WriteBytes(name, header);
    const uintmax_t size = (uintmax_t{1} << 32) + 64;
    std::filesystem::resize_file(name, size - 4);
    std::ofstream(name, std::ios::binary | std::ios::app) << std::string("\r\0\n\0", 4);
    HalyardLogServer& server = Start();
    Write();
    bool posted = false;
    for (const auto& message : m_Messages.All()) {
        posted =
            posted || (message.number == 11 && message.text.find("DEMO_2024") != std::string::npos);
    }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(server.GetUserLogger()->IsRunning()) << "logging goes on";
    EXPECT_TRUE(server.GetUserLogger()->HasQueuedRecords()) << "the records wait";
    EXPECT_EQ(std::filesystem::file_size(name), size);
    std::filesystem::resize_file(name, header.size());
    Write();
    EXPECT_EQ(Last(Entries(name)), StartupEntry) << "the kept records are written once it can";
}

} // namespace
} // namespace EventLogTest
