/*
 * Turns an argument list into a set of run settings that the rest of the program reads through
 * plain getters. Process drives it in a fixed order: reset the fields, name the program, record
 * the command line, parse, derive the project directory and check the combination of options.
 * Parse and CheckCombination decide between the result codes, and ShowText, HelpText and ShowError
 * build and deliver the messages for the user. The module path is fixed at construction and
 * supplies both the program name and the default project directory.
 */
#include "app/ProgramArgumentsAbs.h"

#include <services/MessageBox.h>
#include <services/Paths.h>
#include <services/TextHelpers.h>

#include <platform/MessageBox.h>

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The part before the last separator, separators at the very end not counted.
std::string DropLastComponent(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    const std::size_t separator = path.find_last_of("/\\", end == 0 ? 0 : end - 1);
    return separator == std::string::npos || end == 0 ? std::string() : path.substr(0, separator);
}

std::string CommandLineTextOf(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) {
            text += ' ';
        }
        // An empty argument is quoted too, so it stays visible as "" in the joined text. The
        // arguments run, "my file" and an empty one give: run "my file" "".
        const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        text += quote ? "\"" + argument + "\"" : argument;
    }
    return text;
}

} // namespace

ProgramArgumentsAbs::ProgramArgumentsAbs(std::string modulePath)
    : m_ModulePath(std::move(modulePath))
{
    // An empty module path means the running executable, so a caller can pass another path to
    // control the derived names.
    if (m_ModulePath.empty()) {
        m_ModulePath = Tiller::Utility::FileSystem::GetExecutablePath();
    }
}

// Returns 0 on success, 2 when parsing fails and 3 when the options do not fit together.
// SetDefaults must stay first, since it clears what the later steps fill in, and the program name
// must be set before anything calls ShowError, which prints it. After a parse failure the project
// directory has not been derived.
int ProgramArgumentsAbs::Process(const ArgumentList& arguments)
{
    SetDefaults();
    SetProgramPath(arguments);
    m_CommandLineText = CommandLineTextOf(arguments);
    if (!Parse(arguments)) {
        return 2;
    }
    DeriveProjectDirectory(arguments);
    return CheckCombination() ? 0 : 3;
}

void ProgramArgumentsAbs::SetGui(bool gui)
{
    m_Gui = gui;
}

void ProgramArgumentsAbs::SetWebDaemon(bool webDaemon)
{
    m_WebDaemon = webDaemon;
}

const std::string& ProgramArgumentsAbs::GetCommandLineText() const
{
    return m_CommandLineText;
}

const std::string& ProgramArgumentsAbs::GetProgramText() const
{
    return m_ProgramText;
}

const std::string& ProgramArgumentsAbs::GetProjectDirectory() const
{
    return m_ProjectDirectory;
}

bool ProgramArgumentsAbs::IsSimulation() const
{
    return m_Simulation;
}

bool ProgramArgumentsAbs::IsCommOff() const
{
    return m_CommOff;
}

bool ProgramArgumentsAbs::IsDebug() const
{
    return m_Debug;
}

const std::string& ProgramArgumentsAbs::GetLogFile() const
{
    return m_LogFile;
}

const std::string& ProgramArgumentsAbs::GetLogLevel() const
{
    return m_LogLevel;
}

const std::string& ProgramArgumentsAbs::GetLogFilter() const
{
    return m_LogFilter;
}

bool ProgramArgumentsAbs::IsNoImagePrefetch() const
{
    return m_NoImagePrefetch;
}

bool ProgramArgumentsAbs::IsQuit() const
{
    return m_Quit;
}

bool ProgramArgumentsAbs::IsHelp() const
{
    return m_Help;
}

bool ProgramArgumentsAbs::IsHWS() const
{
    return m_Hws;
}

uint16_t ProgramArgumentsAbs::GetWebClientPort() const
{
    return m_WebClientPort;
}

bool ProgramArgumentsAbs::IsGui() const
{
    return m_Gui;
}

bool ProgramArgumentsAbs::IsWebDaemon() const
{
    return m_WebDaemon;
}

uint16_t ProgramArgumentsAbs::GetH2HPort() const
{
    return m_H2HPort;
}

const std::string& ProgramArgumentsAbs::GetVisualizationName() const
{
    return m_VisualizationName;
}

