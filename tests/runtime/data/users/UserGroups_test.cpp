/*
 * Checks how user groups load from a built project file and how their rights act on logins, tags
 * and locking. A test describes a project as JSON text, lets the fixture load it with a users
 * file, then questions the groups, the user list and the tags that a login sets. Two tests go down
 * to bytes: one reads a stored tag word, the other damages offsets and counts and expects the load
 * to fail.
 */
#include "UsersFixture.h"

#include <users/UserListModels.h>

namespace {

using Halyard::Test::ReplaceOnce;
using Halyard::Test::UsersFixture;
namespace UserTags = Halyard::Test::UserTags;

class UserGroupsTest : public UsersFixture
{
protected:
    // count groups: group 0 has every right over group 35 only; the others none.
    static std::string ManyGroups(int count, bool asApplied)
    {
        // Group g gets the number 100 + g, so number and index cannot be confused. Group 0 sets
        // the first rights tag and the later groups the second, which shows whose rights a login
        // applied.
        std::string list;
        for (int g = 0; g < count; ++g) {
            list += std::string(g ? "," : "") + R"({"number": ")" + std::to_string(100 + g) +
                    R"(", "nameText": "10")" +
                    (g == 0 ? R"(, "rights": "31", "administers": ["35"], "tagBits": ["0"])"
                            : R"(, "tagBits": ["1"])") +
                    "}";
        }
        return R"({"header": {"DataDirectoryTextId": "5"}, "projectName": "Demo.prj",
            "texts": {"project": [{"id": "10", "text": "G"}]},
            "tags": [{"type": "string", "bufferSize": "40"}, {"type": "int32"},
                     {"type": "bool"}, {"type": "bool"}],
            "users": {"settings": {"currentUserTag": "0", "currentGroupTag": "1"}, "groups": {"tagBitsAsApplied": ")" +
               std::string(asApplied ? "1" : "0") + R"(", "rightsTags": ["2", "3"], "list": [)" +
               list + "]}}}";
    }
};

// Administration bits are kept in 32-bit words, so 40 groups need two. Group 35 is bit 3 of the
// second word (35 - 32); its neighbour 34 must stay without the right.
TEST_F(UserGroupsTest, FortyGroupsTakeTwoAdministrationWords)
{
    for (const bool asApplied : {true, false}) {
        Load(ManyGroups(40, asApplied), R"({"groupWords": "2", "users": [
            {"name": "boss", "password": "bosspw", "group": "0"},
            {"name": "g35", "password": "g35pw", "group": "35"},
            {"name": "g34", "password": "g34pw", "group": "34"},
            {"name": "g39", "password": "g39pw", "group": "39"},
            {"name": "g45", "password": "g45pw", "group": "45"}]})");
        ASSERT_EQ(Groups().Count(), 40u);
        EXPECT_EQ(UserNamed("g39").group, Groups().GetAt(39));
        // Bit 45 fits the 64 bits of two words, but only groups 0 to 39 exist. The user stays
        // without a group, and his login below fails for it.
        EXPECT_EQ(UserNamed("g45").group, nullptr) << "a bit beyond the group count";
        Users::User& boss = UserNamed("boss");
        EXPECT_TRUE(Groups().HasRight(&boss, Groups().GetAt(35), Users::RightLock));
        EXPECT_FALSE(Groups().HasRight(&boss, Groups().GetAt(34), Users::RightLock));
        EXPECT_FALSE(Groups().HasRight(&boss, Groups().GetAt(0), Users::RightLock));
        // RightNone asks for nothing, so it is granted over a group that boss does not administer
        // and even with no user and no group.
        EXPECT_TRUE(Groups().HasRight(&boss, Groups().GetAt(34), Users::RightNone));
        EXPECT_TRUE(Groups().HasRight(nullptr, nullptr, Users::RightNone));
        EXPECT_FALSE(Groups().HasRight(nullptr, Groups().GetAt(35), Users::RightLock));
        EXPECT_TRUE(Groups().HasAnyAdministrationRight(&boss, Users::RightMove));
        EXPECT_FALSE(Groups().HasAnyAdministrationRight(&UserNamed("g35"), Users::RightMove));

        ASSERT_TRUE(Management().Login("boss", "bosspw"));
        EXPECT_TRUE(TagOf(UserTags::RightA)->AsBool()) << asApplied;
        EXPECT_FALSE(TagOf(UserTags::RightB)->AsBool()) << asApplied;
        EXPECT_EQ(TagOf(UserTags::CurrentGroup)->AsInt32(), 100);
        EXPECT_TRUE(List().Lock(&UserNamed("g35"), false));
        EXPECT_FALSE(List().Lock(&UserNamed("g34"), false));
        ASSERT_TRUE(Management().Login("g39", "g39pw"));
        EXPECT_FALSE(TagOf(UserTags::RightA)->AsBool()) << asApplied;
        EXPECT_TRUE(TagOf(UserTags::RightB)->AsBool()) << asApplied;
        EXPECT_FALSE(Management().Login("g45", "g45pw"));
        ExpectDiskMatchesMemory();
    }
}

