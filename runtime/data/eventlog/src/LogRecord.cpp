/*
 * Turns the parts of a log record into text that fits its fields and columns: category numbers
 * become fixed labels, long UTF-8 text is cut with an ellipsis, and separators become spaces.
 */
#include "eventlog/LogRecord.h"

#include <algorithm>
#include <cstring>

namespace EventLog {

const char* CategoryText(int category)
{
    static const char* const texts[] = {"<Info>",       "<Tag Change>", "<Tag Log>",
                                        "<Function>",   "<Error Log>",  "<Warning Log>",
                                        "<Message Log>"};
    if (category < 0 || category >= static_cast<int>(std::size(texts))) {
        return "<Unknown>";
    }
    return texts[category];
}

// The field needs limit + 1 bytes. With limit 10 and 12 ASCII bytes, 7 are kept, the ellipsis
// takes 3 and the terminator goes to index 10.
void CopyTruncated(char* field, const std::string& text, std::size_t limit)
{
    if (text.size() < limit) {
        std::memcpy(field, text.c_str(), text.size() + 1);
        return;
    }
    if (limit < 3) {
        std::memcpy(field, text.data(), limit);
        field[limit] = '\0';
        return;
    }
    std::size_t keep = limit - 3;
    // A continuation byte at the cut means the character started earlier: keep none of it.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    std::memcpy(field, text.data(), keep);
    std::memcpy(field + keep, "\xE2\x80\xA6", 3);
    field[keep + 3] = '\0';
}

// Replaces byte for byte, so the length stays the same; a tab or line break would otherwise start
// another column or row.
std::string OneColumn(const std::string& text)
{
    std::string result = text;
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; },
        ' ');
    return result;
}

} // namespace EventLog
