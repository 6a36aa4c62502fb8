// What the log files of a process are named after: the project name, or a prefix of its own
// for a web-server process.
#pragma once

#include <functional>
#include <string>

namespace UL {

// Called with the log directory; gives the prefix of the file names.
using PrefixCreator = std::function<std::string(const std::string& directory)>;

class FilenamePrefixCreatorDefault
{
public:
    explicit FilenamePrefixCreatorDefault(std::string projectName)
        : m_ProjectName(std::move(projectName))
    {}
    std::string operator()(const std::string&) const { return m_ProjectName; }

private:
    std::string m_ProjectName;
};

// Project name, "_web" and a random number of at least 8 digits that no file name in the
// directory starts with (letter case ignored). The number comes from getrandom, so two processes
// started in the same second draw different ones; an unlistable directory still gets one.
class FilenamePrefixCreatorWebUnique
{
public:
    explicit FilenamePrefixCreatorWebUnique(std::string projectName)
        : m_ProjectName(std::move(projectName))
    {}
    std::string operator()(const std::string& directory) const;

private:
    std::string m_ProjectName;
};

} // namespace UL
