#include "Parameters.h"

#include <core/CommunicationName.h>
#include <core/Conversion.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace kc::Driver::Modbus {

namespace {

using kc::Core::Parameter::Conversion::detail::Converter;
using kc::Core::Parameter::Conversion::detail::Failed;

struct MissingParameter
{
    std::string key;
};

// The text of the entry, taken out of the bag; false when the key holds no text.
bool TakeText(kc::Core::ConnectionProperties& bag, const std::string& key, std::string& text)
{
    if (bag.Take(key, text)) {
        return true;
    }
    const char* pointer = nullptr;
    if (bag.Take(key, pointer)) {
        text = pointer != nullptr ? pointer : "";
        return true;
    }
    return false;
}

template <class T> T Decimal(const std::string& text, const std::string& key, const char* type)
{
    T value{};
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end) {
        throw Failed(key, text, type);
    }
    return value;
}

// Reads one parameter: the exact type first, then text through convert.
template <class T, class Convert>
bool Read(kc::Core::ConnectionProperties& bag, const std::string& key, T& value, Convert convert)
{
    if (bag.Take(key, value)) {
        return true;
    }
    std::string text;
    if (!TakeText(bag, key, text)) {
        return false;
    }
    value = convert(text);
    return true;
}

template <class T, class Convert>
void Required(kc::Core::ConnectionProperties& bag, const std::string& key, T& value,
              Convert convert)
{
    if (!Read(bag, key, value, convert)) {
        throw MissingParameter{key};
    }
}

template <class T, class Convert>
void Optional(kc::Core::ConnectionProperties& bag, const std::string& key, std::optional<T>& value,
              Convert convert)
{
    T read{};
    if (Read(bag, key, read, convert)) {
        value = read;
    }
}

auto DecimalOf(const char* type, const std::string& key)
{
    return [type, key](const std::string& text) {
        if (std::string_view(type) == "uint16_t") {
            return static_cast<int64_t>(Decimal<uint16_t>(text, key, type));
        }
        if (std::string_view(type) == "uint32_t") {
            return static_cast<int64_t>(Decimal<uint32_t>(text, key, type));
        }
        return static_cast<int64_t>(Decimal<int32_t>(text, key, type));
    };
}

template <class T>
void RequiredNumber(kc::Core::ConnectionProperties& bag, const char* key, const char* type,
                    T& value)
{
    auto decimal = DecimalOf(type, key);
    Required(bag, key, value,
             [&](const std::string& text) { return static_cast<T>(decimal(text)); });
}

template <class T>
void DefaultNumber(kc::Core::ConnectionProperties& bag, const char* key, const char* type, T& value)
{
    auto decimal = DecimalOf(type, key);
    Read(bag, key, value, [&](const std::string& text) { return static_cast<T>(decimal(text)); });
}

void RequiredByte(kc::Core::ConnectionProperties& bag, const char* key, uint8_t& value)
{
    unsigned char read = 0;
    Required(bag, key, read, [key](const std::string& text) {
        return Converter<unsigned char>::ToValue(text, key);
    });
    value = read;
}

template <class T> auto ConvertWith(const char* key)
{
    return [key](const std::string& text) { return Converter<T>::ToValue(text, key); };
}

