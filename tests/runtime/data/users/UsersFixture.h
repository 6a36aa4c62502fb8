// A project with user management for the suites of this folder: written by prjgen from a
// description, its user file by the userfile tool, and read through the real project reader.
#pragma once

#include <ProjectDescription.h>
#include <ProjectWriter.h>
#include <UserFileTool.h>

#include <users/UserFile.h>
#include <users/UserGroups.h>
#include <users/UserList.h>
#include <users/UserManagement.h>
#include <users/UserServices.h>
#include <users/UsersLoad.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>
#include <tags/StringValue.h>
#include <tags/ValueManagerImpl.h>

#include <support/FakeLoadServices.h>
#include <support/ReadProject.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

// Records what user management asks of its neighbours; the PLC read gives what plcRead says.
class RecordingUserServices final : public Users::UserServicesAbs
{
public:
    // The address is noted before the answer is chosen, so a refused read counts in reads too. A
    // plcReader, when set, decides for each tag and can fill the value itself; otherwise plcRead
    // is the answer and the value stays as it was.
    bool ReadValue(Tag::Value& value) override
    {
        reads.push_back(&value);
        if (plcReader) {
            return plcReader(value);
        }
        return plcRead;
    }
    // Every write is reported as done. The address is kept and not the content, so a test looks at
    // the tag itself for what was written.
    bool WriteValue(Tag::Value& value) override
    {
        writes.push_back(&value);
        return true;
    }
    void LogUserLogin(const std::string& name) override { log.push_back("login " + name); }
    void LogUserLogout() override { log.push_back("logout"); }
    void LogAutoLogout() override { log.push_back("auto logout"); }
    void LogNewUser(const std::string& name) override { log.push_back("new " + name); }
    void LogDeleteUser(const std::string& name) override { log.push_back("delete " + name); }
    void LogChangePassword(const std::string& name) override { log.push_back("password " + name); }
    void LogLockUser(const std::string& name) override { log.push_back("lock " + name); }
    void LogUnlockUser(const std::string& name) override { log.push_back("unlock " + name); }
    // The number follows the name in decimal: anna moved to group number 2 gives "group anna 2".
    void LogChangeGroup(const std::string& name, std::uint16_t number) override
    {
        log.push_back("group " + name + " " + std::to_string(number));
    }
    // The day stands still until a test moves it; 30 days after the default is today = 10030.
    unsigned Today() override { return today; }
    std::uint8_t GetLanguage() override { return language; }
    // GetLanguage answers with the new value from here on, and languages gets an entry for each
    // call, repeats included. configuredLanguage is left alone, so the two can differ.
    void SetLanguage(std::uint8_t value) override
    {
        language = value;
        languages.push_back(value);
    }
    std::uint8_t ConfiguredLanguage() override { return configuredLanguage; }
    // This call and the three below just leave a record: no screen is built or changed, no timer
    // starts and no script runs.
    void RebuildScreen() override { ++rebuilds; }
    void ChangeScreen(std::uint16_t screen) override { screens.push_back(screen); }
    void SetLogoutTimeout(std::uint32_t ms) override { timeouts.push_back(ms); }
    void RunScript(std::uint16_t script) override { scripts.push_back(script); }

    bool plcRead = true;
    std::function<bool(Tag::Value&)> plcReader;
    unsigned today = 10000;
    std::uint8_t language = 0;
    std::uint8_t configuredLanguage = 0;
    int rebuilds = 0;
    // Addresses that are not owned. The recorder outlives a Read, the tags may not, so compare
    // them with TagOf while the same runtime is still loaded.
    std::vector<Tag::Value*> reads;
    std::vector<Tag::Value*> writes;
    std::vector<std::string> log;
    std::vector<std::uint8_t> languages;
    std::vector<std::uint16_t> screens;
    std::vector<std::uint32_t> timeouts;
    std::vector<std::uint16_t> scripts;
};

// The run mode's load services with the user steps of user management.
class UserLoadServices final : public Project::LoadServicesAbs
{
public:
    // One creator serves the whole life of the object; each CreateSystemValueFactory call shares
    // it.
    UserLoadServices() : m_Creator(std::make_shared<FakeSystemValueCreator>()) {}

    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string&) override
    {
        return std::make_shared<Configuration>(runtime.GetServiceView());
    }
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime&) override
    {
        return m_Creator;
    }
    Tag::ValueManager& GetValueManager() override { return values; }
    void AttachUserManagement(Runtime& runtime) override { Users::AttachUserManagement(runtime); }
    bool ReadUsers(Runtime& runtime, Project::SectionStream& stream,
                   const Project::ProjectHeader& header) override
    {
        // Hands over the same manager that GetValueManager gives out, so the tag ids in the users
        // section and the fixture's TagOf look in one place.
        return Users::ReadUsers(runtime, stream, header, values);
    }

    Tag::ValueManagerImpl values;

