#include <project/SystemMessageXmlReader.h>

namespace Project {

bool SystemMessageXmlReader::ReadFileVersion(int& major, int& minor)
{
    uint16_t readMajor = 0;
    uint16_t readMinor = 0;
    if (!m_Reader.ReadFileVersion(readMajor, readMinor)) {
        return false;
    }
    major = readMajor;
    minor = readMinor;
    return true;
}

bool SystemMessageXmlReader::ReadNextText(int textClass, int& number, std::string& text, bool& end)
{
    if (textClass < 0 || textClass > ProjectXmlReader::SystemTexts) {
        end = true;
        return false;
    }
    int32_t id = 0;
    const bool read = m_Reader.ReadText(static_cast<uint8_t>(textClass), id, text, end);
    number = id;
    // The loader takes a true result as a text; the class's end is false with end set.
    return read && !end;
}

void SystemMessageXmlReader::Install()
{
    SystemMessage::SetProjectXmlReaderFactory(
        [] { return std::make_unique<SystemMessageXmlReader>(); });
}

} // namespace Project
