// The demo project as the build writes it, copied for one test run with the port of its PLC set,
// and the "key=value" lines that such files and the X tools print.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace Halyard::Test {

// The number after "key=" at the start of a line; empty when there is none.
inline std::optional<uint32_t> LineValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0 && line.size() > key.size() + 1 &&
            std::isdigit(static_cast<unsigned char>(line[key.size() + 1])))
            return static_cast<uint32_t>(std::stoul(line.substr(key.size() + 1)));
    return std::nullopt;
}

// The text with the value of every "key=" line replaced.
inline std::string WithLineValue(const std::string& text, const std::string& key,
                                 const std::string& value)
{
    std::istringstream lines(text);
    std::string line;
    std::string result;
    while (std::getline(lines, line))
        result += (line.rfind(key + "=", 0) == 0 ? key + "=" + value : line) + "\n";
    return result;
}

// Copies a project that the build wrote into projectDir (ending in "/") with its PLC on
// 127.0.0.1:port; false when the copy does not name that port.
inline bool CopyProject(const std::string& source, const std::string& projectDir, int port)
{
    std::filesystem::copy(source, projectDir, std::filesystem::copy_options::recursive);
    const std::string commIni = projectDir + "appl/Comm.ini";
    std::string text;
    {
        std::ifstream in(commIni);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    text = WithLineValue(text, "Parameter2", std::to_string(port));
    std::ofstream(commIni) << text;
    return LineValue(text, "Parameter2") == static_cast<uint32_t>(port);
}

// The demo project, copied as above.
inline bool CopyDemoProject(const std::string& projectDir, int port)
{
    return CopyProject(HALYARD_DEMO_PROJECT, projectDir, port);
}

// Sets the port of the demo's camera address ("http://127.0.0.1:00000/..." in its project texts)
// in a copy, as scripts/run-demo does: five digits, so that no offset of the project file moves.
// False when the copy holds no such address, or more than one.
inline bool SetDemoCameraPort(const std::string& projectDir, int port)
{
    const std::string file = projectDir + "appl/Local@Local.gfx";
    std::string data;
    {
        std::ifstream in(file, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string placeholder = "http://127.0.0.1:00000/";
    const std::size_t at = data.find(placeholder);
    if (at == std::string::npos || data.find(placeholder, at + 1) != std::string::npos ||
        port <= 0 || port > 65535)
        return false;
    std::string digits = std::to_string(port);
    digits.insert(0, 5 - digits.size(), '0');
    data.replace(at + placeholder.size() - 6, 5, digits);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
    return true;
}

} // namespace Halyard::Test
