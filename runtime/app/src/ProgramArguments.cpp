#include "app/ProgramArguments.h"

#include <services/TextHelpers.h>

#include <cstdint>
#include <utility>

namespace {

// The number the C runtime's atoi reads: blanks, a sign, the leading digits. Saturated instead
// of undefined for numbers beyond the int range.
int LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) {
            value = INT32_MAX;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

ProgramArguments::ProgramArguments(std::string modulePath)
    : ProgramArgumentsAbs(std::move(modulePath))
{}

bool ProgramArguments::Parse(const ArgumentList& arguments)
{
    if (arguments.empty()) {
        return true;
    }
    m_ProgramText = Tiller::Utility::Text::ToLower(arguments[0]);

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string option = Tiller::Utility::Text::ToLower(arguments[i]);
        // Consumes the next entry as the option's value; without one shows the missing text.
        auto takeValue = [&](const std::string& missingText, std::string& value) {
            if (i + 1 >= arguments.size()) {
                ShowError(missingText);
                return false;
            }
            value = arguments[++i];
            return true;
        };
        std::string value;

        if (option == "-project") {
            // An empty directory is no directory: it would make the file system root the project.
            if (!takeValue("No directory given for parameter '-project'", value)) {
                return false;
            }
            if (value.empty()) {
                ShowError("No directory given for parameter '-project'");
                return false;
            }
            m_ProjectDirectory = Tiller::Utility::Text::WithTrailingSlash(value);
        } else if (option == "-simulation") {
            m_Simulation = true;
        } else if (option == "-readonly") {
        } else if (option == "-commoff") {
            m_CommOff = true;
        } else if (option == "-atftest") {
            m_AtfTest = true;
        } else if (option == "-debug") {
            m_Debug = true;
            if (i + 1 < arguments.size() && arguments[i + 1].rfind('-', 0) != 0) {
                m_LogLevel = arguments[++i];
            }
        } else if (option == "-noimageprefetch") {
            m_NoImagePrefetch = true;
        } else if (option == "-quit") {
            m_Quit = true;
        } else if (option == "-web") {
            m_Hws = true;
            m_Gui = false;
            m_WebDaemon = false;
            if (!takeValue("No port specified for '-web' parameter", value)) {
                return false;
            }
            const int port = LeadingNumber(value);
            if (port < 1 || port > 65535) {
                ShowError("Invalid argument " + option + " " + value);
                return false;
            }
            m_WebClientPort = static_cast<uint16_t>(port);
        } else if (option == "-nogui") {
            m_Gui = false;
        } else if (option == "-webdaemon") {
            m_WebDaemon = true;
        } else if (option == "-help") {
            m_Help = true;
            ShowText(HelpText(), std::string("Syntax: ") + UsageLine);
        } else if (option == "-dbglogpath") {
            if (!takeValue("No path given for parameter '-dbgLogPath'", m_LogFile)) {
                return false;
            }
        } else if (option == "-logfilter") {
            if (!takeValue("No filter specified for parameter '-logfilter'", m_LogFilter)) {
                return false;
            }
        } else if (option == "-h2hport") {
            if (!takeValue("No port given for parameter '-h2hport'", value)) {
                return false;
            }
            m_H2HPort = static_cast<uint16_t>(static_cast<uint32_t>(LeadingNumber(value)));
        } else if (option == "-visu") {
            if (!takeValue("No value given for parameter '-visu'. Value format GROUP@VISU",
                           value)) {
                return false;
            }
            const std::size_t at = value.find('@');
            if (at == std::string::npos) {
                ShowError("Invalid argument '" + option + "' wrong format.");
                return false;
            }
            m_VisualizationGroup = value.substr(0, at);
            m_VisualizationName = value.substr(at + 1);
        } else {
            ShowError("Invalid argument: " + option);
            return false;
        }
    }
    return true;
}

bool ProgramArguments::CheckCombination()
{
    if (m_Hws && (m_Gui || m_WebDaemon)) {
        ShowError(
            "Invalid parameter combination: '-isHWS' used together with '-noGui' or '-webdaemon'.");
        return false;
    }
    if (!m_Hws && !m_Gui && !m_WebDaemon) {
        ShowError("Cannot use parameter '-nogui' without '-webdaemon'.");
        return false;
    }
    return true;
}
