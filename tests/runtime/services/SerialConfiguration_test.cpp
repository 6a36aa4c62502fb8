#include <services/SerialConfiguration.h>
#include <services/SimulationDataPath.h>

#include "support/FakeRuntime.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Tiller::Utility::SerialConfiguration;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SerialMappingTest : public testing::Test
{
protected:
    SerialMappingTest() { m_Runtime.dataDirectory = m_Dir.Path().string() + "/"; }

    std::string MappingFile() const { return m_Dir.File("HalyardSerialMapping.ini"); }
    void WriteMapping(const std::string& text) const
    {
        std::ofstream(MappingFile(), std::ios::binary) << text;
    }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::FakeRuntime m_Runtime;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

TEST_F(SerialMappingTest, ReadsPortsAndTreatsBadValuesAsNone)
{
    WriteMapping("[SerialMapping]\nSlot2=4\nSlot3=300\nSlot4=COM3\nSlot5=255\nSlot6= 7 \n");
    SerialConfiguration mapping(m_Runtime);
    EXPECT_EQ(mapping.GetPort(2), 4);
    EXPECT_EQ(mapping.GetPort(3), 0);
    EXPECT_EQ(mapping.GetPort(4), 0);
    EXPECT_EQ(mapping.GetPort(5), 255);
    EXPECT_EQ(mapping.GetPort(6), 7);
    EXPECT_EQ(mapping.GetPort(0), 0);
    EXPECT_EQ(mapping.GetPort(7), 0);
    EXPECT_TRUE(m_Messages.All().empty());
}

TEST_F(SerialMappingTest, WritesOnlyWhenChanged)
{
    {
        SerialConfiguration mapping(m_Runtime);
        EXPECT_EQ(mapping.GetPort(1), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(MappingFile()))
        << "an unchanged empty mapping is not written";
    {
        SerialConfiguration mapping(m_Runtime);
        mapping.Clear();
        mapping.SetPort(0, 3);
        mapping.SetPort(1, std::nullopt);
        mapping.SetPort(6, 12);
    }
    EXPECT_EQ(ReadAll(MappingFile()), "[SerialMapping]\nSlot0=3\nSlot6=12\n");
    const auto written = std::filesystem::last_write_time(MappingFile());
    std::ofstream(MappingFile(), std::ios::app) << "; kept\n";
    {
        SerialConfiguration mapping(m_Runtime);
        EXPECT_EQ(mapping.GetPort(6), 12);
        mapping.SetPort(6, 12);
    }
    EXPECT_EQ(ReadAll(MappingFile()), "[SerialMapping]\nSlot0=3\nSlot6=12\n; kept\n");
    (void)written;
    {
        SerialConfiguration mapping(m_Runtime);
        mapping.Clear();
    }
    EXPECT_EQ(ReadAll(MappingFile()), "") << "clearing is a change";
}

TEST_F(SerialMappingTest, AFileThatDoesNotParseIsReportedAndKept)
{
    const std::string bad = "[SerialMapping]\nSlot1=2\nSlot1=3\n";
    WriteMapping(bad);
    {
        SerialConfiguration mapping(m_Runtime);
        EXPECT_EQ(mapping.GetPort(1), 0);
        mapping.SetPort(1, 9);
        EXPECT_FALSE(mapping.Save());
    }
    EXPECT_EQ(ReadAll(MappingFile()), bad);
    const auto raised = m_Messages.All();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].number, 1);
    EXPECT_EQ(raised[0].text, "Failed to load serial configuration");
    EXPECT_EQ(raised[0].action, SystemMessage::Action::Continue);
}

TEST_F(SerialMappingTest, AFileThatCannotBeReadIsKept)
{
    Halyard::Test::MakeUnopenable(MappingFile());
    {
        SerialConfiguration mapping(m_Runtime);
        mapping.SetPort(0, 5);
        EXPECT_FALSE(mapping.Save());
    }
    EXPECT_TRUE(Halyard::Test::IsStillUnopenable(MappingFile())) << "neither replaced nor written";
    const auto raised = m_Messages.All();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].text, "Failed to load serial configuration");
}

TEST_F(SerialMappingTest, AWriteThatFailsIsReported)
{
    m_Runtime.dataDirectory = m_Dir.File("missing") + "/";
    {
        SerialConfiguration mapping(m_Runtime);
        mapping.SetPort(0, 1);
    }
    const auto raised = m_Messages.All();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].text, "Failed to write serial configuration");
}

TEST_F(SerialMappingTest, SimulationKeepsOneMappingPerProject)
{
    const std::string simulationData = Tiller::Utility::SimulationDataPath(false).GetPath();
    std::filesystem::create_directories(simulationData);
    const std::string unique = std::filesystem::path(m_Dir.Path()).filename().string();
    m_Runtime.simulation = true;
    m_Runtime.projectName = unique + "A";
    SerialConfiguration first(m_Runtime);
    m_Runtime.projectName = unique + "B";
    SerialConfiguration second(m_Runtime);
    EXPECT_EQ(first.GetPath(), simulationData + unique + "AHalyardSerialMapping.ini");
    EXPECT_EQ(second.GetPath(), simulationData + unique + "BHalyardSerialMapping.ini");
}

} // namespace