private:
    std::shared_ptr<FakeSystemValueCreator> m_Creator;
};

// Tag ids of the standard project.
namespace UserTags {
// Each id is the position of the tag in the "tags" array of StandardProject, counted from 0.
// Inserting or moving a tag there shifts these constants as well as the tag numbers in its "users"
// part.
constexpr std::uint32_t CurrentUser = 0;
constexpr std::uint32_t CurrentGroup = 1;
constexpr std::uint32_t RightA = 2;
constexpr std::uint32_t RightB = 3;
constexpr std::uint32_t DynamicPassword = 4;
constexpr std::uint32_t AutoLogout = 5;
constexpr std::uint32_t NotAString = 6;
} // namespace UserTags

// Admins (31 over every group, rights tags A and B, auto-logout 300 s, maximum failed logins
// 256), Operators (no rights, tag A, 3 failed logins, validity 30 days, auto-logout from a
// tag), Guests (lock over Guests, forced password change).
inline const char* StandardProject()
{
    // The numbers refer to each other. "administers" holds positions in the group list, so "2"
    // means Guests although that group has number 3; "tagBits" holds positions in "rightsTags", so
    // "1" means tag 3. Text 5, the data directory, is not defined here: Project() adds it. Tests
    // edit this text through ReplaceOnce, so changed spacing or order can break or redirect their
    // replacements.
    return R"({
    "header": {"DataDirectoryTextId": "5"},
    "projectName": "Demo.prj",
    "texts": {"project": [{"id": "10", "text": "Admins"}, {"id": "11", "text": "Operators"},
                          {"id": "12", "text": "Guests"}]},
    "tags": [
        {"type": "string", "bufferSize": "40"},
        {"type": "int32"},
        {"type": "bool"},
        {"type": "bool"},
        {"type": "string", "bufferSize": "40", "flags": "16"},
        {"type": "uint32", "initial": "60"},
        {"type": "int16"}
    ],
    "users": {
        "settings": {"logoutScreen": "7", "currentUserTag": "0", "currentGroupTag": "1",
                     "minimumLength": "4", "loggedOutGroup": "-1", "forcedChangeDialog": "9"},
        "groups": {"rightsTags": ["2", "3"], "list": [
            {"number": "1", "nameText": "10", "rights": "31", "administers": ["0", "1", "2"],
             "tagBits": ["0", "1"], "autoLogout": {"value": "300"},
             "maxFailedLogins": {"value": "256"}},
            {"number": "2", "nameText": "11", "tagBits": ["0"], "maxFailedLogins": {"value": "3"},
             "passwordValidity": {"value": "30"}, "autoLogout": {"tag": "5"}},
            {"number": "3", "nameText": "12", "rights": "4", "administers": ["2"],
             "forcedChange": {"value": "0"}}
        ]},
        "dynamicPasswords": [{"record": "3", "tag": "4"}]
    }
})";
}

// admin (Admins), anna (Operators), bob (Guests), dyn (Operators, dynamic password), carl
// (locked Operator), nogroup (no group bit).
inline const char* StandardUsers()
{
    // "group" is the position in the project's group list and not the group number: "0" is Admins,
    // "-1" none. dyn has to stay the fourth user, because the project ties record 3 to the dynamic
    // password tag. Six of the eight places are taken, which leaves room for two new users.
    return R"({"historyDepth": "3", "groupWords": "1", "maxUsers": "8", "users": [
        {"name": "admin", "password": "adminpw", "group": "0"},
        {"name": "anna", "password": "annapw", "group": "1"},
        {"name": "bob", "password": "bobpw", "group": "2"},
        {"name": "dyn", "password": "unused", "group": "1", "dynamic": true, "keyIndex": "0"},
        {"name": "carl", "password": "carlpw", "group": "1", "locked": true},
        {"name": "nogroup", "password": "nopw", "group": "-1"}
    ]})";
}

