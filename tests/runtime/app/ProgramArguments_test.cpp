/*
 * Checks how a command line becomes settings, results and operator messages, and how a log level
 * name becomes a number. The fixture's Run parses an entry list with a new ProgramArguments object
 * and captures what is printed; the object stays in m_Arguments, so a test can query it after
 * looking at the outcome. Result 0 means accepted, 2 a bad entry and 3 a combination that is not
 * allowed. Most option tests are tables whose rows give the options and what must follow from
 * them.
 */
#include <app/LogLevelFromName.h>
#include <app/ProgramArguments.h>

#include <services/MessageBox.h>
#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The default project directory is the parent of the program's folder, here /opt/halyard/.
const std::string ModulePath = "/opt/halyard/bin/halyard";

struct Outcome
{
    // Differs from the results 0, 2 and 3 that the tests expect, so an unset result cannot pass
    // for a real one.
    int result = -1;
    std::string output;
};

// Boxes take their console form, so the tests read what the operator would see.
class ProgramArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override { SystemMessage::SetConsoleMode(true); }
    // The console mode is set through a static call and outlives the fixture object, so it is
    // switched back for tests that run later in the same process.
    void TearDown() override { SystemMessage::SetConsoleMode(false); }

    // Replaces m_Arguments on each call, so nothing carries over from an earlier Run. Entry 0 of
    // the list is the program as started, not an option; a list may also be empty.
    Outcome Run(std::vector<std::string> arguments, const std::string& modulePath = ModulePath)
    {
        m_Arguments = ProgramArguments(modulePath);
        ::testing::internal::CaptureStdout();
        Outcome outcome;
        // Only this call runs under the capture, so the output holds just what parsing printed.
        outcome.result = m_Arguments.Process(arguments);
        outcome.output = ::testing::internal::GetCapturedStdout();
        return outcome;
    }

    // Builds the whole expected text of an error box, from the heading to the shutdown line.
    // Comparing for equality with it also proves that nothing else was printed, such as a second
    // box.
    static std::string ErrorBox(const std::string& message, const std::string& program = "halyard")
    {
        return "Invalid program argument: " + message + "\n\nSyntax: " + program + " " +
               ProgramArgumentsAbs::UsageLine + "\n\nThe system will shutdown.\n";
    }

    ProgramArguments m_Arguments;
};

TEST_F(ProgramArgumentsTest, DefaultsWithoutOptions)
{
    for (const auto& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"/usr/bin/RunTime"}}) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.output, "");
        const ProgramArguments& a = m_Arguments;
        // With no entry 0, the program text is the file name of the module path; otherwise it is
        // entry 0 in lower case with its folders kept.
        EXPECT_EQ(a.GetProgramText(), arguments.empty() ? "halyard" : "/usr/bin/runtime");
        EXPECT_EQ(a.GetProjectDirectory(), "/opt/halyard/");
        EXPECT_EQ(a.GetLogFile(), "HalyardDebug.log");
        EXPECT_EQ(a.GetLogLevel(), "Info");
        EXPECT_EQ(a.GetLogFilter(), "");
        EXPECT_EQ(a.GetVisualizationName(), "Local");
        EXPECT_EQ(a.GetVisualizationGroup(), "Local");
        EXPECT_TRUE(a.IsGui());
        EXPECT_FALSE(a.IsSimulation() || a.IsCommOff() || a.IsDebug() || a.IsNoImagePrefetch() ||
                     a.IsQuit() || a.IsHelp() || a.IsHWS() || a.IsWebDaemon() || a.IsAtfTest());
        EXPECT_EQ(a.GetWebClientPort(), 0);
        EXPECT_EQ(a.GetH2HPort(), 0);
    }
}

struct AcceptedCase
{
    const char* name;
    std::vector<std::string> options;
    // Runs against the parsed object after the result and the empty output have been checked.
    std::function<void(const ProgramArguments&)> check;
};

