// UTF-8 counting, widening and the by-id conversion into the encodings of string tags.
#pragma once

#include <cstddef>
#include <string>

namespace Tiller::Utility::Text {

// None of these fails: on invalid input or an unmappable character a conversion gives what the
// converter produced before the fault.

unsigned int Utf8Length(const std::string& text);
// Start of character n (from 0); null when the text has n or fewer characters.
const char* Utf8CharAt(const std::string& text, std::size_t n);
// UTF-8 to UTF-16 code units (little-endian), the form of every wide-character interface.
std::u16string Widen(const std::string& text);

// The GUI kit holds its texts as UTF-8 bytes in a std::string.
std::string ToGuiString(const std::string& text);
// The kit string's bytes up to its first zero byte.
std::string FromGuiString(const std::string& guiText);

// The text up to its first zero byte, cut to its first n characters.
std::string Utf8LeftOfCString(const std::string& text, std::size_t n);

// Into the ISO-8859 page of a string encoding id 3 to 14; an empty text for any other id.
std::string ToEncoding(const std::string& text, unsigned int id);
// UTF-16BE units held as the converter wrote their bytes.
std::u16string ToUtf16Be(const std::string& text);
// Length of the text in a string encoding: bytes for 0 and 3 to 14, UTF-16 units for 1 and 2;
// 0xFFFFFFFF for an unknown id.
unsigned int LengthInEncoding(const std::string& text, unsigned int id);

} // namespace Tiller::Utility::Text