void ReadAll(kc::Core::ConnectionProperties& bag, Variant variant, Parameters& p)
{
    if (IsSerial(variant)) {
        RequiredByte(bag, "StopBits", p.StopBits);
        RequiredByte(bag, "Parity", p.Parity);
        RequiredNumber(bag, "Baudrate", "uint32_t", p.Baudrate);
        RequiredByte(bag, "BitMode", p.BitMode);
        RequiredByte(bag, "COM", p.COM);
        DefaultNumber(bag, "ReadTimeout", "int32_t", p.ReadTimeout);
        DefaultNumber(bag, "Retries", "int32_t", p.Retries);
        DefaultNumber(bag, "WriteRequestIntermission", "uint32_t", p.WriteRequestIntermission);
    } else {
        std::string address;
        if (!TakeText(bag, "IPAddress", address)) {
            throw MissingParameter{"IPAddress"};
        }
        p.IPAddress = address;
        RequiredNumber(bag, "PortNumber", "uint16_t", p.PortNumber);
        std::string key;
        if (TakeText(bag, "DeviceKey", key)) {
            p.DeviceKey = key;
        }
    }
    Required(bag, "AddressOffset", p.AddressOffset, ConvertWith<bool>("AddressOffset"));
    Required(bag, "Twisted", p.Twisted, ConvertWith<bool>("Twisted"));
    Required(bag, "Endianness", p.Endianness,
             ConvertWith<kc::Core::Endianness::Type>("Endianness"));
    std::string fileName;
    if (TakeText(bag, "LogOutputFilename", fileName)) {
        p.LogOutputFilename = fileName;
    }
    Optional(bag, "LogLevel", p.LogLevel, ConvertWith<kc::Logger::Log::Level_t>("LogLevel"));
    Optional(bag, "LogCommError", p.LogCommError, ConvertWith<bool>("LogCommError"));
    Read(bag, "LogEfficiency", p.LogEfficiency, ConvertWith<bool>("LogEfficiency"));
    DefaultNumber(bag, "LogEfficiency_BufferEntrySize", "uint32_t",
                  p.LogEfficiency_BufferEntrySize);
    DefaultNumber(bag, "BreakTime", "int32_t", p.BreakTime);
    DefaultNumber(bag, "MinCycleTime", "int32_t", p.MinCycleTime);
    Required(bag, "StructElementAlignment", p.StructElementAlignment,
             ConvertWith<kc::Core::Alignment::Size>("StructElementAlignment"));
}

class Lines
{
public:
    template <class T> void Add(const char* key, const T& value)
    {
        m_Text << "   " << key << " = " << value << "\n";
    }
    template <class T, class Print>
    void Add(const char* key, const std::optional<T>& value, Print print)
    {
        Add(key, value ? print(*value) : std::string("<no value assigned>"));
    }
    std::string Text() const { return m_Text.str(); }

private:
    std::ostringstream m_Text{"Communication parameters:\n", std::ios::ate};
};

} // namespace

int ReadParameters(kc::Core::ConnectionProperties& bag, Variant variant, Parameters& parameters)
{
    std::shared_ptr<kc::Error::MessageAbs> message;
    try {
        ReadAll(bag, variant, parameters);
        return 0;
    } catch (const MissingParameter& missing) {
        message =
            std::make_shared<kc::Core::ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class>(missing.key);
    } catch (const Failed& failed) {
        message = std::make_shared<kc::Core::ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class>(
            failed.Parameter(), failed.Type(), failed.Value());
    }
    return kc::Error::Manager::Instance().Add(message);
}

std::string PrintParameters(const Parameters& p, Variant variant)
{
    Lines lines;
    const auto text = [](const std::string& value) { return value; };
    if (IsSerial(variant)) {
        lines.Add("StopBits", unsigned{p.StopBits});
        lines.Add("Parity", unsigned{p.Parity});
        lines.Add("Baudrate", p.Baudrate);
        lines.Add("BitMode", unsigned{p.BitMode});
        lines.Add("COM", unsigned{p.COM});
        lines.Add("ReadTimeout", p.ReadTimeout);
        lines.Add("Retries", p.Retries);
        lines.Add("WriteRequestIntermission", p.WriteRequestIntermission);
    } else {
        lines.Add("IPAddress", p.IPAddress);
        lines.Add("PortNumber", p.PortNumber);
        if (p.DeviceKey) {
            lines.Add("DeviceKey", "***");
        }
    }
    lines.Add("AddressOffset", Converter<bool>::ToString(p.AddressOffset));
    lines.Add("Twisted", Converter<bool>::ToString(p.Twisted));
    lines.Add("Endianness", Converter<kc::Core::Endianness::Type>::ToString(p.Endianness));
    lines.Add("LogOutputFilename", p.LogOutputFilename, text);
    lines.Add("LogLevel", p.LogLevel, [](kc::Logger::Log::Level_t level) {
        return Converter<kc::Logger::Log::Level_t>::ToString(level);
    });
    lines.Add("LogCommError", p.LogCommError,
              [](bool value) { return Converter<bool>::ToString(value); });
    lines.Add("LogEfficiency", Converter<bool>::ToString(p.LogEfficiency));
    lines.Add("LogEfficiency_BufferEntrySize", p.LogEfficiency_BufferEntrySize);
    lines.Add("BreakTime", p.BreakTime);
    lines.Add("MinCycleTime", p.MinCycleTime);
    lines.Add("StructElementAlignment",
              Converter<kc::Core::Alignment::Size>::ToString(p.StructElementAlignment));
    return lines.Text();
}

} // namespace kc::Driver::Modbus
