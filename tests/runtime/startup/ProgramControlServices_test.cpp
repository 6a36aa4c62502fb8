// What the controls and the user dialogs reach in the runtime program, on the real user
// management of a project written by the tools: the right-protected user commands, the log-in
// from the dialog tags, the scripts, the language of a user and the message view.
#include "UsersFixture.h"

#include <startup/ProgramControlServices.h>
#include <startup/ProgramRunnerServices.h>
#include <startup/ScreenOverlays.h>

#include <app/Splash.h>
#include <app/TouchManagerImpl.h>
#include <controls/Button.h>
#include <controls/ControlServices.h>
#include <controls/Dialogs.h>
#include <controls/GuiCommands.h>
#include <controls/ItemActions.h>
#include <controls/KitCommands.h>
#include <controls/SystemMessageDisplay.h>
#include <runner/RootVisualizationAbs.h>
#include <scripts/ScriptsAbs.h>
#include <services/LogSetup.h>
#include <sf/Factory.h>
#include <tags/ValueFormatter.h>

#include <support/FakeControlServices.h>
#include <support/FakeKeyboardHost.h>
#include <support/FakeRunnerGUI.h>
#include <support/LogCapture.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {
namespace {

// The runtime's script service: every run recorded, scripts 0 to 9 exist.
class RecordingScriptService final : public Scripting::ScriptsAbs
{
public:
    bool Init(Tiller::Utility::TextFile&, const Project::ProjectHeader&) override { return true; }
    bool Execute(std::uint16_t number, bool alternate, bool*) override
    {
        runs.emplace_back(number, alternate);
        return true;
    }
    bool RunCyclicScripts() override { return true; }
    bool ExecuteWithParameters(std::uint16_t, bool, bool*) override { return false; }
    std::uint16_t MapScriptId(std::uint16_t) const override { return 0xFFFF; }
    bool HasScript(std::uint16_t number) const override { return number < 10; }

    std::vector<std::pair<std::uint16_t, bool>> runs;
};

class ProgramControlServicesTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        Load();
        CGUICommandHandler::Instance().Open();
        RunCommands();
    }
    void TearDown() override
    {
        m_Root.RemoveAllObjects();
        RunCommands();
    }

    static void RunCommands()
    {
        while (CGUICommandHandler::Instance().Execute() != 0) {
        }
    }

    // The keyboards that the commands open land in the log of a recording root.
    void RecordKeyboards()
    {
        Controls::Services services = Controls::GetServices();
        services.visualization = &m_Keyboards;
        Controls::SetServices(services);
    }
    void LogIn(const std::string& name, const std::string& password)
    {
        ASSERT_TRUE(Management().Login(name, password));
        m_Since = MessageCount();
    }
    std::vector<int> Posted() const { return NumbersSince(m_Since); }

    CGUI m_Root{0, 0, 800, 480};
    FakeControlServices::Log m_Log;
    FakeControlServices::Visualization m_Keyboards{m_Log};
    std::size_t m_Since = 0;
};

TEST_F(ProgramControlServicesTest, TheControlsReachTheProgramsServicesWhileTheyLive)
{
    {
        ProgramRunnerServices services(*m_Runtime);
        const Controls::Services& installed = Controls::GetServices();
        EXPECT_NE(nullptr, installed.users);
        EXPECT_NE(nullptr, installed.scripts);
        EXPECT_NE(nullptr, installed.shutdown);
        EXPECT_EQ(nullptr, installed.messageView) << "nothing shows messages before the root";

        std::unique_ptr<RootVisualizationAbs> root = services.CreateRootVisualization(m_Root);
        services.InitSystemMessageView(root.get());
        ASSERT_NE(nullptr, services.GetScreenOverlays());
        EXPECT_EQ(static_cast<Controls::MessageViewAbs*>(
                      &services.GetScreenOverlays()->GetMessageDisplay()),
                  Controls::GetServices().messageView);
        services.DestroySystemMessageView();
        EXPECT_EQ(nullptr, Controls::GetServices().messageView) << "the display is gone";
        root.reset();
    }
    const Controls::Services& left = Controls::GetServices();
    EXPECT_EQ(nullptr, left.users);
    EXPECT_EQ(nullptr, left.scripts);
    EXPECT_EQ(nullptr, left.shutdown);
}

