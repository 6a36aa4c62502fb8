/*
 * Loads a small test library from a temporary project and calls its functions through UserDll. An
 * argument text is parsed into tag ids with write-back flags, the tag values are copied into
 * buffers, the function is called, and the buffers may go back into the tags. The library reports
 * through an environment variable whether it was called, which lets a test tell a refused call
 * from one without arguments. Other tests fix which library names may be loaded and the message a
 * refusal gives.
 */
#include <sf/UserDll.h>

#include <app/RuntimeImpl.h>
#include <tags/DurationValue.h>
#include <tags/StringValue.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using SF::Param;
using SF::UserDll;

namespace {

constexpr std::uint32_t Int16Tag = 5;
constexpr std::uint32_t TextTag = 6;
constexpr std::uint32_t DurationTag = 7;

// A project below drive C: with the test library in its "custom/" folder, and a few tags.
class UserDllTest : public ::testing::Test
{
protected:
    UserDllTest() : m_Runtime(false, false, false, false)
    {
        // The folder and the library have to exist before the runtime is pointed at the project.
        std::filesystem::create_directories(Custom());
        std::filesystem::copy_file(USERDLL_FIXTURE, Custom() + "UserFunctions.so");
        m_Runtime.SetProjectDirectory(Project());
        Tag::ValueManager& pool = *Tag::ValueManager::Instance();
        // The bucket starts at tag 5 and has three places, so it covers the tags 5, 6 and 7 filled
        // below.
        pool.AddBucket(Int16Tag, 3);
        pool.SetValue(Int16Tag, Tag::Value::Create<std::int16_t>(300));
        pool.SetValue(TextTag, Tag::Value::OwnedPtr(new Tag::StringValue("abc", 20)));
        pool.SetValue(DurationTag, Tag::Value::OwnedPtr(new Tag::DurationValue(0, 0)));
        // The environment belongs to the whole process, so a mark left by an earlier test has to
        // be removed.
        unsetenv("USERDLL_CALLED_WITH");
    }
    // The pool is shared by the process; releasing it keeps these tags out of the next test.
    ~UserDllTest() override { Tag::ValueManager::Release(); }

    std::string Project() const { return m_Drives.DriveC() + "project/"; }
    std::string Custom() const { return Project() + "custom/"; }
    static Tag::Value& TagValue(std::uint32_t id)
    {
        return *Tag::ValueManager::Instance()->Find(id);
    }
    // Tells three outcomes apart: "arguments", "null" for a call without any, and "not called"
    // when the variable is unset.
    static std::string CalledWith()
    {
        const char* value = std::getenv("USERDLL_CALLED_WITH");
        return value != nullptr ? value : "not called";
    }
    bool Call(const std::string& library, const std::string& function, const std::string& arguments)
    {
        return UserDll(m_Runtime, library, function, arguments).Call();
    }

