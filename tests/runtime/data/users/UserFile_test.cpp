#include "UsersFixture.h"

#include <sys/stat.h>

namespace {

using Halyard::Test::BuildUserFileOrFail;
using Halyard::Test::ReadFileBytes;
using Halyard::Test::ReplaceOnce;
using Halyard::Test::UsersFixture;
using Halyard::Test::WriteFileBytes;

class UserFileTest : public UsersFixture
{
protected:
    std::string FiveUsers(const std::string& extra = "") const
    {
        return R"({"historyDepth": "2", "groupWords": "1", "maxUsers": "9")" + extra +
               R"(, "users": [
            {"name": "admin", "password": "adminpw", "group": "0"},
            {"name": "u1", "password": "u1pw", "group": "1"},
            {"name": "u2", "password": "u2pw", "group": "1"},
            {"name": "u3", "password": "u3pw", "group": "2"},
            {"name": "u4", "password": "u4pw", "group": "1"}]})";
    }
};

TEST_F(UserFileTest, RemovingRecordTwoOfFiveRenumbersTheRest)
{
    Load(Halyard::Test::StandardProject(), FiveUsers());
    const std::size_t size = ReadFileBytes(LivePath()).size();
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().DeleteUser("u2"));
    EXPECT_EQ(UserNamed("u3").recordIndex, 2u);
    EXPECT_EQ(UserNamed("u4").recordIndex, 3u);
    const std::vector<uint8_t> bytes = ReadFileBytes(LivePath());
    EXPECT_EQ(bytes.size(), size - (76 + 2 * 24 + 4));
    Users::UserFileHeader header;
    ASSERT_TRUE(Users::DecodeHeader(bytes, header));
    EXPECT_EQ(header.userCount, 4);
    EXPECT_EQ(header.recordCount, 4u);
    ExpectDiskMatchesMemory();
    // The next user goes to record 4.
    ASSERT_TRUE(List().CreateUser("u5", "u5pw", Groups().GetAt(1)));
    EXPECT_EQ(UserNamed("u5").recordIndex, 4u);
    ExpectDiskMatchesMemory();
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Management().Login("u4", "u4pw"));
    EXPECT_TRUE(Management().Login("u5", "u5pw"));
}

TEST_F(UserFileTest, RemovingTheLastRecordOnlyTruncates)
{
    Load(Halyard::Test::StandardProject(), FiveUsers());
    const std::vector<uint8_t> before = ReadFileBytes(LivePath());
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    const std::vector<uint8_t> loggedIn = ReadFileBytes(LivePath());
    ASSERT_TRUE(List().DeleteUser("u4"));
    const std::vector<uint8_t> after = ReadFileBytes(LivePath());
    const std::size_t stride = 76 + 2 * 24 + 4;
    ASSERT_EQ(after.size(), before.size() - stride);
    // Besides the counts, everything before the cut stays as it was; the tool's bytes too.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 36, loggedIn.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 48, after.end(), loggedIn.begin() + 48));
    ExpectDiskMatchesMemory();
}

TEST_F(UserFileTest, ALargerStrideIsReadAndKept)
{
    Load(Halyard::Test::StandardProject(), FiveUsers(R"(, "stride": "140")"));
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().ChangePassword(&UserNamed("u3"), "u3new", false));
    ASSERT_TRUE(List().ChangeGroup(&UserNamed("u3"), Groups().GetAt(1)));
    ASSERT_TRUE(List().CreateUser("u5", "u5pw", Groups().GetAt(2)));
    ASSERT_TRUE(List().DeleteUser("u1"));
    ExpectDiskMatchesMemory();
    const std::vector<uint8_t> bytes = ReadFileBytes(LivePath());
    EXPECT_EQ(bytes.size(), 48u + 5 * 140);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Management().Login("u3", "u3new"));
    EXPECT_EQ(UserNamed("u3").group, Groups().GetAt(1));
    EXPECT_TRUE(Management().Login("u5", "u5pw"));
    EXPECT_EQ(UserNamed("u5").group, Groups().GetAt(2));
}

