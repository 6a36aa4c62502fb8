// Starting programs (197, 209, 4101): the argument vector that reaches the started program, and
// the event logged whatever the start gave.
#include "RuntimeFunctionsFixture.h"

#include <sf/ProgramFunctions.h>

#include <tags/StringValue.h>

#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

constexpr std::uint32_t ProgramTag = 40;
constexpr std::uint32_t ArgumentTag = 41;

class ProgramFunctionsTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    ProgramFunctionsTest() : m_Record(m_Dir.File("argv"))
    {
        ::setenv("ARGV_RECORD_FILE", m_Record.c_str(), 1);
        Tag::ValueManager& pool = *Tag::ValueManager::Instance();
        pool.AddBucket(ProgramTag, 2);
        pool.SetValue(ProgramTag, Tag::Value::OwnedPtr(new Tag::StringValue(ARGV_RECORDER, 200)));
        pool.SetValue(ArgumentTag, Tag::Value::OwnedPtr(new Tag::StringValue("", 200)));
    }
    ~ProgramFunctionsTest() override { ::unsetenv("ARGV_RECORD_FILE"); }

    // The arguments the recorder was started with (argv[0] left out).
    Strings RecordedArguments() const
    {
        if (!Halyard::Test::WaitFor([&] { return std::filesystem::exists(m_Record); })) {
            return {"<not started>"};
        }
        std::ifstream in(m_Record);
        Strings lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    bool Run(SF::SpecialFunctions::Function function, std::uint16_t id, const SF::Param& first,
             const SF::Param& second)
    {
        SF::SpecialFunctions::Completion none;
        return function(id, first, second, 0xFFFF, Caller::Screen, none);
    }

    std::string m_Record;
};

TEST_F(ProgramFunctionsTest, ShellSyntaxReachesTheProgramAsLiteralArguments)
{
    const std::string arguments = "a; rm -rf x \"two words\" $HOME `id` | cat";
    EXPECT_TRUE(Run(SF::ExternalExecute{}, 197, SF::Param::FromNumberAndText(0, ARGV_RECORDER),
                    SF::Param::FromNumberAndText(0, arguments)));
    EXPECT_EQ((Strings{"a;", "rm", "-rf", "x", "two words", "$HOME", "`id`", "|", "cat"}),
              RecordedArguments());
    EXPECT_EQ(Strings{"<Execute external>\t\t" + std::string(ARGV_RECORDER) + " " + arguments},
              TakeEvents());
}

TEST_F(ProgramFunctionsTest, TheProgramTagRunsAsGivenAndAMissingArgumentTagGivesNone)
{
    Tag::ValueManager::Instance()->Find(ArgumentTag)->Set(std::string("x; y"));
    EXPECT_TRUE(Run(SF::ExternalExecute{}, 209, SF::Param::FromValue(9, ProgramTag),
                    SF::Param::FromValue(9, ArgumentTag)));
    EXPECT_EQ((Strings{"x;", "y"}), RecordedArguments());
    std::filesystem::remove(m_Record);

    EXPECT_TRUE(Run(SF::ExternalExecute{}, 209, SF::Param::FromValue(9, ProgramTag),
                    SF::Param::FromValue(9, 999)));
    EXPECT_EQ(Strings{}, RecordedArguments());
    TakeEvents();

    // Without the program's tag nothing starts and nothing is logged.
    EXPECT_FALSE(Run(SF::ExternalExecute{}, 209, SF::Param::FromValue(9, 998),
                     SF::Param::FromValue(9, ArgumentTag)));
    EXPECT_EQ(Strings{}, TakeEvents());
}

TEST_F(ProgramFunctionsTest, AProgramThatDoesNotStartIsStillLogged)
{
    const std::string missing = m_Dir.File("no-such-program");
    EXPECT_FALSE(Run(SF::ExternalExecute{}, 197, SF::Param::FromNumberAndText(0, missing),
                     SF::Param::FromNumberAndText(0, "-v")));
    EXPECT_EQ(Strings{"<Execute external>\t\t" + missing + " -v"}, TakeEvents());
}

TEST_F(ProgramFunctionsTest, TheLogViewerGetsTheLogFileNameAsOneArgument)
{
    // The log folder's name holds a blank; the file exists once the first entries are written.
    HalyardLogServer& log = *HalyardLogServer::Instance();
    log.Flush(true);
    log.WaitForWriter();
    log.GetUserLogger()->WaitForWriter(100000);
    const std::string file = HalyardLogServer::Instance()->GetCurrentLogFileName();
    ASSERT_NE(std::string::npos, file.find("event logs/"));
    EXPECT_TRUE(
        Run(SF::ShowCurrentLog{}, 4101, SF::Param::FromNumberAndText(0, ARGV_RECORDER), {}));
    EXPECT_EQ(Strings{file}, RecordedArguments());
}

} // namespace