TEST_F(ProgramArgumentsTest, AcceptedOptions)
{
    using A = const ProgramArguments&;
    // Option names match in any case, while their values keep theirs. Directories come out with
    // forward slashes and one closing slash, so D:\Proj becomes D:/Proj/. The two ports differ:
    // -web reads leading digits, so " 8080x" is 8080, and refuses values out of range, whereas
    // -h2hport keeps the low 16 bits, so 70000 becomes 4464, and turns a word into 0. A level
    // after -debug is stored unchecked: "debug" parses here although LogLevelFromName refuses it.
    const std::vector<AcceptedCase> cases = {
        {"project upper case",
         {"-PROJECT", "D:\\Proj"},
         [](A a) { EXPECT_EQ(a.GetProjectDirectory(), "D:/Proj/"); }},
        {"project with slash",
         {"-project", "/srv/p/"},
         [](A a) { EXPECT_EQ(a.GetProjectDirectory(), "/srv/p/"); }},
        {"project with backslash",
         {"-project", "C:\\p\\"},
         [](A a) { EXPECT_EQ(a.GetProjectDirectory(), "C:/p/"); }},
        {"simulation", {"-simulation"}, [](A a) { EXPECT_TRUE(a.IsSimulation()); }},
        {"readonly", {"-readOnly"}, [](A a) { EXPECT_FALSE(a.IsSimulation() || a.IsCommOff()); }},
        {"commoff", {"-commOff"}, [](A a) { EXPECT_TRUE(a.IsCommOff()); }},
        {"atftest", {"-ATFTEST"}, [](A a) { EXPECT_TRUE(a.IsAtfTest()); }},
        {"debug alone",
         {"-debug"},
         [](A a) {
             EXPECT_TRUE(a.IsDebug());
             // The level after -debug is optional; without one it stays at the default.
             EXPECT_EQ(a.GetLogLevel(), "Info");
         }},
        {"debug then option",
         {"-debug", "-simulation"},
         [](A a) {
             EXPECT_TRUE(a.IsDebug());
             EXPECT_TRUE(a.IsSimulation());
             // The entry after -debug was read as an option of its own and not as a level.
             EXPECT_EQ(a.GetLogLevel(), "Info");
         }},
        {"debug with level",
         {"-Debug", "Debug2"},
         [](A a) { EXPECT_EQ(a.GetLogLevel(), "Debug2"); }},
        {"debug with bad level parses",
         {"-debug", "debug"},
         [](A a) { EXPECT_EQ(a.GetLogLevel(), "debug"); }},
        {"noimageprefetch", {"-noImagePrefetch"}, [](A a) { EXPECT_TRUE(a.IsNoImagePrefetch()); }},
        {"quit", {"-quit"}, [](A a) { EXPECT_TRUE(a.IsQuit()); }},
        {"web lowest port",
         {"-web", "1"},
         [](A a) {
             EXPECT_TRUE(a.IsHWS());
             // The option -web switches the GUI off by itself, without -nogui.
             EXPECT_FALSE(a.IsGui());
             EXPECT_FALSE(a.IsWebDaemon());
             EXPECT_EQ(a.GetWebClientPort(), 1);
         }},
        {"web highest port",
         {"-WEB", "65535"},
         [](A a) { EXPECT_EQ(a.GetWebClientPort(), 65535); }},
        {"web leading digits",
         {"-web", " 8080x"},
         [](A a) { EXPECT_EQ(a.GetWebClientPort(), 8080); }},
        {"webdaemon then web",
         {"-webdaemon", "-web", "4000"},
         [](A a) {
             EXPECT_TRUE(a.IsHWS());
             // A later -web clears the daemon flag set before it. The opposite order, -web and
             // then -webdaemon, is refused with result 3.
             EXPECT_FALSE(a.IsWebDaemon());
             EXPECT_EQ(a.GetWebClientPort(), 4000);
         }},
        {"webdaemon",
         {"-webDaemon"},
         [](A a) {
             EXPECT_TRUE(a.IsWebDaemon());
             // The daemon keeps the GUI unless -nogui is given too.
             EXPECT_TRUE(a.IsGui());
         }},
        {"webdaemon without gui",
         {"-webdaemon", "-noGui"},
         [](A a) {
             EXPECT_TRUE(a.IsWebDaemon());
             EXPECT_FALSE(a.IsGui());
         }},
        {"dbglogpath as written",
         {"-dbgLogPath", "Logs/My Run.LOG"},
         [](A a) { EXPECT_EQ(a.GetLogFile(), "Logs/My Run.LOG"); }},
        {"logfilter",
         {"-logfilter", "Setup, SysMsg"},
         [](A a) { EXPECT_EQ(a.GetLogFilter(), "Setup, SysMsg"); }},
        {"h2hport", {"-h2hport", "5000"}, [](A a) { EXPECT_EQ(a.GetH2HPort(), 5000); }},
        {"h2hport kept in 16 bits",
         {"-h2hport", "70000"},
         [](A a) { EXPECT_EQ(a.GetH2HPort(), 70000 - 65536); }},
        {"h2hport not a number", {"-h2hport", "abc"}, [](A a) { EXPECT_EQ(a.GetH2HPort(), 0); }},
        {"visu",
         {"-visu", "Line1@Main"},
         [](A a) {
             EXPECT_EQ(a.GetVisualizationGroup(), "Line1");
             EXPECT_EQ(a.GetVisualizationName(), "Main");
         }},
        {"visu splits at the first at sign",
         {"-VISU", "A@b@C"},
         [](A a) {
             EXPECT_EQ(a.GetVisualizationGroup(), "A");
             // Only the first at sign separates group and name, so the second stays part of the
             // name.
             EXPECT_EQ(a.GetVisualizationName(), "b@C");
         }},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of entry 0; without it the first option would be read as the program
        // text.
        std::vector<std::string> arguments{"halyard"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.output, "");
        c.check(m_Arguments);
    }
}