const std::string& ProgramArgumentsAbs::GetVisualizationGroup() const
{
    return m_VisualizationGroup;
}

bool ProgramArgumentsAbs::IsAtfTest() const
{
    return m_AtfTest;
}

// Makes a repeated Process start from the same state. It also sets m_Gui to true and m_WebDaemon
// to false, so values given through SetGui or SetWebDaemon before Process are lost.
void ProgramArgumentsAbs::SetDefaults()
{
    m_CommandLineText.clear();
    m_ProgramText.clear();
    m_ProjectDirectory.clear();
    m_LogFile = "HalyardDebug.log";
    m_LogLevel = "Info";
    m_LogFilter.clear();
    m_VisualizationName = "Local";
    m_VisualizationGroup = "Local";
    m_Simulation = false;
    m_CommOff = false;
    m_Debug = false;
    m_NoImagePrefetch = false;
    m_Quit = false;
    m_Help = false;
    m_Hws = false;
    m_WebClientPort = 0;
    m_Gui = true;
    m_WebDaemon = false;
    m_AtfTest = false;
    m_H2HPort = 0;
}

void ProgramArgumentsAbs::SetProgramPath(const ArgumentList&)
{
    const std::size_t separator = m_ModulePath.find_last_of("/\\");
    m_ProgramText =
        separator == std::string::npos ? m_ModulePath : m_ModulePath.substr(separator + 1);
}

void ProgramArgumentsAbs::DeriveProjectDirectory(const ArgumentList&)
{
    // A directory that is already set wins. Otherwise the default is two levels above the module:
    // /opt/app/bin/prog gives /opt/app/bin, then /opt/app, then /opt/app/.
    if (m_ProjectDirectory.empty()) {
        const std::string parent = DropLastComponent(DropLastComponent(m_ModulePath));
        // The parent can already end in a separator, as /a//b/c leads to /a/, so a slash is added
        // only where it is missing.
        m_ProjectDirectory = parent.empty() || !IsSeparator(parent.back()) ? parent + "/" : parent;
    }
    m_ProjectDirectory = Tiller::Utility::Text::ReplaceAll(m_ProjectDirectory, "\\", "/");
}

void ProgramArgumentsAbs::ShowText(const std::string& consoleText, const std::string& boxText)
{
    // One of these conditions is enough for plain output; the message box is left for a run with a
    // display whose stdout is not a terminal.
    if (SystemMessage::IsConsoleMode() || isatty(STDOUT_FILENO) != 0 || !Platform::HasDisplay()) {
        std::fwrite(consoleText.data(), 1, consoleText.size(), stdout);
        std::fflush(stdout);
        return;
    }
    SystemMessage::ShowMessageBox("Corvin runtime system parameter", boxText,
                                  SystemMessage::MessageBoxFlags::IconInformation);
}

std::string ProgramArgumentsAbs::HelpText()
{
    // The null entry marks the place of the syntax line, which the loop below builds from
    // UsageLine. Each entry must therefore be a text or that marker.
    static const char* const Lines[] = {
        "Corvin Runtime System",
        nullptr,
        "",
        "-project\t\tPath to Corvin project. If not declared, the parent",
        "\t\t\tdirectory will be used",
        "-commOff\t\tTurn off all communications",
        "-noimageprefetch\tDisable image prefetching at startup",
        "-quit\t\tTerminate other running Halyard instances",
        "\t\t\t(every one of this program file and user, of any project)",
        "-help\t\t\tThis help printout",
        "-debug\t\t\tActivates the logging output. If a log level is defined",
        "\t\t\tlogging up to this level will be used.",
        "-dbglogpath\t\tDefines the filename for the logging file",
    };
    std::string text;
    for (const char* line : Lines) {
        text += line != nullptr ? std::string(line) : std::string("Syntax: ") + UsageLine;
        text += "\n";
    }
    return text;
}

void ProgramArgumentsAbs::ShowError(const std::string& message)
{
    // The bare message is kept in m_Error, while the box shows it together with the syntax line
    // and the shutdown notice.
    m_Error = message;
    SystemMessage::ShowMessageBox("Invalid program argument",
                                  message + "\n\nSyntax: " + m_ProgramText + " " + UsageLine +
                                      "\n\nThe system will shutdown.",
                                  SystemMessage::MessageBoxFlags::IconHand);
}
