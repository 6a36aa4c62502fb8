// Forward-only reader of a language file: file version, print font, system keyboard, fonts, texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Project {

class ProjectXmlReader
{
public:
    // Text classes of ReadText.
    static constexpr uint8_t StandardTexts = 0;
    static constexpr uint8_t ErrorTexts = 1;
    static constexpr uint8_t HelpTexts = 2;
    static constexpr uint8_t SystemTexts = 3;

    ProjectXmlReader();
    ~ProjectXmlReader();
    ProjectXmlReader(const ProjectXmlReader&) = delete;
    ProjectXmlReader& operator=(const ProjectXmlReader&) = delete;

    // Opens the file and consumes its first node; false for a missing, empty or broken file.
    bool Open(const std::string& path);
    // Needs exactly the attributes "major" then "minor"; a name in another place is not taken.
    bool ReadFileVersion(uint16_t& major, uint16_t& minor);
    // Outputs not found keep the caller's values; true when all four are there.
    bool ReadTextPrint(int32_t& fontId, int32_t& size, bool& bold, bool& italic);
    // "de_CH" unless the file is of version 1.5 or later and names one.
    bool ReadSystemKeyboard(std::string& path);
    // One font per call; false at the end of the list or for an incomplete font.
    bool ReadFont(int32_t& id, std::string& fontName, std::string& fileName, int32_t& sizeFactor,
                  bool& regular, bool& bold, bool& italic);
    // One entry of the class per call. End set: the class is over (or missing). False with end
    // clear: a faulty entry, whose id is in id when it could be read.
    bool ReadText(uint8_t kind, int32_t& id, std::string& text, bool& end);

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Project