struct RejectedCase
{
    std::vector<std::string> options;
    // 2 if a single entry is wrong, 3 if the entries are valid one by one but not together.
    int result;
    // Just the part that varies; ErrorBox adds the heading and the syntax line.
    std::string message;
};

TEST_F(ProgramArgumentsTest, RejectedCommandLinesShowOneErrorBox)
{
    // For -web the accepted range is 1 to 65535, so 0 and 65536 are the nearest refused values,
    // and the 20-digit number is too large even for 64 bits. Messages quote an unknown option in
    // lower case, so -Bogus is shown as -bogus. An entry without a dash and an empty entry are
    // refused as well, not skipped.
    const std::vector<RejectedCase> cases = {
        {{"-project"}, 2, "No directory given for parameter '-project'"},
        {{"-project", ""}, 2, "No directory given for parameter '-project'"},
        {{"-web"}, 2, "No port specified for '-web' parameter"},
        {{"-web", "0"}, 2, "Invalid argument -web 0"},
        {{"-web", "65536"}, 2, "Invalid argument -web 65536"},
        {{"-Web", "-1"}, 2, "Invalid argument -web -1"},
        {{"-web", "port"}, 2, "Invalid argument -web port"},
        {{"-web", "99999999999999999999"}, 2, "Invalid argument -web 99999999999999999999"},
        {{"-simulation", "-dbglogpath"}, 2, "No path given for parameter '-dbgLogPath'"},
        {{"-logfilter"}, 2, "No filter specified for parameter '-logfilter'"},
        {{"-h2hport"}, 2, "No port given for parameter '-h2hport'"},
        {{"-visu"}, 2, "No value given for parameter '-visu'. Value format GROUP@VISU"},
        {{"-Visu", "Main"}, 2, "Invalid argument '-visu' wrong format."},
        {{"-Bogus"}, 2, "Invalid argument: -bogus"},
        {{"project"}, 2, "Invalid argument: project"},
        {{""}, 2, "Invalid argument: "},
        {{"-web", "8080", "-webdaemon"},
         3,
         "Invalid parameter combination: '-isHWS' used together with '-noGui' or '-webdaemon'."},
        {{"-nogui"}, 3, "Cannot use parameter '-nogui' without '-webdaemon'."},
    };
    for (const RejectedCase& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments{"halyard"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.result, c.result);
        // Valid options before the bad one, as in the -simulation row, add nothing to the output.
        EXPECT_EQ(outcome.output, ErrorBox(c.message));
    }
}

TEST_F(ProgramArgumentsTest, ParsingStopsAtTheFirstBadEntry)
{
    // The entry before the bad one has taken effect, those after it are never read: -quit is set,
    // -help neither sets its flag nor prints, and -also-bad gets no box.
    const Outcome outcome = Run({"halyard", "-quit", "-bogus", "-help", "-also-bad"});
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.output, ErrorBox("Invalid argument: -bogus"));
    EXPECT_TRUE(m_Arguments.IsQuit());
    EXPECT_FALSE(m_Arguments.IsHelp());
}

TEST_F(ProgramArgumentsTest, SyntaxLineNamesTheProgramAsStartedInLowerCase)
{
    const Outcome outcome = Run({"/Opt/Bin/HALYARD", "-x"});
    EXPECT_EQ(m_Arguments.GetProgramText(), "/opt/bin/halyard");
    // The syntax line repeats entry 0 with its folders, in lower case, and not the module path,
    // which is still the default one here.
    EXPECT_EQ(outcome.output, ErrorBox("Invalid argument: -x", "/opt/bin/halyard"));
}

TEST_F(ProgramArgumentsTest, HelpIsShownAtOnceAndParsingGoesOn)
{
    // Spelled out in full, tabs included, so any change to the help text has to be made here too.
    // Only the usage line is taken from the constant, and a separate test fixes its wording.
    const std::string help = "Corvin Runtime System\n"
                             "Syntax: " +
                             std::string(ProgramArgumentsAbs::UsageLine) +
                             "\n"
                             "\n"
                             "-project\t\tPath to Corvin project. If not declared, the parent\n"
                             "\t\t\tdirectory will be used\n"
                             "-commOff\t\tTurn off all communications\n"
                             "-noimageprefetch\tDisable image prefetching at startup\n"
                             "-quit\t\tTerminate other running Halyard instances\n"
                             "\t\t\t(every one of this program file and user, of any project)\n"
                             "-help\t\t\tThis help printout\n"
                             "-debug\t\t\tActivates the logging output. If a log level is defined\n"
                             "\t\t\tlogging up to this level will be used.\n"
                             "-dbglogpath\t\tDefines the filename for the logging file\n";
    EXPECT_EQ(ProgramArgumentsAbs::HelpText(), help);

    Outcome outcome = Run({"halyard", "-HELP", "-simulation"});
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(m_Arguments.IsHelp());
    EXPECT_TRUE(m_Arguments.IsSimulation());
    EXPECT_EQ(outcome.output, help);

    // The help is printed as soon as its option is read, so it comes before the box for the later
    // bad value, and the result is still that of the error.
    outcome = Run({"halyard", "-help", "-visu", "Main"});
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.output, help + ErrorBox("Invalid argument '-visu' wrong format."));
}

