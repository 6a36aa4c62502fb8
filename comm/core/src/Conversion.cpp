#include "core/Conversion.h"

#include <logger/Exception.h>

#include <boost/lexical_cast.hpp>

#include <limits>

namespace kc::Core::Parameter::Conversion::detail {

Failed::Failed(std::string parameter, std::string value, std::string type)
    : m_Parameter(std::move(parameter)), m_Value(std::move(value)), m_Type(std::move(type))
{}

Failed::~Failed() = default;

bool Converter<bool>::ToValue(const std::string& text, const std::string& parameter)
{
    if (text == "1" || text == "true") {
        return true;
    }
    if (text == "0" || text == "false") {
        return false;
    }
    throw Failed(parameter, text, "bool");
}

std::string Converter<bool>::ToString(bool value)
{
    return value ? "true" : "false";
}

Alignment::Size Converter<Alignment::Size>::ToValue(const std::string& text,
                                                    const std::string& parameter)
{
    if (text == "3" || text == "Byte") {
        return Alignment::Byte;
    }
    if (text == "4" || text == "Word") {
        return Alignment::Word;
    }
    if (text == "5" || text == "DWord") {
        return Alignment::DWord;
    }
    if (text == "6" || text == "Siemens") {
        return Alignment::Siemens;
    }
    throw Failed(parameter, text, "Alignment");
}

std::string Converter<Alignment::Size>::ToString(Alignment::Size value)
{
    switch (value) {
    case Alignment::None:
        return "None";
    case Alignment::Byte:
        return "Byte";
    case Alignment::Word:
        return "Word";
    case Alignment::DWord:
        return "DWord";
    case Alignment::Siemens:
        return "Siemens";
    }
    return "invalid";
}

Endianness::Type Converter<Endianness::Type>::ToValue(const std::string& text,
                                                      const std::string& parameter)
{
    if (text == "1" || text == "Big") {
        return Endianness::Big;
    }
    if (text == "0" || text == "Little") {
        return Endianness::Little;
    }
    throw Failed(parameter, text, "Endianness");
}

std::string Converter<Endianness::Type>::ToString(Endianness::Type value)
{
    switch (value) {
    case Endianness::Little:
        return "Little";
    case Endianness::Big:
        return "Big";
    }
    return "invalid";
}

kc::Logger::Log::Level_t Converter<kc::Logger::Log::Level_t>::ToValue(const std::string& text,
                                                                      const std::string& parameter)
{
    try {
        return kc::Logger::StringToLevel(text);
    } catch (const kc::Logger::Exception&) {
        throw Failed(parameter, text, "LogLevel");
    }
}

std::string Converter<kc::Logger::Log::Level_t>::ToString(kc::Logger::Log::Level_t value)
{
    const std::string name = kc::Logger::LevelToString(value);
    return name.empty() ? "invalid" : name;
}

namespace {

// lexical_cast to the wider type, then the range of the narrow one: "-1" read as unsigned wraps
// and fails the range test like any other number out of range.
template <class Narrow, class Wide>
Narrow ToNarrow(const std::string& text, const std::string& parameter, const char* type)
{
    Wide wide{};
    try {
        wide = boost::lexical_cast<Wide>(text);
    } catch (const boost::bad_lexical_cast&) {
        throw Failed(parameter, text, type);
    }
    if (wide < static_cast<Wide>(std::numeric_limits<Narrow>::min()) ||
        wide > static_cast<Wide>(std::numeric_limits<Narrow>::max())) {
        throw Failed(parameter, text, type);
    }
    return static_cast<Narrow>(wide);
}

} // namespace

unsigned char Converter<unsigned char>::ToValue(const std::string& text,
                                                const std::string& parameter)
{
    return ToNarrow<unsigned char, unsigned int>(text, parameter, "uint8_t");
}

signed char Converter<signed char>::ToValue(const std::string& text, const std::string& parameter)
{
    return ToNarrow<signed char, int>(text, parameter, "int8_t");
}

} // namespace kc::Core::Parameter::Conversion::detail
