#include "util/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace Tiller::Utility::Text {

namespace {

constexpr std::size_t BufferSize = 1000;

class Converter
{
public:
    Converter(const char* source, const char* target) : m_Handle(iconv_open(target, source)) {}
    ~Converter()
    {
        if (IsOpen()) {
            iconv_close(m_Handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return m_Handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return m_Handle; }

private:
    iconv_t m_Handle;
};

// Appends whole bytes to a narrow output.
struct NarrowSink
{
    std::string& output;

    std::size_t Take(const char* bytes, std::size_t count)
    {
        output.append(bytes, count);
        return count;
    }
};

// Appends whole 16-bit units in host order; an odd byte waits for its partner in the next step.
struct WideSink
{
    std::u16string& output;

    std::size_t Take(const char* bytes, std::size_t count)
    {
        const std::size_t units = count / 2;
        const std::size_t old = output.size();
        output.resize(old + units);
        std::memcpy(output.data() + old, bytes, units * 2);
        return units * 2;
    }
};

// Converts in fixed steps of one stack buffer; bytes that a sink did not take move to the
// buffer's start before the next step.
template <typename Sink>
bool Convert(const char* source, const char* target, const char* inBytes, std::size_t inLength,
             Sink sink)
{
    Converter converter(source, target);
    if (!converter.IsOpen()) {
        return false;
    }
    char buffer[BufferSize];
    std::size_t carried = 0;
    char* in = const_cast<char*>(inBytes); // iconv never writes through its input pointer
    std::size_t inLeft = inLength;
    try {
        for (;;) {
            char* out = buffer + carried;
            std::size_t outLeft = BufferSize - carried;
            const std::size_t result = iconv(converter.Handle(), &in, &inLeft, &out, &outLeft);
            const int error = errno;
            const std::size_t produced = static_cast<std::size_t>(out - buffer);
            const std::size_t taken = sink.Take(buffer, produced);
            carried = produced - taken;
            std::memmove(buffer, buffer + taken, carried);
            if (result != static_cast<std::size_t>(-1)) {
                return true;
            }
            // A full buffer that made no room would loop for ever.
            if (error != E2BIG || produced == carried) {
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace

bool IconvConvert(const char* source, const std::string& input, const char* target,
                  std::u16string& output)
{
    if (input.empty()) {
        return true;
    }
    output.clear();
    return Convert(source, target, input.data(), input.size(), WideSink{output});
}

bool IconvConvert(const char* source, const std::u16string& input, const char* target,
                  std::string& output)
{
    if (input.empty()) {
        return true;
    }
    output.clear();
    if (input.size() > std::numeric_limits<std::size_t>::max() / 2) {
        return false;
    }
    return Convert(source, target, reinterpret_cast<const char*>(input.data()), input.size() * 2,
                   NarrowSink{output});
}

bool IconvConvert(const char* source, const std::string& input, const char* target,
                  std::string& output)
{
    if (input.empty()) {
        return true;
    }
    output.clear();
    return Convert(source, target, input.data(), input.size(), NarrowSink{output});
}

bool Utf8ToUtf16Le(const std::string& input, std::u16string& output)
{
    return IconvConvert("UTF-8", input, "UTF-16LE", output);
}

bool Utf16LeToUtf8(const std::u16string& input, std::string& output)
{
    return IconvConvert("UTF-16LE", input, "UTF-8", output);
}

bool Utf8ToUtf16Be(const std::string& input, std::u16string& output)
{
    return IconvConvert("UTF-8", input, "UTF-16BE", output);
}

bool Utf16BeToUtf8(const std::u16string& input, std::string& output)
{
    return IconvConvert("UTF-16BE", input, "UTF-8", output);
}

#define TILLER_DEFINE_ISO8859(n)                                                                   \
    bool Utf8ToIso8859_##n(const std::string& input, std::string& output)                          \
    {                                                                                              \
        return IconvConvert("UTF-8", input, "ISO-8859-" #n, output);                               \
    }                                                                                              \
    bool Iso8859_##n##ToUtf8(const std::string& input, std::string& output)                        \
    {                                                                                              \
        return IconvConvert("ISO-8859-" #n, input, "UTF-8", output);                               \
    }
TILLER_ISO8859_PAGES(TILLER_DEFINE_ISO8859)
#undef TILLER_DEFINE_ISO8859

namespace {

#define TILLER_ISO8859_ENTRY(n)                                                                    \
    Iso8859Page{n, "ISO-8859-" #n, &Utf8ToIso8859_##n, &Iso8859_##n##ToUtf8},
constexpr Iso8859Page PageTable[] = {TILLER_ISO8859_PAGES(TILLER_ISO8859_ENTRY)};
#undef TILLER_ISO8859_ENTRY

} // namespace

std::span<const Iso8859Page> Iso8859Pages()
{
    return PageTable;
}

const Iso8859Page* FindIso8859Page(int number)
{
    for (const auto& page : PageTable) {
        if (page.number == number) {
            return &page;
        }
    }
    return nullptr;
}

std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    switch (lead >> 4) {
    case 0xE:
        return 3;
    case 0xF:
        return 4;
    default:
        return 2;
    }
}

namespace {

// Offset of the next character; may lie past the end when the last character is incomplete.
std::size_t NextOffset(const char* bytes, std::size_t offset)
{
    return offset + Utf8SequenceLength(static_cast<unsigned char>(bytes[offset]));
}

// Offset where the last character starts (the length rule only holds walking forward).
std::size_t LastCharOffset(const char* bytes, std::size_t length)
{
    std::size_t last = 0;
    for (std::size_t i = 0; i < length; i = NextOffset(bytes, i)) {
        last = i;
    }
    return last;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

int Utf8CharCount(const char* bytes, std::size_t length)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; i = NextOffset(bytes, i)) {
        ++count;
    }
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

bool Utf8LongerThan(const char* bytes, std::size_t length, std::size_t n)
{
    return Utf8Advance(bytes, length, n) != nullptr;
}

const char* Utf8Advance(const char* bytes, std::size_t length, std::size_t n)
{
    std::size_t i = 0;
    for (; i < length && n > 0; --n) {
        i = NextOffset(bytes, i);
    }
    return i < length ? bytes + i : nullptr;
}

bool IsValidUtf8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t follow = 0;
        if (lead < 0x80) {
            follow = 0;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // ED A0..ED BF would encode a UTF-16 surrogate.
            if (lead == 0xED && i + 1 < size && (bytes[i + 1] & 0xA0) == 0xA0) {
                return false;
            }
            follow = 2;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            follow = 3;
        } else {
            return false;
        }
        if (size - i - 1 < follow) {
            return false;
        }
        for (std::size_t k = 1; k <= follow; ++k) {
            if (!IsContinuation(bytes[i + k])) {
                return false;
            }
        }
        i += follow + 1;
    }
    return true;
}

std::string RemoveLastUtf8Char(const std::string& text)
{
    return text.substr(0, LastCharOffset(text.data(), text.size()));
}

std::string RemoveUtf8CharBefore(const std::string& text, std::size_t position)
{
    if (position >= text.size() || !Utf8LongerThan(text.data(), text.size(), 1)) {
        return {};
    }
    std::string result = RemoveLastUtf8Char(text.substr(0, position));
    result.append(text, position, std::string::npos);
    return result;
}

std::string Utf8Left(const std::string& text, std::size_t n)
{
    const char* end = Utf8Advance(text.data(), text.size(), n);
    if (end == nullptr) {
        return text;
    }
    return text.substr(0, static_cast<std::size_t>(end - text.data()));
}

std::string DropIncompleteUtf8Tail(const std::string& text)
{
    const std::size_t last = LastCharOffset(text.data(), text.size());
    if (last < text.size() && NextOffset(text.data(), last) > text.size()) {
        return text.substr(0, last);
    }
    return text;
}

void TrimSpaces(std::string& text)
{
    const std::size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(end + 1);
    text.erase(0, text.find_first_not_of(' '));
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string UnsignedToString(uint32_t value)
{
    return std::to_string(value);
}

std::string Int64ToString(int64_t value)
{
    return std::to_string(value);
}

} // namespace Tiller::Utility::Text