// The state buttons skip the frame-rate value's own redraw: the project load's system value 137.
TEST_F(ProgramControlServicesTest, TheFrameRateValueIsTheRuntimesSystemValue137)
{
    const Tag::Value* frameRate = m_Runtime->GetSystemValue(137);
    ASSERT_NE(nullptr, frameRate);
    {
        ProgramRunnerServices services(*m_Runtime);
        EXPECT_EQ(frameRate, Controls::GetServices().frameRateValue);
    }
    EXPECT_EQ(nullptr, Controls::GetServices().frameRateValue);
}

// The system images of the project's header reach the controls while the program's services
// live: the graph menu's start/stop button draws the project's images 14 and 15, not the default
// pack's, and after the services only the pack is left.
TEST_F(ProgramControlServicesTest, TheProjectsSystemImagesReachTheControlsWhileTheServicesLive)
{
    PrjTools::Description description = Project();
    description.header["SystemImageId14"] = 3;
    description.header["SystemImageId15"] = 4;
    WriteProject(description);
    ASSERT_TRUE(Read());
    FakeRunnerGUI runner;
    Controls::ImageButtonSpec spec;
    spec.firstImage = 14;
    spec.secondImage = 15;
    const auto head = Controls::ItemHead::FromRect(0, 0, 28, 28, 5, 0);
    {
        ProgramRunnerServices services(*m_Runtime);
        EXPECT_EQ(3u, Controls::GetSystemImage(14));
        EXPECT_EQ(0u, Controls::GetSystemImage(16)) << "the project leaves image 16 out";
        auto button = Controls::CreateImageButton(&m_Root, nullptr, head, nullptr, spec);
        EXPECT_EQ((std::vector<std::uint32_t>{3, 4}), runner.images);
    }
    runner.images.clear();
    EXPECT_EQ(0u, Controls::GetSystemImage(14));
    auto button = Controls::CreateImageButton(&m_Root, nullptr, head, nullptr, spec);
    EXPECT_TRUE(runner.images.empty()) << "the default pack's pictures need no project image";
}

// The user commands of buttons and scripts, on the project's users: Operators have no rights,
// Admins all of them.
TEST_F(ProgramControlServicesTest, RightProtectedUserCommandsAreRefusedThenAllowed)
{
    ProgramRunnerServices services(*m_Runtime);
    RecordKeyboards();
    struct Case
    {
        const char* user; // null: nobody logged in
        const char* password;
        std::uint16_t code;
        std::vector<int> messages;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1280, {}, {"keyboard 65104"}},
        {nullptr, nullptr, 1282, {43}, {}},
        {"anna", "annapw", 1283, {57}, {}},
        {"anna", "annapw", 1285, {55}, {}},
        {"anna", "annapw", 1282, {}, {"keyboard 65107"}},
        {"admin", "adminpw", 1283, {}, {"keyboard 65108"}},
        {"admin", "adminpw", 1286, {}, {"keyboard 65111"}},
        {"bob", "bobpw", 1288, {}, {"keyboard 65113"}},
    };
    for (const Case& c : cases) {
        Management().Logout(true, false);
        if (c.user != nullptr)
            LogIn(c.user, c.password);
        else
            m_Since = MessageCount();
        m_Log.clear();
        Controls::CommandAction(c.code).Execute();
        RunCommands();
        EXPECT_EQ(c.messages, Posted()) << c.code << " " << (c.user ? c.user : "nobody");
        EXPECT_EQ(c.opened, m_Log) << c.code << " " << (c.user ? c.user : "nobody");
    }
    // The other user's password dialog edits the user list's title for another user.
    Management().Logout(true, false);
    LogIn("admin", "adminpw");
    Controls::CommandAction(1283).Execute();
    ASSERT_NE(nullptr, m_Keyboards.keyboardBinding);
    EXPECT_EQ("Change PW (Other user)", m_Keyboards.keyboardBinding->GetText(true));
}

