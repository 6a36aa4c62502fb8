// The normal runtime's start-up run whole inside the test on a prjgen project, headless, with a
// journalling run-mode factory and splash: the order of its steps and of the application's
// release.
#include "ProjectFixture.h"

#include <startup/Application.h>

#include <eventlog/HalyardLogServer.h>

#include <services/SystemMessages.h>
#include <support/ProgramEnvironment.h>
#include <support/RecordingRunModeFactory.h>
#include <support/TempDir.h>

#include <ProjectWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::Journal;

// Where the start-up ends, instead of the main loop.
constexpr int Started = 99;
constexpr int StartScript = 7;

class RecordingApplication final : public Startup::Application
{
public:
    RecordingApplication(ArgumentList arguments, std::shared_ptr<Journal> journal,
                         int screenChangingScript)
        : Application(std::move(arguments)), m_Journal(std::move(journal)),
          m_ScreenChangingScript(screenChangingScript)
    {}

private:
    std::shared_ptr<Factory::Base> CreateFactory() override
    {
        m_Journal->push_back("CreateFactory");
        return std::make_shared<Halyard::Test::RecordingRunModeFactory>(m_Journal,
                                                                        m_ScreenChangingScript);
    }
    int StartUp() override
    {
        const int result = Application::StartUp();
        m_Journal->push_back("StartUp returned " + std::to_string(result));
        return result == 0 ? Started : result;
    }
    void PerformPendingScreenChange() override
    {
        m_Journal->push_back("PerformPendingScreenChange");
        Application::PerformPendingScreenChange();
    }

    std::shared_ptr<Journal> m_Journal;
    int m_ScreenChangingScript;
};

class StartUpOrderTest : public ::testing::Test
{
protected:
    StartUpOrderTest()
    {
        // The program's environment as the launcher tests give it: a private registry, data and
        // lock folder, no display.
        Halyard::Test::WriteProgramEnvironment(m_Dir);
        ::setenv("HALYARD_REGISTRY", m_Dir.File("registry.ini").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_Dir.File("run").c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);

        PrjTools::Description description = Halyard::Test::ParseOrFail(R"({
          "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
          "projectName": "Plant.prj",
          "tags": [{"type": "uint16"}]
        })");
        description.texts["project"] = {{5, "C:\\data"}};
        description.header["StartScriptId"] = StartScript;
        description.screenFiles = {{3, "start.mgf", 0, 0}};
        std::string error;
        EXPECT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
        std::ofstream(ProjectDir() + "appl/Comm.ini");
        std::filesystem::create_directories(ProjectDir() + "appl/lang");
        // A complete set of system texts: a start-up message would close the splash early.
        std::ofstream language(ProjectDir() + "appl/lang/texts_00.xml");
        language << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
                    "<fileversion major=\"2\" minor=\"0\"/>\n<systemkeyboard path=\"en_US\"/>\n"
                    "<standard>\n<s id=\"1\"><![CDATA[text]]></s>\n</standard>\n<system>\n";
        for (int number = 0; number < SystemMessage::BuiltInTextCount; ++number) {
            language << "<sys id=\"" << number << "\"><![CDATA[%1]]></sys>\n";
        }
        language << "</system>\n</language>\n";
    }

    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }
    std::string LogFile() const { return m_Dir.File("log"); }

    // The whole start-up and the release; the journal of both, the exit code in `code`.
    void StartAndRelease(int screenChangingScript, int& code)
    {
        // The first look set stays: the start-up's own is ignored.
        Splash::Set(std::make_shared<Halyard::Test::RecordingSplash>(m_Journal));
        auto application = std::make_unique<RecordingApplication>(
            Startup::Application::ArgumentList{"halyard", "-project", ProjectDir(), "-debug",
                                               "Info", "-dbglogpath", LogFile(), "-h2hport",
                                               "4711"},
            m_Journal, screenChangingScript);
        code = application->Run();
        ASSERT_NE(HalyardLogServer::Instance(), nullptr);
        m_Journal->push_back("release");
        application.reset();
        // The log server refers to the runtime: it goes with it.
        EXPECT_EQ(HalyardLogServer::Instance(), nullptr);
    }

    // The entries of the journal that are among `wanted`, in the journal's order.
    std::vector<std::string> Only(const std::vector<std::string>& wanted) const
    {
        std::vector<std::string> seen;
        std::copy_if(m_Journal->begin(), m_Journal->end(), std::back_inserter(seen),
                     [&wanted](const std::string& entry) {
                         return std::find(wanted.begin(), wanted.end(), entry) != wanted.end();
                     });
        return seen;
    }
    std::string Log() const
    {
        std::ifstream in(LogFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string JournalText() const
    {
        std::string text;
        for (const std::string& entry : *m_Journal) {
            text += entry + "\n";
        }
        return text;
    }

    Halyard::Test::TempDir m_Dir;
    std::shared_ptr<Journal> m_Journal = std::make_shared<Journal>();
};

TEST_F(StartUpOrderTest, TheStepsOfTheNormalRuntimeRunInTheirOrder)
{
    int code = 0;
    StartAndRelease(-1, code);
    EXPECT_EQ(code, Started) << JournalText();
    const std::vector<std::string> steps{
        "CreateFactory",
        "splash Booting runtime...",
        "GetH2HModule 4711",
        "GetTagModule",
        "GetCommEmulModule",
        "splash Reading project file...",
        "CreateTagFactory",
        "CreateDeserializationFactory",
        "CreateConfiguration",
        "CreateLogServer",
        "CreateScripts",
        "CreateAlarmFactory",
        "splash Create runtime window...",
        "CreateSFFactory",
        "ConnectSystemMessages (no input media)",
        "Scripts::HasScript 7 (input media held)",
        "PerformPendingScreenChange",
        "splash closed",
        "StartUp returned 0",
    };
    EXPECT_EQ(Only(steps), steps) << JournalText();
    // No start script of the project ran; the start screen was asked for (its file is missing).
    EXPECT_EQ(Only({"Scripts::Execute 7"}), std::vector<std::string>{}) << JournalText();
    const std::string log = Log();
    EXPECT_NE(log.find("The start screen could not be shown"), std::string::npos) << log;
}

// A start script that changes the screen itself leaves the start-up no screen change to do.
TEST_F(StartUpOrderTest, AStartScriptsScreenChangeReplacesTheStartScreen)
{
    int code = 0;
    StartAndRelease(StartScript, code);
    EXPECT_EQ(code, Started) << JournalText();
    const std::vector<std::string> steps{
        "ConnectSystemMessages (no input media)", "Scripts::HasScript 7 (input media held)",
        "Scripts::Execute 7", "PerformPendingScreenChange", "splash closed"};
    EXPECT_EQ(Only(steps), steps) << JournalText();
    const std::string log = Log();
    EXPECT_NE(log.find("No start screen"), std::string::npos) << log;
    EXPECT_EQ(log.find("The start screen could not be shown"), std::string::npos) << log;
}

// The runtime (its configuration) goes before the run-mode factory, the factory before the log
// closes, and the modules with the factory's last reference, the tag module before the H2H one.
TEST_F(StartUpOrderTest, TheApplicationReleasesTheRuntimeThenTheFactoryThenTheModules)
{
    int code = 0;
    StartAndRelease(-1, code);
    const std::vector<std::string> releases{
        "release",
        "configuration released",
        "factory released, log open",
        "comm-emul module released",
        "tag module released",
        "H2H module released",
    };
    EXPECT_EQ(Only(releases), releases) << JournalText();
    EXPECT_EQ(m_Journal->back(), "H2H module released") << JournalText();
}

} // namespace
