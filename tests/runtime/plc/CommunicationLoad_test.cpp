#include "ProjectFixture.h"

#include <plc/CommunicationLoad.h>

#include <app/RuntimeImpl.h>
#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <tags/PlcAccess.h>

#include <support/FakeCommBuilder.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::PutU16;
using Halyard::Test::PutU32;

// A file with one tag row at 16 (address record 0 on communication 1) and the area names "DB"
// and "M" behind it; the header points at both.
struct LoadFile
{
    LoadFile()
    {
        bytes.assign(16 + 48, 0);
        PutU16(bytes, 16, 48);
        PutU16(bytes, 18, 1);
        for (std::size_t i = 0; i < 8; ++i) {
            PutU32(bytes, 32 + 4 * i, i == 1 ? 0u : 0xFFFFFFFFu);
        }
        const std::size_t table = bytes.size();
        bytes.resize(table + 8 + 5, 0);
        PutU32(bytes, table, static_cast<uint32_t>(table + 8));
        PutU32(bytes, table + 4, static_cast<uint32_t>(table + 11));
        bytes[table + 8] = 'D';
        bytes[table + 9] = 'B';
        bytes[table + 11] = 'M';
        header.SetU32(272, 1);
        header.SetU32(276, 16);
        header.SetU32(496, static_cast<uint32_t>(table));
        header.SetU8(500, 2);
        header.SetU32(324, 0);
        header.SetU32(320, 0xFFFFFFFF);
        header.SetU32(328, 0xFFFFFFFF);
    }

    std::vector<uint8_t> bytes;
    Project::ProjectHeader header;
};

class CommunicationLoadTest : public ::testing::Test
{
protected:
    ~CommunicationLoadTest() override
    {
        Tag::PlcAccess::Instance().SetNumberOfCommunications(0);
        Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
    }

    bool Create(Plc::CommunicationLoad& load, const LoadFile& file)
    {
        Halyard::Test::StreamFixture fixture(file.bytes);
        EXPECT_TRUE(fixture.IsOpen());
        Project::SectionStream stream(fixture.File());
        return load.Create(runtime, stream, file.header);
    }

    std::vector<std::string> Texts() const { return messages.Texts(); }

    Halyard::Test::SystemMessageRecorder messages;
    RuntimeImpl runtime{false, false, false, false};
    std::shared_ptr<Halyard::Test::FakeCommunicationManager> manager =
        std::make_shared<Halyard::Test::FakeCommunicationManager>();
};

TEST_F(CommunicationLoadTest, MoreThanEightCommunicationsAreRefusedBeforeAnyCreation)
{
    auto builder = std::make_shared<Halyard::Test::FakeCommBuilder>(9);
    Plc::CommunicationLoad load(builder, manager);
    LoadFile file;
    file.header.SetU8(212, 9);
    EXPECT_FALSE(Create(load, file));
    EXPECT_TRUE(builder->calls.empty());
    EXPECT_TRUE(manager->libraries.empty());
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Too many communications: 9 configured, at most 8 are served"});

    // Eight are served, and PlcAccess reaches them through the creation's record.
    file.header.SetU8(212, 8);
    builder->creators[3]->bag->Set("LibraryPath", "Missing.dll");
    manager->refused = {"Missing.dll"};
    EXPECT_TRUE(Create(load, file));
    EXPECT_EQ(manager->created.size(), 7u);
    EXPECT_EQ(Tag::PlcAccess::Instance().GetCommunication(7).Get(), manager->created[6].get());
    EXPECT_FALSE(Tag::PlcAccess::Instance().GetCommunication(3));
    EXPECT_EQ(load.GetSet()->GetCount(), 8);
}

TEST_F(CommunicationLoadTest, TheTableJoinsTheCommunicationsWithTheTagRowsAndAreaNames)
{
    Plc::CommunicationLoad load(std::make_shared<Halyard::Test::FakeCommBuilder>(2), manager);
    LoadFile file;
    file.header.SetU8(212, 2);
    EXPECT_EQ(load.GetTable(), nullptr);
    ASSERT_TRUE(Create(load, file)) << ::testing::PrintToString(Texts());
    const Plc::CommunicationTable* table = load.GetTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetNumCommunications(), 2);
    EXPECT_EQ(table->GetTagRow(0).ElementCount(), 1);
    EXPECT_EQ(table->GetStatusWordsTagRow(), 0u);
    // The file has no address records: the row's record index names nothing.
    EXPECT_EQ(table->FindFirstCommunication(0), 255);
    EXPECT_EQ(table->GetRegistrationFlags(0, 1), 2 | 8);
    EXPECT_EQ(table->GetAddressAreaName(0), "DB");
    EXPECT_EQ(table->GetAddressAreaName(1), "M");
}

TEST_F(CommunicationLoadTest, DamagedTagRowsFailAndDamagedAreaNamesAreLeftOut)
{
    Plc::CommunicationLoad load(std::make_shared<Halyard::Test::FakeCommBuilder>(1), manager);
    LoadFile file;
    file.header.SetU8(212, 1);
    file.header.SetU32(496, 0xFFFFFFF0);
    ASSERT_TRUE(Create(load, file));
    EXPECT_THROW(load.GetTable()->GetAddressAreaName(0), std::out_of_range);
    EXPECT_TRUE(Texts().empty());

    file.header.SetU32(272, 2);
    EXPECT_FALSE(Create(load, file));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Wrong file structure (data cells)"});
    EXPECT_EQ(load.GetTable(), nullptr);
}

TEST_F(CommunicationLoadTest, AnUnreadableCommIniFailsTheStepWithItsReason)
{
    Plc::CommunicationLoad load(std::make_shared<Plc::VuzeZavovedKCJWrapper>(), manager);
    LoadFile file;
    file.header.SetU8(212, 1);
    // Without a configuration there is no Comm.ini path to open.
    EXPECT_FALSE(Create(load, file));
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text.rfind("Communication config error: ", 0), 0u)
        << messages.All()[0].text;
    EXPECT_TRUE(manager->libraries.empty());
}

} // namespace
