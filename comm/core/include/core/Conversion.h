// Conversions of connection property texts into typed driver settings.
#pragma once

#include <core/Settings.h>
#include <core/export.h>

#include <logger/Level.h>

#include <exception>
#include <string>

namespace kc::Core::Parameter::Conversion::detail {

// A text that does not convert: the parameter, the text and the name of the target type.
class KC_CORE_EXPORT Failed : public std::exception
{
public:
    Failed(std::string parameter, std::string value, std::string type);
    ~Failed() override;

    const std::string& Parameter() const { return m_Parameter; }
    const std::string& Value() const { return m_Value; }
    const std::string& Type() const { return m_Type; }

private:
    std::string m_Parameter;
    std::string m_Value;
    std::string m_Type;
};

// ToValue(text, parameterName) throws Failed for a text it does not accept. Texts are compared
// exactly and case-sensitively.
template <class T> struct Converter;

template <> struct KC_CORE_EXPORT Converter<bool>
{
    static bool ToValue(const std::string& text, const std::string& parameter);
    static std::string ToString(bool value);
};

// The numeric texts "3" to "6" are not the enumeration's values: they are the project's own
// alignment codes, whose 0 to 2 (bit, double bit, nibble) a driver cannot use.
template <> struct KC_CORE_EXPORT Converter<Alignment::Size>
{
    static Alignment::Size ToValue(const std::string& text, const std::string& parameter);
    static std::string ToString(Alignment::Size value);
};

template <> struct KC_CORE_EXPORT Converter<Endianness::Type>
{
    static Endianness::Type ToValue(const std::string& text, const std::string& parameter);
    static std::string ToString(Endianness::Type value);
};

template <> struct KC_CORE_EXPORT Converter<kc::Logger::Log::Level_t>
{
    static kc::Logger::Log::Level_t ToValue(const std::string& text, const std::string& parameter);
    static std::string ToString(kc::Logger::Log::Level_t value);
};

template <> struct KC_CORE_EXPORT Converter<unsigned char>
{
    static unsigned char ToValue(const std::string& text, const std::string& parameter);
};

template <> struct KC_CORE_EXPORT Converter<signed char>
{
    static signed char ToValue(const std::string& text, const std::string& parameter);
};

} // namespace kc::Core::Parameter::Conversion::detail