TEST_F(UserFileTest, WithoutHistoryAPasswordChangeWritesKeyAndDigestOnly)
{
    Load(Halyard::Test::StandardProject(),
         ReplaceOnce(FiveUsers(), "\"historyDepth\": \"2\"", "\"historyDepth\": \"0\""));
    const std::vector<uint8_t> before = ReadFileBytes(LivePath());
    ASSERT_TRUE(List().ChangePassword(&UserNamed("u1"), "u1new", true));
    const std::vector<uint8_t> after = ReadFileBytes(LivePath());
    ASSERT_EQ(after.size(), before.size());
    const std::size_t record = 48 + 1 * 80;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            changed.push_back(i);
        }
    }
    ASSERT_FALSE(changed.empty());
    for (const std::size_t i : changed) {
        const std::size_t at = i - record;
        EXPECT_TRUE(at == 4 || (at >= 48 && at < 52) || (at >= 56 && at < 76)) << at;
    }
    Users::User& u1 = UserNamed("u1");
    EXPECT_TRUE(Users::UserFile::Instance()->ReadHistory(u1));
    EXPECT_TRUE(u1.history.empty());
    // Without a history the old password may come back at once.
    EXPECT_TRUE(List().ChangePassword(&u1, "u1pw", true));
    ExpectDiskMatchesMemory();
}

TEST_F(UserFileTest, ANameOfTwentyCharactersFillsTheField)
{
    const std::string name = "abcdefghijklmnopqrst";
    Load(Halyard::Test::StandardProject(),
         R"({"historyDepth": "1", "users": [{"name": ")" + name +
             R"(", "password": "pw20", "group": "0"}, {"name": "Jürgen", "password": "jpw1"}]})");
    const std::vector<uint8_t> bytes = ReadFileBytes(LivePath());
    const std::size_t record = 48;
    EXPECT_EQ(bytes[record + 8 + 38], 't');
    EXPECT_EQ(bytes[record + 8 + 39], 0);
    EXPECT_EQ(bytes[record + 48], 0) << "the password day follows without a terminator";
    EXPECT_TRUE(Management().Login(name, "pw20"));
    // A delivered name with letters beyond ASCII logs in as it stands.
    EXPECT_TRUE(Management().Login("jÜrgen", "jpw1") == false);
    EXPECT_TRUE(Management().Login("jürgen", "jpw1"));
    ExpectDiskMatchesMemory();
}

TEST_F(UserFileTest, ANewLiveFileIsPrivateAndSimulationCopies)
{
    m_Simulation = true;
    Load();
    // The simulated run has a data path of its own.
    const std::string live = Users::UserFile::Instance()->LivePath();
    struct stat info
    {
    };
    ASSERT_EQ(stat(live.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::exists(DeliveredPath()));
    ASSERT_TRUE(Management().Login("admin", "adminpw"));
    ASSERT_TRUE(List().ChangePassword(&UserNamed("anna"), "annanew", false));
    ASSERT_EQ(stat(live.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The next simulated start begins from the delivered file again.
    ASSERT_TRUE(Read());
    EXPECT_TRUE(Management().Login("anna", "annapw"));
    TearDownUsers();
    std::filesystem::remove(live);
}

TEST_F(UserFileTest, DamagedUserFilesLoadNobodyAndAreNeverWritten)
{
    const std::vector<uint8_t> good = BuildUserFileOrFail(Halyard::Test::StandardUsers());
    struct Case
    {
        std::string what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> texts;
    };
    std::vector<uint8_t> countPastEnd = good;
    countPastEnd[36] = 7;
    std::vector<uint8_t> smallStride = good;
    smallStride[42] = 10;
    smallStride[43] = 0;
    std::vector<uint8_t> firstInHeader = good;
    firstInHeader[32] = 8;
    // Whatever is damaged, the operator learns which file could not be read.
    const std::string unreadable = "Cannot read user data file '" + LivePath() + "'";
    const Case cases[] = {
        {"empty", {}, {unreadable}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 47), {unreadable}},
        {"cut record", std::vector<uint8_t>(good.begin(), good.end() - 1), {unreadable}},
        {"count past the file", countPastEnd, {unreadable}},
        {"stride below the record", smallStride, {unreadable}},
        {"first record inside the header", firstInHeader, {unreadable}},
    };
    WriteProject(Project());
    for (const Case& c : cases) {
        std::filesystem::remove_all(LivePath());
        WriteFileBytes(DeliveredPath(), c.bytes);
        const std::size_t before = MessageCount();
        ASSERT_TRUE(Read()) << c.what;
        EXPECT_EQ(List().Count(), 0u) << c.what;
        // Nobody loaded: the dynamic password's user is not found either.
        std::vector<std::string> expected = c.texts;
        expected.push_back("There is a problem resolving the dynamic password.                 "
                           "The user login might not work.");
        const std::vector<std::string> texts = Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before),
                                           texts.end()),
                  expected)
            << c.what;
        EXPECT_EQ(ReadFileBytes(LivePath()), c.bytes) << c.what;
    }
}

