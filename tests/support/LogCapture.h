// Points the process's log output at a fresh file for one test and reads back what arrived.
#pragma once

#include <support/TempDir.h>

#include <logger/Filter.h>
#include <logger/Logger.h>
#include <logger/OutputPolicy.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

// Starts from the logger's load state (no output, empty white list, level Info) and returns to
// it at the end, so that tests sharing a process do not see each other's settings.
// The text after a line's time prefix "[digits.dddddd] ", or nothing when the line has none.
inline std::optional<std::string> AfterTimePrefix(const std::string& line)
{
    std::size_t i = 0;
    if (line.size() < 2 || line[i++] != '[') {
        return std::nullopt;
    }
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
        ++i;
    }
    if (i == digits || i >= line.size() || line[i++] != '.') {
        return std::nullopt;
    }
    for (int n = 0; n < 6; ++n, ++i) {
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) {
            return std::nullopt;
        }
    }
    if (line.compare(i, 2, "] ") != 0) {
        return std::nullopt;
    }
    return line.substr(i + 2);
}

class LogCapture
{
public:
    LogCapture() : m_FileName(m_Dir.File("capture.log")) { Reset(); }
    ~LogCapture() { Reset(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Opens the capture file as the output (flushed after every line).
    bool Open() { return kc::Logger::OutputPolicy::Dynamic::Set(m_FileName); }
    const std::string& FileName() const { return m_FileName; }
    const TempDir& Dir() const { return m_Dir; }

    std::string Text() const
    {
        std::ifstream file(m_FileName, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The lines of the file without their line ends.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(Text());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    static void Reset()
    {
        kc::Logger::OutputPolicy::Dynamic::Close();
        kc::Logger::Filter::ClearWhiteList();
        kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Info);
    }

private:
    TempDir m_Dir;
    std::string m_FileName;
};

} // namespace Halyard::Test
