// The language-file reader as the system-message text loader sees it.
#pragma once

#include <project/ProjectXmlReader.h>
#include <services/ProjectXmlReaderAbs.h>

namespace Project {

class SystemMessageXmlReader final : public SystemMessage::ProjectXmlReaderAbs
{
public:
    bool Open(const std::string& fileName) override { return m_Reader.Open(fileName); }
    bool ReadFileVersion(int& major, int& minor) override;
    bool ReadNextText(int textClass, int& number, std::string& text, bool& end) override;

    // Makes the system-message text loader read through this reader.
    static void Install();

private:
    ProjectXmlReader m_Reader;
};

} // namespace Project