// A second log-in command while the first one's keyboard is still open must not free the text
// that keyboard edits.
TEST_F(ProgramControlServicesTest, ANewLoginNameIsEmptiedInPlace)
{
    ProgramRunnerServices services(*m_Runtime);
    Controls::UsersAbs& users = *Controls::GetServices().users;
    Tag::ValueFormatter* first = users.GetField(Controls::UsersAbs::Field::NewLoginName);
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(first->SetFromText("anna"));
    Tag::ValueFormatter* again = users.GetField(Controls::UsersAbs::Field::NewLoginName);
    EXPECT_EQ(first, again);
    EXPECT_EQ("", again->GetTextCopy());
}

TEST_F(ProgramControlServicesTest, TheDialogLogsInFromItsTagsAndNoLogLineHoldsThePassword)
{
    LogCapture capture;
    OpenLogOutput(capture.FileName());
    ProgramRunnerServices services(*m_Runtime);
    SF::UserDialogsAbs& dialogs = services.GetControlServices().GetUserDialogs();
    Management().SetUserNameText("anna");
    Management().GetPasswordText().SetFromText("Xq7zzP");
    EXPECT_FALSE(dialogs.LoginFromDialogTags());
    EXPECT_FALSE(Controls::GetServices().users->IsLoggedIn());
    Management().GetPasswordText().SetFromText("annapw");
    EXPECT_TRUE(dialogs.LoginFromDialogTags());
    EXPECT_TRUE(Controls::GetServices().users->IsLoggedIn());
    EXPECT_EQ("anna", TextOf(UserTags::CurrentUser));
    dialogs.ResetDialogTags(false);
    EXPECT_EQ("", Management().GetPasswordText().GetTextCopy());
    EXPECT_TRUE(dialogs.Logout(1, 0));
    EXPECT_FALSE(Controls::GetServices().users->IsLoggedIn());
    CloseLogOutput();
    std::string seen = capture.Text();
    for (const std::string& text : Texts())
        seen += text + "\n";
    EXPECT_EQ(std::string::npos, seen.find("annapw"));
    EXPECT_EQ(std::string::npos, seen.find("Xq7zzP"));
    EXPECT_FALSE(Texts().empty()) << "the failed log-in is reported";
}

TEST_F(ProgramControlServicesTest, AUsersLanguageChangesInTheKitsCommandPass)
{
    ProgramRunnerServices services(*m_Runtime);
    LogIn("anna", "annapw");
    // After the log-in: the fake runner has no clock for its day number.
    FakeRunnerGUI runner;
    Users::UserLanguageCommand::Post(Management(), 3, false);
    EXPECT_TRUE(runner.languages.empty()) << "queued for the GUI thread";
    RunCommands();
    EXPECT_EQ(std::vector<std::uint8_t>{3}, runner.languages);
    // The controls' language command stores it in the logged-in user.
    EXPECT_TRUE(Controls::GetServices().users->SetCurrentUserLanguage(2));
    EXPECT_EQ(2, UserNamed("anna").language);
}

TEST_F(ProgramControlServicesTest, ScriptsRunThroughTheRuntimesScriptService)
{
    auto scripts = std::make_shared<RecordingScriptService>();
    m_Runtime->SetScripts(scripts);
    ProgramRunnerServices services(*m_Runtime);
    Controls::ScriptsAbs* installed = Controls::GetServices().scripts;
    ASSERT_NE(nullptr, installed);
    EXPECT_TRUE(installed->HasScript(4));
    EXPECT_FALSE(installed->HasScript(10));
    Controls::RunScriptAction(4, 1, nullptr).Execute();
    EXPECT_TRUE(scripts->runs.empty()) << "after the commands the screen change queued";
    RunCommands();
    const std::vector<std::pair<std::uint16_t, bool>> alternate{{4, true}};
    EXPECT_EQ(alternate, scripts->runs);
}