// The text with the first occurrence of from replaced; throws when there is none.
inline std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
    // Choose from long enough to be unique. In StandardProject, "value": "3 without the closing
    // quote first meets the 300 of Admins; with the quote it meets the 3 failed logins of
    // Operators.
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        // Without the throw, a replacement that no longer matches would leave the description as
        // it was and the test would run on the wrong project.
        throw std::runtime_error("no \"" + from + "\" in the description");
    }
    return text.replace(at, from.size(), to);
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    // A file that can't be opened gives an empty vector, the same as an empty file. The stream
    // buffer is read directly, so whitespace bytes are kept.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The folder is made on demand, so users can be delivered to a directory that doesn't exist
    // yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> BuildUserFileOrFail(const std::string& json)
{
    std::istringstream in(json);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Throws because the function returns a value: gtest's ASSERT macros work in void functions.
    // The tool's error text ends up in the test report.
    if (!UserFileTool::BuildUserFile(in, bytes, error)) {
        throw std::runtime_error("bad user description: " + error);
    }
    return bytes;
}

class UsersFixture : public ::testing::Test
{
protected:
    // Runs while all members are still alive, so user management goes before the services and the
    // runtime it was attached to.
    ~UsersFixture() override { TearDownUsers(); }

    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }
    // The project names its data directory relative to itself: a rooted name from a project is
    // taken on drive C:, never as a path from the machine's root.
    std::string DataDir() const { return ProjectDir() + "rundata/"; }
    // DeliverUsers writes to this path, while OnDisk reads LivePath in the data directory. The
    // name Demo in these paths matches "projectName" in StandardProject.
    std::string DeliveredPath() const { return ProjectDir() + "data/Demo.PWM"; }
    std::string LivePath() const { return DataDir() + "Demo.PWM"; }
    std::string MarkerPath() const { return ProjectDir() + "data/Demo.umod"; }
    std::string GfxPath() const { return ProjectDir() + "appl/Local@Local.gfx"; }

    PrjTools::Description Project(const std::string& json = StandardProject()) const
    {
        std::istringstream in(json);
        PrjTools::Description description;
        std::string error;
        if (!PrjTools::ParseDescription(in, description, error)) {
            throw std::runtime_error("bad project description: " + error);
        }
        // Supplies the text that "DataDirectoryTextId" names; DataDir() repeats the word, so both
        // must change together. The description is returned unwritten, so a test can alter it
        // before WriteProject.
        description.texts["project"].push_back({5, "rundata"});
        return description;
    }

    // Void because ASSERT_TRUE needs that. A failure ends this method but not its caller.
    void WriteProject(const PrjTools::Description& description)
    {
        std::string error;
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
    }

    void DeliverUsers(const std::string& json = StandardUsers())
    {
        WriteFileBytes(DeliveredPath(), BuildUserFileOrFail(json));
    }

    // Reads the project into a fresh runtime; the result of the project read.
    bool Read()
    {
        // A second Read acts as a restart: the old runtime goes first, while the files on disk and
        // the records in m_UserServices stay.
        TearDownUsers();
        // m_Simulation is taken over here, so a test has to set it before Read or Load.
        m_Runtime = std::make_unique<RuntimeImpl>(false, m_Simulation, false, false);
        m_Services = std::make_unique<UserLoadServices>();
        // Comes after the teardown, which destroys the management, and before the project read,
        // which already works with users and needs its services.
        Users::UserManagement::Instance()->SetServices(m_UserServices);
        return Halyard::Test::ReadProject(ProjectDir(), *m_Runtime, *m_Services);
    }

    void Load(const std::string& project = StandardProject(),
              const std::string& users = StandardUsers())
    {
        WriteProject(Project(project));
        DeliverUsers(users);
        ASSERT_TRUE(Read());
        // A successful project read alone doesn't prove that there is a user list, and List() and
        // UserNamed() dereference it.
        ASSERT_NE(Management().GetUsers(), nullptr);
    }

    void TearDownUsers()
    {
        // User management goes first, then the services with the tags, then the runtime. Calling
        // this with nothing loaded is fine, as the first Read does.
        Users::DestroyUserManagement();
        m_Services.reset();
        m_Runtime.reset();
    }

    // These accessors dereference what a Load has set up. Take the references anew after another
    // Read, since the objects behind them are replaced.
    Users::UserManagement& Management() { return *Users::UserManagement::Instance(); }
    Users::UserList& List() { return *Management().GetUsers(); }
    Users::UserGroups& Groups() { return *Management().GetGroups(); }
    Users::User& UserNamed(const std::string& name)
    {
        Users::User* user = List().FindUser(name);
        // Turns a misspelt name into a test failure that states the name, where a null reference
        // would crash.
        if (user == nullptr) {
            throw std::runtime_error("no user " + name);
        }
        return *user;
    }
    Tag::Value* TagOf(std::uint32_t id) { return m_Services->values.Find(id); }
    std::string TextOf(std::uint32_t id)
    {
        // The cast is unchecked, so the id must belong to a string tag: 0 or 4 in the standard
        // project.
        return static_cast<Tag::StringValue*>(TagOf(id))->GetText();
    }

    // The users as a fresh user file reads them from disk.
    std::vector<Users::StoredUser> OnDisk() const
    {
        // A separate UserFile shares nothing with the running management, so the result shows what
        // really reached the disk.
        Users::UserFile fresh;
        std::vector<Users::StoredUser> users;
        EXPECT_TRUE(fresh.OpenPath(LivePath(), ""));
        EXPECT_TRUE(fresh.ReadUsers(users));
        return users;
    }

    // Every user in memory is on disk with the same fields, and no other.
    void ExpectDiskMatchesMemory()
    {
        const std::vector<Users::StoredUser> disk = OnDisk();
        // Equal counts come first: together with the lookup of every record below, they rule out a
        // user that exists on one side alone.
        ASSERT_EQ(disk.size(), List().Count());
        for (std::size_t i = 0; i < disk.size(); ++i) {
            const Users::User& stored = disk[i].user;
            EXPECT_EQ(stored.recordIndex, i);
            // The record index serves as the user id, so a user stored in the wrong record fails
            // here even if all the fields are right.
            const Users::User* user = List().FindUserById(static_cast<std::uint32_t>(i));
            ASSERT_NE(user, nullptr) << "record " << i;
            EXPECT_EQ(stored.name, user->name);
            EXPECT_EQ(stored.Flags(), user->Flags()) << user->name;
            EXPECT_EQ(stored.failedLogins, user->failedLogins) << user->name;
            EXPECT_EQ(stored.language, user->language) << user->name;
            EXPECT_EQ(stored.passwordDay, user->passwordDay) << user->name;
            EXPECT_EQ(stored.keyIndex, user->keyIndex) << user->name;
            EXPECT_EQ(stored.digest, user->digest) << user->name;
            // Disk holds a group index and memory a pointer. For a user without a group, such as
            // nogroup, the disk may hold a negative index or one that leads to no group.
            if (user->group != nullptr) {
                EXPECT_EQ(disk[i].groupIndex, user->group->index) << user->name;
            } else {
                EXPECT_TRUE(disk[i].groupIndex < 0 || Groups().GetAt(disk[i].groupIndex) == nullptr)
                    << user->name;
            }
            // Compares the entries that both histories have, from the first one on.
            for (std::size_t h = 0; h < stored.history.size() && h < user->history.size(); ++h) {
                EXPECT_EQ(stored.history[h].keyIndex, user->history[h].keyIndex) << user->name;
                EXPECT_EQ(stored.history[h].digest, user->history[h].digest) << user->name;
            }
        }
    }

    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const RaisedMessage& message : m_Messages.All()) {
            numbers.push_back(message.number);
        }
        return numbers;
    }
    std::vector<std::string> Texts() const { return m_Messages.Texts(); }
    std::size_t MessageCount() const { return m_Messages.All().size(); }
    std::vector<int> NumbersSince(std::size_t start) const
    {
        // Numbers() builds a new vector on each call, so both iterators must come from this one
        // copy. start is a MessageCount() taken earlier; with 2 then and 3 messages now, the
        // result is the third.
        const std::vector<int> all = Numbers();
        return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
    }

    // Declared first and so destroyed last: the directory remains until the runtime and everything
    // else that may use its files are gone.
    TempDir m_Dir;
    SystemMessageRecorder m_Messages;
    // Shared with user management, so the records can still be read after TearDownUsers.
    std::shared_ptr<RecordingUserServices> m_UserServices =
        std::make_shared<RecordingUserServices>();
    std::unique_ptr<RuntimeImpl> m_Runtime;
    std::unique_ptr<UserLoadServices> m_Services;
    bool m_Simulation = false;
};

} // namespace Halyard::Test