TEST_F(UserGroupsTest, InvertedTagBitsOfAllButOneGiveOnlyThatTag)
{
    // Stored with flag bit 0 clear, tag bits [0] are the word 0xFFFFFFFE.
    Load(ManyGroups(1, false), R"({"users": [{"name": "boss", "password": "bosspw"}]})");
    const std::vector<uint8_t> project = Halyard::Test::ReadFileBytes(GfxPath());
    // The groups offset is stored low byte first. The top byte is cast because shifting an int of
    // 128 or more by 24 would reach the sign bit.
    const uint32_t groups = project[176] | (project[177] << 8) | (project[178] << 16) |
                            (static_cast<uint32_t>(project[179]) << 24);
    // The word lies 52 bytes into the section (8 + 8 + 32 + 4). Its complement is 0x00000001, so
    // the login sets RightA alone.
    const std::size_t word = groups + 8 + 2 * 4 + 32 + 4;
    EXPECT_EQ(project[word], 0xFE);
    EXPECT_EQ(project[word + 3], 0xFF);
    ASSERT_TRUE(Management().Login("boss", "bosspw"));
    EXPECT_TRUE(TagOf(UserTags::RightA)->AsBool());
    EXPECT_FALSE(TagOf(UserTags::RightB)->AsBool());
}

TEST_F(UserGroupsTest, NoGroupsLoadNoUsers)
{
    Load(ManyGroups(0, true), R"({"users": [{"name": "boss", "password": "bosspw"}]})");
    EXPECT_EQ(Groups().Count(), 0u);
    EXPECT_EQ(List().Count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(DeliveredPath())) << "not even moved";
}

TEST_F(UserGroupsTest, SettingsFromTagsFollowTheTagAndMissingTagsAreAbsent)
{
    // Tags 77 and 99 do not resolve. The first makes the setting count as absent; the second
    // leaves a null entry at its position, so the tag after it keeps its place in the list.
    const std::string project = ReplaceOnce(
        ReplaceOnce(Halyard::Test::StandardProject(), "\"forcedChange\": {\"value\": \"0\"}",
                    "\"forcedChange\": {\"tag\": \"77\"}"),
        "\"rightsTags\": [\"2\", \"3\"]", "\"rightsTags\": [\"2\", \"99\", \"3\"]");
    Load(project);
    EXPECT_FALSE(Groups().GetAt(2)->HasForcedChange());
    EXPECT_EQ(Groups().RightsTags()[1], nullptr);
    // Set before the login, which reads the tag to start the timeout: 90 seconds become 90000
    // milliseconds.
    TagOf(UserTags::AutoLogout)->Set(uint32_t{90});
    ASSERT_TRUE(Management().Login("anna", "annapw"));
    EXPECT_EQ(m_UserServices->timeouts.back(), 90000u);
    EXPECT_TRUE(TagOf(UserTags::RightA)->AsBool());

    std::vector<Tag::Value*> refreshed;
    const auto read = [&refreshed](Tag::Value& value) {
        refreshed.push_back(&value);
        return true;
    };
    EXPECT_TRUE(Groups().RefreshAutoLogoutTag("Operators", read));
    EXPECT_FALSE(Groups().RefreshAutoLogoutTag("Admins", read)) << "a constant";
    // Counted here so that the number below belongs to the misspelt name alone: group names are
    // compared with case.
    const std::size_t before = MessageCount();
    EXPECT_FALSE(Groups().RefreshAutoLogoutTag("operators", read));
    EXPECT_EQ(Texts().back(), "Refresh logout time failed");
    EXPECT_EQ(NumbersSince(before), std::vector<int>{1});
    EXPECT_EQ(refreshed, std::vector<Tag::Value*>{TagOf(UserTags::AutoLogout)});
}

TEST_F(UserGroupsTest, DamagedSectionsFailTheLoad)
{
    struct Case
    {
        std::string what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const auto field = [](const std::vector<uint8_t>& bytes, std::size_t at) {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    const auto put = [](std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    // The first two offsets still lie inside the file, but too little follows them. With 4 bytes
    // left, for example, the group count at offset 4 would already start at the end of the file.
    const Case cases[] = {
        {"settings past the end",
         [&](auto& b) { put(b, 168, static_cast<uint32_t>(b.size() - 20)); }},
        {"groups past the end", [&](auto& b) { put(b, 176, static_cast<uint32_t>(b.size() - 4)); }},
        {"group count past the end", [&](auto& b) { b[field(b, 176) + 4] = 200; }},
        {"group index not below the count", [&](auto& b) { b[field(b, 176) + 8 + 2 * 4] = 3; }},
    };
    // Project and users are written anew for each case, so one damage cannot hide behind another.
    for (const Case& c : cases) {
        WriteProject(Project());
        DeliverUsers();
        std::vector<uint8_t> bytes = Halyard::Test::ReadFileBytes(GfxPath());
        c.damage(bytes);
        Halyard::Test::WriteFileBytes(GfxPath(), bytes);
        EXPECT_FALSE(Read()) << c.what;
    }
}

} // namespace
