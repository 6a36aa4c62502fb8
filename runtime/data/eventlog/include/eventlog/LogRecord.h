// One queued entry of the event log: fixed-size fields, and the texts of its categories.
#pragma once

#include <cstdint>
#include <string>

namespace EventLog {

enum Category : uint8_t
{
    CategoryInfo = 0,
    CategoryTagChange = 1,
    CategoryTagLog = 2,
    CategoryFunction = 3,
    CategoryErrorLog = 4,
    CategoryWarningLog = 5,
    CategoryMessageLog = 6,
    // Starts a new log file; never written as a line.
    CategoryDayMarker = 7,
};

// Zero-filled; the texts are NUL-terminated UTF-8.
struct LogRecord
{
    static constexpr std::size_t UserLimit = 30;
    static constexpr std::size_t TextLimit = 200;

    uint32_t time = 0;
    char user[UserLimit + 1] = {};
    char text[TextLimit + 1] = {};
    uint8_t category = 0;

    bool IsDayMarker() const { return category == CategoryDayMarker; }
};

// "<Info>", "<Tag Change>", ... and "<Unknown>" for a code without a text.
const char* CategoryText(int category);

// Copies a text shorter than limit bytes whole. A longer one (or one of exactly limit bytes) is
// cut to limit - 3 bytes, further back to the start of a UTF-8 character, and ends in the
// ellipsis; the field holds limit + 1 bytes.
void CopyTruncated(char* field, const std::string& text, std::size_t limit);

// CR, LF and TAB become blanks: a piece from outside cannot add columns or lines to the log.
std::string OneColumn(const std::string& text);

} // namespace EventLog
