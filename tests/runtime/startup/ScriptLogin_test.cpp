// A script's log-in in the running program: a user who must set a new password gets the
// password-change dialog queued with his name preset, as after the log-in dialog; the real user
// file of the users suite.
#include "UsersFixture.h"

#include <startup/RuntimeScriptHost.h>

#include <kit/GUICommand.h>
#include <tags/ValueFormatter.h>

#include <gtest/gtest.h>

namespace {

class ScriptLoginTest : public Halyard::Test::UsersFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Load());
        CGUICommandHandler::Instance().Open();
        RunCommands();
    }
    static std::size_t RunCommands()
    {
        std::size_t run = 0;
        while (const std::size_t now = CGUICommandHandler::Instance().Execute()) {
            run += now;
        }
        return run;
    }
};

TEST_F(ScriptLoginTest, AForcedPasswordChangeQueuesTheDialogWithTheName)
{
    Startup::RuntimeScriptHost scripts(*m_Runtime);
    scripts.UserLogin("anna", "annapw");
    EXPECT_EQ("anna", scripts.GetCurrentUser());
    EXPECT_EQ(0u, RunCommands()) << "no change due";

    // Guests must change the password they were given.
    scripts.UserLogin("bob", "bobpw");
    EXPECT_EQ("bob", scripts.GetCurrentUser());
    EXPECT_EQ("bob", Management().GetUserNameText().GetTextCopy());
    EXPECT_EQ(1u, RunCommands());

    // A refused log-in asks for nothing.
    scripts.UserLogin("bob", "wrong");
    EXPECT_EQ(0u, RunCommands());
}

} // namespace