TEST_F(ProgramArgumentsTest, UsageLine)
{
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(
        ProgramArgumentsAbs::UsageLine,
        "[-project <dir>] [-simulation] [-quit] [-commOff] [-noimageprefetch] [-debug [logLevel]] "
        "[-dbglogpath <filename>] [-logfilter <filterlist>] [-web <ClientPort>] [-webdaemon "
        "[-nogui]] "
        "[-h2hport <port>] [-help]");
}

TEST_F(ProgramArgumentsTest, ProjectDirectoryIsDerivedFromTheProgramsFolder)
{
    // The file name is dropped first, then the folder that holds it: C:\A\B\x.exe gives C:/A/B and
    // then C:/A/. A doubled slash counts as one separator. A program directly in the root has no
    // parent folder to go up to, so the result stays at the root.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\A\\B\\x.exe", "C:/A/"},
        {"/opt/halyard/bin/halyard", "/opt/halyard/"},
        {"/opt/halyard/bin//halyard", "/opt/halyard/"},
        {"/halyard", "/"},
    };
    for (const auto& [module, directory] : cases) {
        SCOPED_TRACE(module);
        EXPECT_EQ(Run({"x"}, module).result, 0);
        EXPECT_EQ(m_Arguments.GetProjectDirectory(), directory);
    }
    Run({}, "C:\\A\\B\\x.exe");
    // The backslash also separates folders when the program text is taken from the module path.
    EXPECT_EQ(m_Arguments.GetProgramText(), "x.exe");
}

TEST_F(ProgramArgumentsTest, EveryProcessStartsFromTheDefaults)
{
    ASSERT_EQ(Run({"halyard", "-debug", "Debug", "-visu", "G@V", "-h2hport", "9"}).result, 0);
    ProgramArguments& a = m_Arguments;
    // Calls Process on the same object instead of using Run, which would create a new one and so
    // hide values left over from the first parse.
    ASSERT_EQ(a.Process({"halyard"}), 0);
    EXPECT_FALSE(a.IsDebug());
    EXPECT_EQ(a.GetLogLevel(), "Info");
    EXPECT_EQ(a.GetVisualizationGroup(), "Local");
    EXPECT_EQ(a.GetH2HPort(), 0);
}

TEST_F(ProgramArgumentsTest, CommandLineTextKeepsEntriesApart)
{
    Run({"halyard", "-project", "/srv/my project", "-simulation"});
    // An entry with a space is put in quotes, so the project path still reads as one entry; the
    // others are joined as they are.
    EXPECT_EQ(m_Arguments.GetCommandLineText(), "halyard -project \"/srv/my project\" -simulation");
}

TEST(LogLevelFromName, NamesAreComparedExactly)
{
    // The numbers rise with the amount of detail, and Test lies between Warning and Info. The
    // error text below lists Info before Test, so its order must not be taken for the numeric one.
    const std::vector<std::pair<std::string, int>> levels = {
        {"Error", 0},  {"Warning", 1}, {"Test", 2},   {"Info", 3},   {"Debug", 4},
        {"Debug1", 5}, {"Debug2", 6},  {"Debug3", 7}, {"Debug4", 8},
    };
    for (const auto& [name, level] : levels) {
        EXPECT_EQ(LogLevelFromName(name), level) << name;
    }
    // Each name just misses a valid one: wrong case, one past Debug4, empty, or with a leading
    // space that is not trimmed.
    for (const std::string name : {"debug", "INFO", "Debug5", "", " Info"}) {
        try {
            LogLevelFromName(name);
            // Reached only if the name was accepted, as the call must leave by the exception.
            ADD_FAILURE() << "accepted '" << name << "'";
        } catch (const ShutDownError& error) {
            // The error must ask to be shown, and its text quotes the refused name unchanged, so
            // an empty name appears as ''.
            EXPECT_TRUE(error.ShowMessage());
            EXPECT_EQ(
                std::string(error.what()),
                "Log level '" + name +
                    "' is invalid. Available levels are Error, Warning, Info, Test, Debug, Debug1, "
                    "Debug2, Debug3, Debug4");
        }
    }
}

} // namespace