TEST_F(UserFileTest, AFolderAsUserFileLoadsNobody)
{
    WriteProject(Project());
    std::filesystem::create_directories(LivePath());
    ASSERT_TRUE(Read());
    EXPECT_EQ(List().Count(), 0u);
    EXPECT_FALSE(Management().Login("anna", "annapw"));
    EXPECT_TRUE(std::filesystem::is_directory(LivePath()));
}

TEST_F(UserFileTest, UnknownKeyIndicesNeverLogIn)
{
    Load(Halyard::Test::StandardProject(),
         R"({"historyDepth": "1",
             "users": [{"name": "old", "password": "oldpw", "keyIndex": "0", "group": "0"},
                       {"name": "odd", "password": "oddpw", "keyIndex": "7", "group": "0"}]})");
    EXPECT_TRUE(Management().Login("old", "oldpw"));
    const std::size_t before = MessageCount();
    EXPECT_FALSE(Management().Login("odd", "oddpw"));
    EXPECT_EQ(NumbersSince(before), std::vector<int>{30});
    // A change from key string 0 stores a digest of key string 1.
    ASSERT_TRUE(List().ChangePassword(&UserNamed("old"), "newpw", false));
    EXPECT_EQ(UserNamed("old").keyIndex, 1u);
    EXPECT_EQ(UserNamed("old").history[0].keyIndex, 0u);
    EXPECT_FALSE(List().ChangePassword(&UserNamed("old"), "oldpw", false)) << "in the history";
    ExpectDiskMatchesMemory();
}

TEST_F(UserFileTest, ThousandsOfUsersLoadChangeAndRenumber)
{
    std::string users = R"({"historyDepth": "5", "maxUsers": "65535", "users": [)";
    for (int i = 0; i < 3000; ++i) {
        users += std::string(i ? "," : "") + R"({"name": "user)" + std::to_string(i) +
                 R"(", "password": "pw)" + std::to_string(i) + R"(", "group": ")" +
                 std::to_string(i % 3) + "\"}";
    }
    Load(Halyard::Test::StandardProject(), users + "]}");
    ASSERT_EQ(List().Count(), 3000u);
    ASSERT_TRUE(Management().Login("user0", "pw0"));
    ASSERT_TRUE(List().DeleteUser("user1"));
    ASSERT_TRUE(List().CreateUser("late", "latepw", Groups().GetAt(1)));
    EXPECT_EQ(UserNamed("user2999").recordIndex, 2998u);
    EXPECT_EQ(UserNamed("late").recordIndex, 2999u);
    ExpectDiskMatchesMemory();
    EXPECT_TRUE(Management().Login("user2999", "pw2999"));
}

TEST(UserFileTool, ListsUsersWithoutDigests)
{
    Halyard::Test::TempDir dir;
    const std::string description = dir.File("users.json");
    std::ofstream(description) << R"({"historyDepth": "2", "users": [
        {"name": "anna", "password": "annapw", "group": "1", "locked": true,
         "history": ["older"]},
        {"name": "dyn", "password": "x", "dynamic": true, "group": "-1"}]})";
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(UserFileTool::Run({"write", description, dir.File("u.PWM")}, out, err), 0)
        << err.str();
    ASSERT_EQ(UserFileTool::Run({"list", dir.File("u.PWM")}, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("record 0: index 0 name \"anna\" group 1 key 1 flags locked language 0 "
                        "failedLogins 0 passwordDay 0 history 1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("record 1: index 1 name \"dyn\" group -1 key 1 flags dynamic"),
              std::string::npos);
    EXPECT_EQ(text.find("annapw"), std::string::npos);

    struct Case
    {
        std::vector<std::string> arguments;
        int code;
    };
    std::ofstream(dir.File("bad.json"))
        << R"({"users": [{"name": "x", "password": ")" + std::string(28, 'p') + R"("}]})";
    std::filesystem::create_directory(dir.File("folder"));
    WriteFileBytes(dir.File("short.PWM"), std::vector<uint8_t>(20, 0));
    const Case cases[] = {
        {{}, 2},
        {{"list"}, 2},
        {{"write", dir.File("missing.json"), dir.File("o.PWM")}, 1},
        {{"write", dir.File("bad.json"), dir.File("o.PWM")}, 1},
        {{"write", description, dir.File("folder")}, 1},
        {{"list", dir.File("short.PWM")}, 1},
        {{"list", dir.File("folder")}, 1},
        {{"list", dir.File("missing.PWM")}, 1},
    };
    for (const Case& c : cases) {
        std::ostringstream o;
        std::ostringstream e;
        EXPECT_EQ(UserFileTool::Run(c.arguments, o, e), c.code)
            << ::testing::PrintToString(c.arguments);
    }
}

} // namespace
