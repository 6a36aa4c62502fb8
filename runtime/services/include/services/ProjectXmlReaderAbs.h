// What the system-message text loader needs of the project's XML reader, and where it gets one.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace SystemMessage {

// One reader per file. The project loader provides the real one.
class ProjectXmlReaderAbs
{
public:
    // The text class of the system messages.
    static constexpr int SystemClass = 3;

    virtual ~ProjectXmlReaderAbs() = default;

    // False when the file cannot be read.
    virtual bool Open(const std::string& fileName) = 0;
    // False when the "fileversion" element is missing.
    virtual bool ReadFileVersion(int& major, int& minor) = 0;
    // True with the next number and text of the class. False with end set when the class has no
    // further text (also when it is missing); false with end clear when a text could not be read.
    virtual bool ReadNextText(int textClass, int& number, std::string& text, bool& end) = 0;
};

using ProjectXmlReaderFactory = std::function<std::unique_ptr<ProjectXmlReaderAbs>()>;
// Installs the factory LoadTexts uses (empty: none) and returns the previous one.
ProjectXmlReaderFactory SetProjectXmlReaderFactory(ProjectXmlReaderFactory factory);

} // namespace SystemMessage
