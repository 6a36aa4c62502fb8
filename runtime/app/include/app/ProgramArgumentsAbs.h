// The runtime's command line as read by start-up: all settings with their defaults and getters;
// the derived class parses and checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ProgramArgumentsAbs
{
public:
    using ArgumentList = std::vector<std::string>;

    static constexpr const char* UsageLine =
        "[-project <dir>] [-simulation] [-quit] [-commOff] [-noimageprefetch] [-debug [logLevel]] "
        "[-dbglogpath <filename>] [-logfilter <filterlist>] [-web <ClientPort>] [-webdaemon "
        "[-nogui]] "
        "[-h2hport <port>] [-help]";

    // 0 accepted, 2 a bad option or value, 3 a bad combination; each rejection has shown its box.
    virtual int Process(const ArgumentList& arguments);
    virtual void SetGui(bool gui);
    virtual void SetWebDaemon(bool webDaemon);
    virtual const std::string& GetCommandLineText() const;
    virtual const std::string& GetProgramText() const;
    virtual const std::string& GetProjectDirectory() const;
    virtual bool IsSimulation() const;
    virtual bool IsCommOff() const;
    virtual bool IsDebug() const;
    virtual const std::string& GetLogFile() const;
    virtual const std::string& GetLogLevel() const;
    virtual const std::string& GetLogFilter() const;
    virtual bool IsNoImagePrefetch() const;
    virtual bool IsQuit() const;
    virtual bool IsHelp() const;
    // A web-server process, serving one web client.
    virtual bool IsHWS() const;
    virtual uint16_t GetWebClientPort() const;
    virtual bool IsGui() const;
    virtual bool IsWebDaemon() const;
    virtual uint16_t GetH2HPort() const;
    virtual const std::string& GetVisualizationName() const;
    virtual const std::string& GetVisualizationGroup() const;
    virtual bool IsAtfTest() const;
    virtual bool Parse(const ArgumentList& arguments) = 0;
    virtual bool CheckCombination() = 0;
    virtual void SetDefaults();
    virtual void SetProgramPath(const ArgumentList& arguments);
    virtual void DeriveProjectDirectory(const ArgumentList& arguments);
    // The console text goes to the standard output when the runtime has one to show it on (it
    // runs in console mode, from a terminal, or without a display); otherwise the box text is
    // shown in an information box.
    virtual void ShowText(const std::string& consoleText, const std::string& boxText);

    // The help text, each line ended by "\n".
    static std::string HelpText();
    // The message of the last rejected argument; empty when none was rejected.
    const std::string& GetError() const { return m_Error; }

protected:
    // The module path is the running program's path unless a test gives another.
    explicit ProgramArgumentsAbs(std::string modulePath);
    // The application owns exactly one object and destroys it as the derived class.
    ~ProgramArgumentsAbs() = default;

    // The error box: the message, the syntax line and the notice that the runtime ends.
    void ShowError(const std::string& message);

    std::string m_ModulePath;
    std::string m_Error;

    std::string m_CommandLineText;
    std::string m_ProgramText;
    std::string m_ProjectDirectory;
    std::string m_LogFile;
    std::string m_LogLevel;
    std::string m_LogFilter;
    std::string m_VisualizationName;
    std::string m_VisualizationGroup;
    bool m_Simulation = false;
    bool m_CommOff = false;
    bool m_Debug = false;
    bool m_NoImagePrefetch = false;
    bool m_Quit = false;
    bool m_Help = false;
    bool m_Hws = false;
    uint16_t m_WebClientPort = 0;
    bool m_Gui = false;
    bool m_WebDaemon = false;
    bool m_AtfTest = false;
    uint16_t m_H2HPort = 0;
};
