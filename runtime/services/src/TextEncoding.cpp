/*
 * Measures, cuts and converts UTF-8 text for numbered encodings. Ids 0, 1 and 2 stand for UTF-8,
 * UTF-16LE and UTF-16BE in LengthInEncoding; higher ids select an ISO-8859 page, which is all that
 * ToEncoding handles.
 */
#include "services/TextEncoding.h"

#include <util/Text.h>

namespace Tiller::Utility::Text {

namespace {

// Ids 3 to 14 name the ISO-8859 pages in the order of the converter table.
constexpr unsigned int FirstIsoId = 3;

std::string UpToFirstZero(const std::string& text)
{
    // Without a zero, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

} // namespace

unsigned int Utf8Length(const std::string& text)
{
    return static_cast<unsigned int>(Utf8CharCount(text.data(), text.size()));
}

const char* Utf8CharAt(const std::string& text, std::size_t n)
{
    return Utf8Advance(text.data(), text.size(), n);
}

std::u16string Widen(const std::string& text)
{
    std::u16string wide;
    Utf8ToUtf16Le(text, wide);
    return wide;
}

std::string ToGuiString(const std::string& text)
{
    return text;
}

std::string FromGuiString(const std::string& guiText)
{
    return UpToFirstZero(guiText);
}

std::string Utf8LeftOfCString(const std::string& text, std::size_t n)
{
    return Utf8Left(UpToFirstZero(text), n);
}

std::string ToEncoding(const std::string& text, unsigned int id)
{
    const auto pages = Iso8859Pages();
    // The lower bound comes first because the unsigned subtraction would wrap for ids below 3. An
    // unknown id gives an empty string, the same as empty text.
    if (id < FirstIsoId || id - FirstIsoId >= pages.size()) {
        return {};
    }
    std::string converted;
    pages[id - FirstIsoId].fromUtf8(text, converted);
    return converted;
}

std::u16string ToUtf16Be(const std::string& text)
{
    std::u16string wide;
    Utf8ToUtf16Be(text, wide);
    return wide;
}

// Counts code units, not characters: "é" counts 2 for id 0 but 1 for id 1.
unsigned int LengthInEncoding(const std::string& text, unsigned int id)
{
    switch (id) {
    case 0:
        return static_cast<unsigned int>(text.size());
    case 1:
        return static_cast<unsigned int>(Widen(text).size());
    case 2:
        return static_cast<unsigned int>(ToUtf16Be(text).size());
    default:
        break;
    }
    // The switch has handled 0 to 2, so the subtraction cannot wrap here.
    if (id - FirstIsoId < Iso8859Pages().size()) {
        return static_cast<unsigned int>(ToEncoding(text, id).size());
    }
    // Tells an unknown id apart from a text of length 0.
    return 0xFFFFFFFFu;
}

} // namespace Tiller::Utility::Text
