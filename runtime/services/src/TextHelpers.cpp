/*
 * Byte-oriented string helpers that keep no state between calls and hand their text back as new
 * strings or through output pointers. Case mapping runs through one table built at compile time:
 * ToUpper and ToLower apply its ASCII half to UTF-8 text, while ToLowerChar uses all 256 entries
 * for single codes. The rest masks, splits, trims and replaces text and takes paths apart.
 * Positions and lengths count bytes, not characters.
 */
#include "services/TextHelpers.h"

#include <util/Text.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace Tiller::Utility::Text {

namespace {

struct CasePair
{
    unsigned char upper;
    unsigned char lower;
};

// ASCII letters, and the Latin-1 letters 0xC0-0xDE with 0xE0-0xFE except the multiplication and
// division signs. 0xDF and 0xFF have no single-byte partner and map to themselves.
constexpr std::array<CasePair, 256> MakeCaseTable()
{
    std::array<CasePair, 256> table{};
    // Identity first, so a code that gets no partner below maps to itself in both columns.
    for (unsigned int code = 0; code < 256; ++code) {
        table[code] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code)};
    }
    // Each half of a pair changes one column: for 'A' (0x41) and 'a' (0x61), entry 0x41 gets lower
    // 0x61 and keeps upper 0x41.
    const auto pair = [&table](unsigned int upper, unsigned int lower) {
        table[upper].lower = static_cast<unsigned char>(lower);
        table[lower].upper = static_cast<unsigned char>(upper);
    };
    for (unsigned int code = 'A'; code <= 'Z'; ++code) {
        pair(code, code + 0x20);
    }
    for (unsigned int code = 0xC0; code <= 0xDE; ++code) {
        if (code != 0xD7) {
            pair(code, code + 0x20);
        }
    }
    return table;
}

constexpr std::array<CasePair, 256> CaseTable = MakeCaseTable();

// The column function picks the upper or lower member. Bytes from 0x80 up stay as they are because
// in UTF-8 they are pieces of longer sequences: the table's Latin-1 half would turn the lead byte
// 0xC3 into 0xE3 and corrupt the character.
template <typename Column> std::string MapAscii(const std::string& text, Column column)
{
    std::string result = text;
    for (char& c : result) {
        // A plain char may be signed; without the cast a byte above 0x7F could become a huge
        // index.
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            c = static_cast<char>(column(CaseTable[code]));
        }
    }
    return result;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::string ToUpper(const std::string& text)
{
    return MapAscii(text, [](const CasePair& p) { return p.upper; });
}

std::string ToLower(const std::string& text)
{
    return MapAscii(text, [](const CasePair& p) { return p.lower; });
}

// Takes a character code, not a UTF-8 byte, so the Latin-1 half applies here: 0xC4 gives 0xE4,
// 0xD7 stays 0xD7, and codes above 255 come back unchanged.
unsigned int ToLowerChar(unsigned int code)
{
    return code > 255 ? code : CaseTable[code].lower;
}

// The number of asterisks follows the character count, not the byte count, so a multi-byte letter
// does not lengthen the mask.
std::string MaskPassword(const std::string& text)
{
    return std::string(static_cast<std::size_t>(Utf8CharCount(text.data(), text.size())), '*');
}

// Fills the '#' places from the right with the digits and copies other mask characters. Places
// left over stay '0', digits left over are dropped: 42 with "###.#" gives "004.2", 1234 with "##"
// gives "34".
std::string ApplyNumberMask(int value, const std::string& mask)
{
    if (mask.empty()) {
        return {};
    }
    const std::string digits = UnsignedToString(static_cast<std::uint32_t>(value));
    std::string result(mask.size(), '0');
    std::size_t left = digits.size();
    // Testing before the decrement lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = mask.size(); i-- > 0;) {
        if (mask[i] != '#') {
            result[i] = mask[i];
        } else if (left > 0) {
            result[i] = digits[--left];
        }
    }
    return result;
}

