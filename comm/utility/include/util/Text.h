// Character-set conversion through iconv, UTF-8 counting and cutting, trimming and number texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The ISO-8859 pages the runtime converts, in the order of the encoding ids that follow UTF-16BE.
#define TILLER_ISO8859_PAGES(X) X(1) X(2) X(3) X(4) X(5) X(7) X(9) X(10) X(13) X(14) X(15) X(16)

namespace Tiller::Utility::Text {

// Conversions return false on invalid or incomplete input, unmappable characters and unknown
// encodings; the output then holds what was converted before the fault. An empty input returns
// true and leaves the output untouched. UTF-16 lives in std::u16string: a UTF-16BE text keeps each
// unit's two bytes as iconv wrote them, so its units are byte-swapped on a little-endian host.
bool IconvConvert(const char* source, const std::string& input, const char* target,
                  std::u16string& output);
bool IconvConvert(const char* source, const std::u16string& input, const char* target,
                  std::string& output);
bool IconvConvert(const char* source, const std::string& input, const char* target,
                  std::string& output);

bool Utf8ToUtf16Le(const std::string& input, std::u16string& output);
bool Utf16LeToUtf8(const std::u16string& input, std::string& output);
bool Utf8ToUtf16Be(const std::string& input, std::u16string& output);
bool Utf16BeToUtf8(const std::u16string& input, std::string& output);

#define TILLER_DECLARE_ISO8859(n)                                                                  \
    bool Utf8ToIso8859_##n(const std::string& input, std::string& output);                         \
    bool Iso8859_##n##ToUtf8(const std::string& input, std::string& output);
TILLER_ISO8859_PAGES(TILLER_DECLARE_ISO8859)
#undef TILLER_DECLARE_ISO8859

using NarrowConverter = bool (*)(const std::string& input, std::string& output);

struct Iso8859Page
{
    int number;           // n of ISO-8859-n
    const char* encoding; // the iconv name, "ISO-8859-n"
    NarrowConverter fromUtf8;
    NarrowConverter toUtf8;
};

// The pages in the order of TILLER_ISO8859_PAGES.
std::span<const Iso8859Page> Iso8859Pages();
// Null for a page number not in the list.
const Iso8859Page* FindIso8859Page(int number);

// Character length by lead byte, used by every function below whatever the input: 0x00-0x7F one
// byte, high nibble 0xE three, 0xF four, any other byte (a stray continuation byte too) two.
// None of them fails on invalid UTF-8, and a NUL byte is a character like any other.
std::size_t Utf8SequenceLength(unsigned char lead);

// An incomplete last character counts as one.
int Utf8CharCount(const char* bytes, std::size_t length);
// Stops counting after n + 1 characters.
bool Utf8LongerThan(const char* bytes, std::size_t length, std::size_t n);
// Start of character n (counted from 0); null when the text has n or fewer characters.
const char* Utf8Advance(const char* bytes, std::size_t length, std::size_t n);

// Structure only: encoded surrogates (ED A0..ED BF) and bytes no lead may hold are rejected,
// overlong forms are not. An empty text is valid.
bool IsValidUtf8(const std::string& text);

// Empty for a text of one character or none.
std::string RemoveLastUtf8Char(const std::string& text);
// Backspace at a cursor before the end: removes the character that ends at the byte position and
// keeps the rest. Empty when the text has fewer than two characters or the position is not before
// its end (the caller uses RemoveLastUtf8Char at the end). At position 0 nothing ends there and
// the text comes back whole.
std::string RemoveUtf8CharBefore(const std::string& text, std::size_t position);
// The first n characters, the whole text when it has no more.
std::string Utf8Left(const std::string& text, std::size_t n);
// Drops a last character whose lead byte announces more bytes than remain (after a text was cut
// to a byte size).
std::string DropIncompleteUtf8Tail(const std::string& text);

// Blanks (0x20) only; tabs stay.
void TrimSpaces(std::string& text);

std::string IntToString(int value);
// A negative int passed here is written as its 32-bit unsigned value.
std::string UnsignedToString(uint32_t value);
std::string Int64ToString(int64_t value);

} // namespace Tiller::Utility::Text
