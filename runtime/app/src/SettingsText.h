// Conversions of settings value texts into numbers, flags and lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SettingsText {

// One value with optional whitespace around it; anything else gives nothing.
// Unsigned: a leading minus negates modulo 2^32, as the C library's conversion does.
std::optional<uint32_t> ToUInt(const std::string& text);
std::optional<int32_t> ToInt(const std::string& text);
std::optional<uint16_t> ToUShort(const std::string& text);
// A number 0 or 1, else the word "true" or "false".
std::optional<bool> ToBool(const std::string& text);
// Only the numbers 0 and 1.
std::optional<bool> ToBoolEntry(const std::string& text);

std::vector<std::string> Tokens(const std::string& text);

// The entries from the start up to the first one that does not convert.
template <typename T, typename Convert>
std::vector<T> ReadList(const std::string& text, Convert convert)
{
    std::vector<T> values;
    for (const std::string& token : Tokens(text)) {
        const auto value = convert(token);
        if (!value) {
            break;
        }
        values.push_back(*value);
    }
    return values;
}

} // namespace SettingsText