// An empty path stays empty; adding a slash would turn it into the root directory.
std::string WithTrailingSlash(const std::string& path)
{
    if (path.empty() || IsSeparator(path.back())) {
        return path;
    }
    return path + "/";
}

// Removes a whole run of separators: "a/b//" gives "a/b", and "/" gives an empty string.
std::string StripTrailingSeparators(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(0, end);
}

// Splits at the first separator, which lands in neither part: "key=value" at "=" returns 3 with
// "key" and "value". A result of 0 means not found, with the outputs untouched, or found at the
// very start, with the outputs written.
int SplitAt(const std::string& text, const std::string& separator, std::string* before,
            std::string* after)
{
    const std::size_t position = text.find(separator);
    if (position == std::string::npos) {
        return 0;
    }
    // Both parts first: an output may be the text itself.
    std::string head = text.substr(0, position);
    std::string tail = text.substr(position + separator.size());
    if (before != nullptr) {
        *before = std::move(head);
    }
    if (after != nullptr) {
        *after = std::move(tail);
    }
    return static_cast<int>(position);
}

// A position past the end is clamped for the split but returned as given: "abc" at 5 yields "abc"
// and an empty tail, and returns 5. A negative position returns 0 and leaves the outputs alone.
int SplitAtPosition(const std::string& text, int position, std::string* before, std::string* after)
{
    if (position < 0) {
        return 0;
    }
    const std::size_t at = std::min(static_cast<std::size_t>(position), text.size());
    std::string head = text.substr(0, at);
    std::string tail = text.substr(at);
    if (before != nullptr) {
        *before = std::move(head);
    }
    if (after != nullptr) {
        *after = std::move(tail);
    }
    return position;
}

// Looks backwards from start, or from the end when start is negative. Without a match the whole
// text comes back for either side.
std::string PartAtLastOf(bool after, const std::string& text, char character, int start)
{
    const std::size_t from = start < 0 ? std::string::npos : static_cast<std::size_t>(start);
    const std::size_t i = text.rfind(character, from);
    if (i == std::string::npos) {
        return text;
    }
    if (!after) {
        return text.substr(0, i);
    }
    // A match on the last character has nothing behind it, so the character itself is returned:
    // the part after '/' in "a/b/" is "/".
    return i + 1 < text.size() ? text.substr(i + 1) : text.substr(i, 1);
}

// A count past the end is cut short, but a position greater than the text size throws
// std::out_of_range.
std::string Substring(const std::string& text, std::size_t position, std::size_t count)
{
    return text.substr(position, count);
}

// Strips spaces only, not tabs or line breaks. The begin and end bounds stop each other, so a text
// of nothing but spaces becomes empty.
std::string Trim(const std::string& text, bool left, bool right)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    if (left) {
        while (begin < end && text[begin] == ' ') {
            ++begin;
        }
    }
    if (right) {
        while (end > begin && text[end - 1] == ' ') {
            --end;
        }
    }
    return text.substr(begin, end - begin);
}

std::string ReplaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement, std::size_t start)
{
    std::string result = text;
    // An empty search text would match at each position and keep the loop below from ending.
    if (search.empty()) {
        return result;
    }
    std::size_t i = result.find(search, start);
    while (i != std::string::npos) {
        result.replace(i, search.size(), replacement);
        // Continuing behind the inserted text keeps a replacement that contains the search text,
        // such as "a" by "aa", from being replaced again.
        i = result.find(search, i + replacement.size());
    }
    return result;
}

// The directory goes first, so a dot in a folder name is not taken for an extension. Only the last
// dot counts: "x/y.tar.gz" gives "y.tar", and ".profile" gives an empty name.
std::string FileNameWithoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

// The sign is not counted and zero has one digit: -120 gives 3.
int DecimalDigitCount(int value)
{
    // The magnitude of INT_MIN does not fit an int.
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    int count = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++count;
    }
    return count;
}

} // namespace Tiller::Utility::Text
