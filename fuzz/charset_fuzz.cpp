// Fuzzes the character-set converters and the UTF-8 helpers with arbitrary bytes: nothing may
// crash, pointers stay inside the text, and successful round trips give the input back.
#include <util/Text.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Text = Tiller::Utility::Text;

namespace {

// Unlike assert, this still works in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool IsPrefix(const std::string& part, const std::string& whole)
{
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// The size comparison must come first: with a longer part the subtraction would wrap and compare
// would throw.
bool IsSuffix(const std::string& part, const std::string& whole)
{
    return part.size() <= whole.size() &&
           whole.compare(whole.size() - part.size(), part.size(), part) == 0;
}

// Holds the helpers against each other for any bytes, valid UTF-8 or not. The character count is
// the common measure, and it cannot exceed the size because a character takes at least one byte.
void CheckHelpers(const std::string& text, std::size_t n, std::size_t position)
{
    const char* bytes = text.data();
    const std::size_t size = text.size();
    const int count = Text::Utf8CharCount(bytes, size);
    Check(count >= 0 && static_cast<std::size_t>(count) <= size);

    const char* at = Text::Utf8Advance(bytes, size, n);
    Check(at == nullptr || (at >= bytes && at < bytes + size));
    // The result points at the start of character n, counted from zero, and is null when there is
    // none. With three characters, n = 2 gives a pointer and n = 3 gives null.
    Check((at != nullptr) == (static_cast<std::size_t>(count) > n));
    Check(Text::Utf8LongerThan(bytes, size, n) == (at != nullptr));
    Check(Text::Utf8Advance(bytes, size, 0) == (size > 0 ? bytes : nullptr));

    const std::string left = Text::Utf8Left(text, n);
    Check(IsPrefix(left, text));
    Check(Text::Utf8CharCount(left.data(), left.size()) ==
          (static_cast<std::size_t>(count) > n ? static_cast<int>(n) : count));

    const std::string shorter = Text::RemoveLastUtf8Char(text);
    Check(IsPrefix(shorter, text));
    Check(Text::Utf8CharCount(shorter.data(), shorter.size()) == (count > 0 ? count - 1 : 0));

    const std::string removed = Text::RemoveUtf8CharBefore(text, position);
    // With fewer than two characters, or a position at the end, the expected result is empty.
    // Otherwise the bytes from the position on must survive; position 0 has nothing before it, so
    // the text stays whole.
    if (count >= 2 && position < size) {
        Check(IsSuffix(text.substr(position), removed));
        Check(position == 0 ? removed == text : removed.size() < size);
    } else {
        Check(removed.empty());
    }

    const std::string complete = Text::DropIncompleteUtf8Tail(text);
    Check(IsPrefix(complete, text));
    Check(Text::DropIncompleteUtf8Tail(complete) == complete);

    std::string trimmed = text;
    Text::TrimSpaces(trimmed);
    Check(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    // Text of spaces alone trims to nothing, and an empty string is found at 0, so this holds for
    // it too.
    Check(text.find(trimmed) != std::string::npos);

    // Only valid text has an exact count to compare with: the bytes that are not continuation
    // bytes (10xxxxxx). C3 A9 has one such byte and counts as one character.
    if (Text::IsValidUtf8(text)) {
        Check(complete == text);
        std::size_t leads = 0;
        for (const char c : text) {
            leads += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        Check(static_cast<std::size_t>(count) == leads);
    }
}

// A converter may refuse the text, which passes; once it accepts, the way back must succeed and
// restore every byte.
void CheckUtf8RoundTrips(const std::string& text, const Text::Iso8859Page& page)
{
    std::u16string wide;
    std::string back;
    if (Text::Utf8ToUtf16Le(text, wide)) {
        Check(Text::IsValidUtf8(text));
        Check(Text::Utf16LeToUtf8(wide, back) && back == text);
    }
    wide.clear();
    back.clear();
    if (Text::Utf8ToUtf16Be(text, wide)) {
        Check(Text::Utf16BeToUtf8(wide, back) && back == text);
    }
    std::string narrow;
    back.clear();
    if (page.fromUtf8(text, narrow)) {
        Check(Text::IsValidUtf8(text));
        Check(page.toUtf8(narrow, back) && back == text);
    }
}

// The opposite direction to the page test above: the bytes are taken as page text first, so input
// that is not valid UTF-8 gets a round trip as well.
void CheckPageBytes(const std::string& bytes, const Text::Iso8859Page& page)
{
    std::string utf8;
    std::string back;
    if (page.toUtf8(bytes, utf8)) {
        Check(Text::IsValidUtf8(utf8));
        Check(page.fromUtf8(utf8, back) && back == bytes);
    }
}

void CheckUtf16Input(const uint8_t* data, std::size_t size)
{
    // An odd last byte is dropped, so 5 bytes make 2 units. Copying avoids reading the input
    // through a pointer that may not be aligned for 16-bit units.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    std::string utf8;
    std::u16string back;
    if (Text::Utf16LeToUtf8(units, utf8)) {
        Check(Text::IsValidUtf8(utf8));
        Check(Text::Utf8ToUtf16Le(utf8, back) && back == units);
    }
    utf8.clear();
    back.clear();
    if (Text::Utf16BeToUtf8(units, utf8)) {
        Check(Text::Utf8ToUtf16Be(utf8, back) && back == units);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto pages = Text::Iso8859Pages();
    // The first three bytes steer the choices and also stay part of the text. Each has a default
    // for shorter input, and the modulus size + 1 lets the position reach the end of the text.
    const auto& page = pages[size > 0 ? data[0] % pages.size() : 0];
    const std::size_t n = size > 1 ? data[1] % 16 : 0;
    const std::size_t position = size > 2 ? data[2] % (size + 1) : 0;

    CheckHelpers(text, n, position);
    CheckUtf8RoundTrips(text, page);
    CheckPageBytes(text, page);
    CheckUtf16Input(data, size);

    std::string ignored;
    // An unknown character set must be reported as a failure, whatever the input.
    Check(!Text::IconvConvert("UTF-8", "x", "NOT-A-CHARSET", ignored));
    return 0;
}
