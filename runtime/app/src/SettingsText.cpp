/*
 * Converts the text of settings into numbers, flags and word lists without throwing on bad input.
 * The numeric readers first cut out a single token with Single, then let Decimal split it into
 * sign and magnitude, and finally apply the range of their own type. A text that does not fit
 * gives an empty optional, so the caller can tell it from a real zero or false.
 */
#include "SettingsText.h"

#include <cctype>
#include <limits>

namespace SettingsText {
namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The single token of the text, or nothing when it holds none or more than one.
std::optional<std::string> Single(const std::string& text)
{
    size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin])) {
        ++begin;
    }
    size_t end = text.size();
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    if (begin == end) {
        return std::nullopt;
    }
    // Blanks around the token were trimmed already, so one found here separates two tokens: " 12 "
    // is accepted and "1 2" is not.
    for (size_t i = begin; i < end; ++i) {
        if (IsSpace(text[i])) {
            return std::nullopt;
        }
    }
    return text.substr(begin, end - begin);
}

// Sign and magnitude of a decimal token.
bool Decimal(const std::string& token, bool& negative, uint64_t& magnitude)
{
    size_t i = 0;
    negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    if (i == token.size()) {
        return false;
    }
    magnitude = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(token[i] - '0');
        // Testing after each digit keeps the magnitude far from overflowing 64 bits however long
        // the token is. The bound lies above the 32-bit range, so the callers still make the exact
        // check.
        if (magnitude > (uint64_t{1} << 33)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<uint32_t> ToUInt(const std::string& text)
{
    const auto token = Single(text);
    bool negative = false;
    uint64_t magnitude = 0;
    if (!token || !Decimal(*token, negative, magnitude) ||
        magnitude > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    const auto value = static_cast<uint32_t>(magnitude);
    // A negative number wraps around modulo 2^32, so -1 becomes 4294967295.
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

std::optional<int32_t> ToInt(const std::string& text)
{
    const auto token = Single(text);
    bool negative = false;
    uint64_t magnitude = 0;
    if (!token || !Decimal(*token, negative, magnitude)) {
        return std::nullopt;
    }
    // The sign is applied in 64 bits, so -2147483648 is accepted while 2147483648 is rejected.
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<uint16_t> ToUShort(const std::string& text)
{
    const auto token = Single(text);
    bool negative = false;
    uint64_t magnitude = 0;
    // Any minus sign is refused, even in -0.
    if (!token || !Decimal(*token, negative, magnitude) || negative || magnitude > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(magnitude);
}

std::optional<bool> ToBoolEntry(const std::string& text)
{
    const auto number = ToInt(text);
    // The number decides, not the spelling: +1 and 01 count as true, while 2 gives nothing.
    if (number && (*number == 0 || *number == 1)) {
        return *number == 1;
    }
    return std::nullopt;
}

std::optional<bool> ToBool(const std::string& text)
{
    if (const auto number = ToBoolEntry(text)) {
        return number;
    }
    const auto token = Single(text);
    // The words must match exactly in lower case; True is not recognized.
    if (token && *token == "true") {
        return true;
    }
    if (token && *token == "false") {
        return false;
    }
    return std::nullopt;
}

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (IsSpace(c)) {
            if (!token.empty()) {
                tokens.push_back(token);
            }
            token.clear();
        } else {
            token += c;
        }
    }
    // The last token has no blank after it to trigger the push in the loop.
    if (!token.empty()) {
        tokens.push_back(token);
    }
    return tokens;
}

} // namespace SettingsText
