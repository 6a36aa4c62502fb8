// The parsed form of a file output's specification: name[:mode[:buffer size]].
#pragma once

#include <logger/export.h>

#include <string>

namespace kc::Logger {

// Fields are separated by ':', may be quoted with '"', and know the escapes \n, \\, \" and \:.
// The text is parsed once, on the first read of any value. A bad escape makes every read throw
// kc::Logger::Exception; a bad buffer size or a fourth field only fills ErrorText.
class KC_LOGGER_EXPORT StreamSpecification
{
public:
    // Flush after every line and leave the C library's buffering as it is.
    static constexpr int FlushEveryLine = -2;

    explicit StreamSpecification(std::string specification);

    const std::string& Text() const { return m_Text; }
    // The file name, UTF-8; the whole text when it has no fields.
    const std::string& FileName() const;
    // The fopen mode; "w" when the field is missing or empty.
    const std::string& Mode() const;
    // FlushEveryLine when missing, empty or invalid; 0 unbuffered; above 0 fully buffered.
    int BufferSize() const;
    // Empty for a valid specification, else the line that the file output writes first.
    const std::string& ErrorText() const;

private:
    void Parse() const;

    std::string m_Text;
    mutable std::string m_FileName;
    mutable std::string m_Mode;
    mutable int m_BufferSize = FlushEveryLine;
    mutable std::string m_ErrorText;
    mutable bool m_Parsed = false;
};

} // namespace kc::Logger
