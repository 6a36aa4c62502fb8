// The project's system-message section as the load services read it into the runtime's table.
#include "BareRuntime.h"
#include "ProjectFixture.h"

#include <startup/LoadServices.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>
#include <project/SectionStream.h>
#include <services/SystemMessageView.h>

#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

namespace Halyard::Test {
namespace {

class SystemMessageSectionTest : public ::testing::Test
{
protected:
    // The section at offset 8: display time, an unused word, then the entries.
    void ReadSection(std::vector<uint8_t> bytes, uint32_t count, uint32_t offset = 8)
    {
        StreamFixture fixture(bytes);
        ASSERT_TRUE(fixture.IsOpen());
        Project::SectionStream stream(fixture.File());
        m_Load.ReadSystemMessages(m_Runtime, stream, Project::SectionRef{offset, count});
    }
    // A project file of prjgen, its section found where the header points.
    void ReadProjectSection(const std::string& description)
    {
        const std::vector<uint8_t> bytes = PrjTools::BuildProjectFile(ParseOrFail(description));
        ReadSection(bytes, GetU32(bytes, 372) & 0xFFFF, GetU32(bytes, 368));
    }

    // The table of both two-entry sections below: 70 s, an entry without a tag (flags 8), one on
    // tag 321 (flags 3), read without a message.
    void ExpectTheTwoEntryTable()
    {
        const SystemMessageTable* table = m_Runtime.GetSystemMessageTable();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(70, table->GetDisplayTime());
        ASSERT_EQ(2u, table->GetCount());
        EXPECT_EQ(-1, table->Get(0).tagId);
        EXPECT_EQ(0x08, table->Get(0).flags);
        EXPECT_EQ(321, table->Get(1).tagId);
        EXPECT_EQ(0x03, table->Get(1).flags);
        EXPECT_TRUE(m_Messages.Texts().empty());
    }

    BareRuntime m_Bare;
    RuntimeImpl& m_Runtime = m_Bare.runtime;
    Startup::LoadServices m_Load{m_Bare.factory, m_Bare.factory->CreateDeserializationFactory(),
                                 m_Bare.factory->CreateTagFactory()};
    SystemMessageRecorder m_Messages;
};

TEST_F(SystemMessageSectionTest, TheDisplayTimeAndTheEntriesReachTheRuntimesTable)
{
    std::vector<uint8_t> bytes(8 + 4 + 2 * 8, 0);
    PutU16(bytes, 8, 70);
    PutU16(bytes, 10, 0xBEEF);
    PutU32(bytes, 12, 0xFFFFFFFFu);
    bytes[16] = 0x08;
    PutU32(bytes, 20, 321);
    bytes[24] = 0x03;
    ReadSection(bytes, 2);
    ExpectTheTwoEntryTable();
}

TEST_F(SystemMessageSectionTest, AnEmptyOrShortSectionLeavesAnEmptyTable)
{
    struct Case
    {
        const char* name;
        std::size_t size;
        uint32_t count;
        bool reported;
    };
    const Case cases[] = {
        {"no entries", 8, 0, false},
        {"entries past the end", 8 + 4 + 8, 2, true},
        {"no head", 10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = m_Messages.Texts().size();
        std::vector<uint8_t> bytes(c.size, 0);
        if (c.size >= 10) {
            PutU16(bytes, 8, 9);
        }
        ReadSection(bytes, c.count);
        const SystemMessageTable* table = m_Runtime.GetSystemMessageTable();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(0, table->GetDisplayTime());
        EXPECT_EQ(0u, table->GetCount());
        EXPECT_EQ(c.reported, m_Messages.Texts().size() > before);
    }
}

// prjgen writes the section: its own settings, or a display time long enough to read a message
// by when the description gives none.
TEST_F(SystemMessageSectionTest, PrjgenProjectsCarryTheirDisplayTime)
{
    ReadProjectSection("{}");
    const SystemMessageTable* table = m_Runtime.GetSystemMessageTable();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(5, table->GetDisplayTime());
    ASSERT_EQ(1u, table->GetCount());
    EXPECT_EQ(-1, table->Get(0).tagId);
    EXPECT_EQ(0, table->Get(0).flags);

    ReadProjectSection(R"({"systemMessages": {"displayTime": "70", "entries": [
        {"flags": "8"}, {"tag": "321", "flags": "3"}]}})");
    ExpectTheTwoEntryTable();
}

} // namespace
} // namespace Halyard::Test