    // Declared before the runtime, so the mapped drives exist first and go last; the constructor
    // already needs them for the project's path.
    Halyard::Test::ScopedPathMapper m_Drives;
    RuntimeImpl m_Runtime;
    Halyard::Test::SystemMessageRecorder m_Messages;
};

// Shows how the text is read in pairs of flag and tag id. A number left over at the end is a tag
// without write-back, so "1,100,7" gives 100 with it and 7 without. The flag must be exactly "1":
// "01" and " 1" both count as no. Ids are read leniently: " 12x" gives 12, "abc" gives 0 and "-1"
// wraps to 0xFFFFFFFF.
TEST_F(UserDllTest, TheArgumentTextGivesFlagAndTagPairs)
{
    struct Case
    {
        std::string text;
        std::vector<std::pair<std::uint32_t, bool>> arguments;
    };
    const std::vector<Case> cases{
        {"1,100,0,101", {{100, true}, {101, false}}},
        {"100", {{100, false}}},
        {"100,101", {{101, false}}},
        {"1,100,7", {{100, true}, {7, false}}},
        {"01,5, 1,6", {{5, false}, {6, false}}},
        {"1,abc", {{0, true}}},
        {"1, 12x", {{12, true}}},
        {"1,-1", {{0xFFFFFFFFu, true}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::uint32_t, bool>> parsed;
        // Parsing happens in the constructor, so neither a library nor a call is needed here.
        const UserDll call(m_Runtime, "", "", c.text);
        for (const SF::UserDllArgument& argument : call.GetArguments()) {
            parsed.emplace_back(argument.tagId, argument.writeBack);
        }
        EXPECT_EQ(parsed, c.arguments) << c.text;
    }
}

TEST_F(UserDllTest, NumbersAreHandedOverAndTakenBackOnlyWhenAsked)
{
    UserDll seen(m_Runtime, "UserFunctions.so", "RecordCall", "1,5");
    ASSERT_TRUE(seen.Call());
    // 300 is 0x012C, and the low byte comes first: 0x2C, 0x01. RecordCall leaves the buffer alone,
    // so it still holds what was handed over.
    EXPECT_EQ(seen.GetArguments().at(0).buffer, (std::vector<std::uint8_t>{0x2C, 0x01}));
    EXPECT_EQ(CalledWith(), "arguments");

    struct Case
    {
        std::string arguments;
        std::string function;
        std::int16_t expected;
    };
    // A value comes back only if the flag is 1 and the function returns nonzero. 0xFFFF read as a
    // signed 16-bit number is -1; in the other two cases the tag keeps its 300.
    for (const Case& c : std::vector<Case>{{"1,5", "SetAllBits", -1},
                                           {"1,5", "SetAllBitsKeep", 300},
                                           {"0,5", "SetAllBits", 300}}) {
        // Put back each time, as the first case leaves -1 behind.
        TagValue(Int16Tag).Set(std::int16_t{300});
        EXPECT_TRUE(Call("UserFunctions.so", c.function, c.arguments)) << c.function;
        EXPECT_EQ(TagValue(Int16Tag).AsInt16(), c.expected) << c.function << " " << c.arguments;
    }
    EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());
}

TEST_F(UserDllTest, TextsGoWithAClosingZeroAndComeBackUpToIt)
{
    UserDll seen(m_Runtime, "UserFunctions.so", "RecordCall", "1,6");
    ASSERT_TRUE(seen.Call());
    // The buffer holds the three letters and a closing zero, so the function can treat it as a C
    // string.
    EXPECT_EQ(seen.GetArguments().at(0).buffer, (std::vector<std::uint8_t>{0x61, 0x62, 0x63, 0}));
    // The function writes 'x' and a zero over the first two bytes. The old 'c' is still behind
    // them, and the text must end before it.
    ASSERT_TRUE(Call("UserFunctions.so", "ReplaceText", "1,6"));
    EXPECT_EQ(TagValue(TextTag).ToText(), "x");
}

TEST_F(UserDllTest, WithoutArgumentsTheFunctionGetsNull)
{
    EXPECT_TRUE(Call("UserFunctions.so", "RecordCall", ""));
    // The function must get a null pointer and not an empty array.
    EXPECT_EQ(CalledWith(), "null");
}

// Arguments are checked before the call: tag 5 is fine in the first case, but the missing tag 77
// stops the whole call.
TEST_F(UserDllTest, AMissingTagOrFunctionCallsNothing)
{
    EXPECT_FALSE(Call("UserFunctions.so", "RecordCall", "1,5,0,77"));
    EXPECT_EQ(CalledWith(), "not called");
    EXPECT_FALSE(Call("UserFunctions.so", "Missing", ""));
    // A duration cannot be handed over.
    EXPECT_FALSE(Call("UserFunctions.so", "RecordCall", "0,7"));
    EXPECT_EQ(CalledWith(), "not called");
    EXPECT_EQ(m_Messages.Texts(),
              (std::vector<std::string>{"No instance of tag 77 found! Execution Aborted!",
                                        "Invalid syntax for function call (Missing)! ",
                                        "Tag 7: not supported function"}));
}

// The project's libraries come from its "custom/" folder and nowhere else.
TEST_F(UserDllTest, OnlyRegularFilesInTheCustomFolderAreLoaded)
{
    // A second copy one level down shows that subfolders are allowed as well.
    std::filesystem::create_directories(Custom() + "sub");
    std::filesystem::copy_file(USERDLL_FIXTURE, Custom() + "sub/UserFunctions.so");
    // All five names lead to a library in the folder: a plain name, one with the <CUSTOM> prefix,
    // two with a Windows suffix in either case, and a full path on drive C:. Backslashes count as
    // separators.
    for (const std::string& name :
         {std::string("UserFunctions.so"), std::string("<CUSTOM>UserFunctions.so"),
          std::string("UserFunctions.DLL"), std::string("sub\\UserFunctions.dll"),
          std::string("C:\\project\\custom\\UserFunctions.dll")}) {
        unsetenv("USERDLL_CALLED_WITH");
        EXPECT_TRUE(Call(name, "RecordCall", "")) << name;
        EXPECT_EQ(CalledWith(), "null") << name;
    }
    EXPECT_TRUE(m_Messages.Texts().empty()) << ::testing::PrintToString(m_Messages.Texts());

    // A copy outside the folder, a link to it, a directory, a library found only on the
    // loader's search path.
    const std::string outside = m_Drives.DriveD() + "UserFunctions.so";
    std::filesystem::copy_file(USERDLL_FIXTURE, outside);
    std::filesystem::create_symlink(outside, Custom() + "link.so");
    std::filesystem::create_directory_symlink(m_Drives.DriveD(), Custom() + "linkdir");
    std::filesystem::create_directories(Custom() + "folder.so");
    const std::string onSearchPath = std::filesystem::path(USERDLL_FIXTURE).filename().string();
    // Takes the plain name out of the folder. Names such as "\UserFunctions.so" then have no file
    // directly in it that they could end up at.
    std::filesystem::rename(Custom() + "UserFunctions.so", Custom() + "moved.so");
    for (const std::string& name :
         {outside, std::string("../../d/UserFunctions.so"), std::string("link.so"),
          std::string("linkdir/UserFunctions.so"), std::string("folder.so"),
          std::string("D:\\UserFunctions.dll"), std::string("\\UserFunctions.so"), onSearchPath,
          std::string(""), std::string("missing.so")}) {
        unsetenv("USERDLL_CALLED_WITH");
        // The messages add up over the loop, so the count taken here shows that a refusal adds
        // exactly one.
        const std::size_t before = m_Messages.Texts().size();
        EXPECT_FALSE(Call(name, "RecordCall", "")) << name;
        EXPECT_EQ(CalledWith(), "not called") << name;
        ASSERT_EQ(m_Messages.Texts().size(), before + 1) << name;
        // The message repeats the name as it was given, before any change to its separators or
        // suffix.
        EXPECT_EQ(m_Messages.Texts().back(), "Could not load library (" + name + ")! ");
    }
}

TEST_F(UserDllTest, TheSpecialFunctionSplitsLibraryAndFunction)
{
    SF::SpecialFunctions::Completion completion;
    const SF::CallDll call{&m_Runtime};
    // The first parameter's text is split at the comma into library and function; the second one's
    // text is the argument list, here tag 5 with write-back.
    EXPECT_TRUE(call(213, Param::FromNumberAndText(0, "UserFunctions.so,SetAllBits"),
                     Param::FromNumberAndText(0, "1,5"), 0, SF::Caller::Plc, completion));
    EXPECT_EQ(TagValue(Int16Tag).AsInt16(), -1);
    // Without a comma both parts are empty.
    EXPECT_FALSE(call(213, Param::FromNumberAndText(0, "UserFunctions.so"),
                      Param::FromNumberAndText(0, ""), 0, SF::Caller::Plc, completion));
    EXPECT_EQ(m_Messages.Texts(), (std::vector<std::string>{"Could not load library ()! "}));
}

} // namespace
