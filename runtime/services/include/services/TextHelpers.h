// Halyard.Core's text helpers: case by a fixed table, masks, splitting, trimming and replacing.
#pragma once

#include <cstddef>
#include <string>

namespace Tiller::Utility::Text {

// Bytes 0 to 127 by the case table; bytes from 128 up stay as they are, so UTF-8 stays intact.
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);
// Codes up to 255 by the table's lower-case column, Latin-1 letters included; others unchanged.
unsigned int ToLowerChar(unsigned int code);

// One "*" per UTF-8 character.
std::string MaskPassword(const std::string& text);
// Fills each "#" of the mask from the right with the digits of value read as unsigned 32 bits;
// "#" beyond the digits gives "0", digits beyond the mask are dropped, other characters stay.
std::string ApplyNumberMask(int value, const std::string& mask);

// Appends "/" unless the path is empty or already ends in "/" or "\\".
std::string WithTrailingSlash(const std::string& path);
// Removes every trailing "/" and "\\".
std::string StripTrailingSeparators(const std::string& path);

// Returns the position of the first separator, filling the outputs that are given with the text
// before and after it; absent, returns 0 and leaves the outputs alone (a separator at 0 also
// gives 0).
int SplitAt(const std::string& text, const std::string& separator, std::string* before = nullptr,
            std::string* after = nullptr);
// Splits at a byte position (the byte there goes to after) and returns it; a negative position
// returns 0 and leaves the outputs alone; a position past the end gives the whole text before.
int SplitAtPosition(const std::string& text, int position, std::string* before = nullptr,
                    std::string* after = nullptr);
// Looks for the character backwards from start (negative: from the end). Absent: the whole text.
// Found at i: the part before i, or with after set the part behind i; when i is the last index
// that part is the character itself.
std::string PartAtLastOf(bool after, const std::string& text, char character, int start = -1);
// std::string::substr, which throws std::out_of_range for a position past the end.
std::string Substring(const std::string& text, std::size_t position,
                      std::size_t count = std::string::npos);
// Removes blanks (0x20) from the requested sides.
std::string Trim(const std::string& text, bool left, bool right);
// Replaces every occurrence from start on; a replacement is not searched again. An empty search
// text leaves the text as it is.
std::string ReplaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement, std::size_t start = 0);
// The name after the last "/" or "\\", cut before its last ".".
std::string FileNameWithoutExtension(const std::string& path);

// Decimal digits of the magnitude, at least 1.
int DecimalDigitCount(int value);

} // namespace Tiller::Utility::Text
