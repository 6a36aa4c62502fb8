#include "logger/StreamSpecification.h"

#include "logger/Exception.h"

#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>

#include <vector>

namespace kc::Logger {

StreamSpecification::StreamSpecification(std::string specification)
    : m_Text(std::move(specification))
{}

const std::string& StreamSpecification::FileName() const
{
    Parse();
    return m_FileName;
}

const std::string& StreamSpecification::Mode() const
{
    Parse();
    return m_Mode;
}

int StreamSpecification::BufferSize() const
{
    Parse();
    return m_BufferSize;
}

const std::string& StreamSpecification::ErrorText() const
{
    Parse();
    return m_ErrorText;
}

void StreamSpecification::Parse() const
{
    if (m_Parsed) {
        return;
    }
    std::vector<std::string> fields;
    try {
        using Separator = boost::escaped_list_separator<char>;
        const boost::tokenizer<Separator> tokens(m_Text, Separator('\\', ':', '"'));
        fields.assign(tokens.begin(), tokens.end());
    } catch (const boost::escaped_list_error& error) {
        throw Exception("Stream specification '" + m_Text + "' invalid: " + error.what());
    }

    std::string fileName = m_Text;
    std::string mode = "w";
    int bufferSize = FlushEveryLine;
    std::string errorText;
    if (!fields.empty()) {
        fileName = fields[0];
    }
    if (fields.size() > 1 && !fields[1].empty()) {
        mode = fields[1];
    }
    if (fields.size() > 2 && !fields[2].empty()) {
        try {
            bufferSize = boost::lexical_cast<int>(fields[2]);
        } catch (const boost::bad_lexical_cast&) {
            bufferSize = FlushEveryLine;
            errorText = "Stream specification '" + m_Text + "' invalid: buffer size '" + fields[2] +
                        "' is invalid integer";
        }
    }
    if (fields.size() > 3) {
        errorText = "Stream specification '" + m_Text + "' invalid: too many parameters";
    }

    m_FileName = std::move(fileName);
    m_Mode = std::move(mode);
    m_BufferSize = bufferSize;
    m_ErrorText = std::move(errorText);
    m_Parsed = true;
}

} // namespace kc::Logger