// A button's log-in: the special function opens the login dialog, the operator types name and
// password into its fields, and the dialog's OK key logs in through the user dialogs' actions;
// a protected command is refused before and allowed after an administrator logged in.
TEST_F(ProgramControlServicesTest, AButtonLogsInThroughTheRegistryAndTheLoginDialog)
{
    ProgramRunnerServices services(*m_Runtime);
    RecordKeyboards();
    FakeKeyboardHost host;
    SF::FactoryHalyard factory(std::make_shared<SF::ModuleHalyard>());
    factory.SetUserDialogs(&services.GetControlServices().GetUserDialogs());
    factory.SetScripts(&services.GetControlServices().GetScripts());
    const std::shared_ptr<SF::SpecialFunctions> registry =
        factory.Create(nullptr, m_Runtime.get(), nullptr, &host);
    const auto run = [&registry](std::uint16_t id, SF::Param first = {}) {
        const bool result = registry->Execute(id, first, {}, SF::Caller::Screen, 0);
        RunCommands();
        return result;
    };
    RecordingKeyboard login;
    login.dialogKind = -432;
    login.userDialog = true;
    const auto typeAndConfirm = [&](const std::string& name, const std::string& password) {
        Management().SetUserNameText(name);
        Management().GetPasswordText().SetFromText(password);
        host.open = &login;
        EXPECT_TRUE(run(1155)) << "the dialog's OK key";
    };

    m_Since = MessageCount();
    EXPECT_TRUE(run(1283));
    EXPECT_EQ(std::vector<int>{43}, Posted()) << "nobody logged in";
    EXPECT_TRUE(run(1280));
    EXPECT_EQ(std::vector<std::string>{"keyboard 65104"}, m_Log);

    typeAndConfirm("admin", "nope");
    EXPECT_FALSE(Controls::GetServices().users->IsLoggedIn()) << "a wrong password";
    typeAndConfirm("anna", "annapw");
    EXPECT_TRUE(Controls::GetServices().users->IsLoggedIn());
    EXPECT_EQ("anna", TextOf(UserTags::CurrentUser));

    m_Log.clear();
    m_Since = MessageCount();
    EXPECT_TRUE(run(1283));
    EXPECT_EQ(std::vector<int>{57}, Posted()) << "Operators may not change passwords";
    EXPECT_TRUE(m_Log.empty());

    EXPECT_TRUE(run(1281)) << "log out";
    typeAndConfirm("admin", "adminpw");
    EXPECT_EQ("admin", TextOf(UserTags::CurrentUser));
    EXPECT_EQ("", Management().GetPasswordText().GetTextCopy()) << "the dialog's tags are reset";
    m_Log.clear();
    // A script's variant opens the keyboard that parameter 1 names.
    EXPECT_TRUE(run(1315, SF::Param::FromNumberAndText(120, "")));
    EXPECT_EQ(std::vector<std::string>{"keyboard 120"}, m_Log);
}

// The GUI shutdown on the runtime's own services: its touch manager's counted locks go, and the
// current screen's script runs from the main table.
TEST_F(ProgramControlServicesTest, TheGuiShutdownReleasesTheTouchLocksAndRunsTheScreensScript)
{
    Splash::Destroy();
    Splash::Set(std::make_shared<SplashScreenModelNull>());
    auto touch = std::make_shared<Tiller::Touch::Manager>(
        [](uint32_t) { return nullptr; }, std::make_shared<Tiller::Touch::detail::BacklightHWS>());
    m_Runtime->SetTouchManager(touch);
    auto scripts = std::make_shared<RecordingScriptService>();
    m_Runtime->SetScripts(scripts);
    touch->LockCounted();
    touch->LockCounted();
    {
        ProgramRunnerServices services(*m_Runtime);
        RecordKeyboards();
        m_Keyboards.currentScript = 3;
        Controls::ShutDownGui();
        EXPECT_FALSE(touch->IsLocked());
        EXPECT_EQ(0u, touch->GetLockCount());
        const std::vector<std::pair<std::uint16_t, bool>> screenScript{{3, false}};
        EXPECT_EQ(screenScript, scripts->runs);
        RunCommands();
    }
    m_Runtime->SetTouchManager(nullptr);
    Splash::Destroy();
}

} // namespace
} // namespace Halyard::Test
