// Running project scripts by number, by external id and with parameters (181, 231).
#include "RuntimeFunctionsFixture.h"

#include <sf/ScriptFunctions.h>

#include <scripts/ScriptsAbs.h>

#include <services/LogSetup.h>
#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using SF::Caller;

namespace {

using Strings = std::vector<std::string>;

class RecordingScripts final : public Scripting::ScriptsAbs
{
public:
    bool Init(Tiller::Utility::TextFile&, const Project::ProjectHeader&) override { return true; }
    bool Execute(std::uint16_t number, bool, bool*) override
    {
        runs.push_back("run " + std::to_string(number));
        return result;
    }
    bool RunCyclicScripts() override { return true; }
    bool ExecuteWithParameters(std::uint16_t list, bool, bool*) override
    {
        runs.push_back("with parameters " + std::to_string(list));
        return result;
    }
    std::uint16_t MapScriptId(std::uint16_t externalId) const override
    {
        const auto found = externalIds.find(externalId);
        return found == externalIds.end() ? 0xFFFF : found->second;
    }
    bool HasScript(std::uint16_t) const override { return true; }

    std::map<std::uint16_t, std::uint16_t> externalIds{{12, 3}};
    bool result = true;
    Strings runs;
};

class ScriptFunctionsTest : public SFTest::RuntimeFunctionsFixture
{
protected:
    ScriptFunctionsTest()
    {
        auto scripts = std::make_shared<RecordingScripts>();
        m_Scripts = scripts.get();
        m_Runtime.SetScripts(scripts);
    }

    bool Call(std::uint16_t number, std::uint16_t value)
    {
        SF::SpecialFunctions::Completion none;
        return SF::CallScript{&m_Runtime}(181, SF::Param::FromValue(9, number), {}, value,
                                          value == 0xFFFF ? Caller::Screen : Caller::Script, none);
    }

    RecordingScripts* m_Scripts = nullptr;
};

TEST_F(ScriptFunctionsTest, AButtonNamesTheScriptOthersItsExternalId)
{
    EXPECT_TRUE(Call(12, 0xFFFF));
    EXPECT_TRUE(Call(12, 0));
    m_Scripts->result = false;
    EXPECT_FALSE(Call(12, 1)) << "the script's result";
    EXPECT_EQ((Strings{"run 12", "run 3", "run 3"}), m_Scripts->runs);
    EXPECT_EQ(Strings{}, m_Messages.Texts());
}

TEST_F(ScriptFunctionsTest, AnUnknownExternalIdRunsNothing)
{
    EXPECT_TRUE(Call(77, 0));
    EXPECT_EQ(Strings{}, m_Scripts->runs);
    const std::vector<Halyard::Test::RaisedMessage> messages = m_Messages.All();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(1, messages[0].number);
    EXPECT_EQ("Extern Script Id < 77 > not found !", messages[0].text);
}

TEST_F(ScriptFunctionsTest, TheParameterListRunGivesItsResult)
{
    SF::SpecialFunctions::Completion none;
    EXPECT_TRUE(SF::CallScriptParam{&m_Runtime}(231, SF::Param::FromValue(9, 0x10005), {}, 0,
                                                Caller::Script, none));
    EXPECT_EQ(Strings{"with parameters 5"}, m_Scripts->runs);
    EXPECT_FALSE(SF::CallScriptParam{nullptr}(231, {}, {}, 0, Caller::Script, none));
}

// The debug line of each call is a record of its own: the next line does not run on after it.
TEST_F(ScriptFunctionsTest, TheCallsDebugLineEndsItsRecord)
{
    Halyard::Test::LogCapture capture;
    OpenLogOutput(capture.FileName());
    SetLogLevel(kc::Logger::Log::Debug);
    EXPECT_TRUE(Call(12, 0xFFFF));
    HALYARD_LOG(kc::Logger::Log::Info, "Setup") << "next record" << std::endl;
    CloseLogOutput();
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_GE(lines.size(), 3u) << capture.Text();
    const auto call = Halyard::Test::AfterTimePrefix(lines[lines.size() - 2]);
    ASSERT_TRUE(call.has_value()) << capture.Text();
    EXPECT_EQ(call->rfind("Debug[SF]: Call script (id=12): ", 0), 0u) << *call;
    EXPECT_EQ(call->substr(call->size() - 2), "ms") << *call;
    EXPECT_EQ(Halyard::Test::AfterTimePrefix(lines.back()), "Info[Setup]: next record");
}

} // namespace
