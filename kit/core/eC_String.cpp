/*
 * Treats a UTF-8 byte string as a sequence of code points. Counting, slicing and decoding all step
 * by SequenceLength, so they agree on where each character starts. Indices are code points, not
 * bytes, and each lookup walks from the start of the string.
 */
#include <kit/eC_String.h>

namespace {

// Length of the UTF-8 sequence starting at text[pos], 1 for a malformed one.
size_t SequenceLength(const std::string& text, size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = 1;
    // Stray continuation bytes, 0xC0, 0xC1 and anything above 0xF4 keep length 1, so a walk always
    // advances and resumes at the next byte.
    if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else if (lead >= 0xE0)
        length = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
        length = 2;
    if (pos + length > text.size())
        return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

} // namespace

eC_String eC_String::FromCodePoint(char32_t cp)
{
    std::string out;
    // Surrogates and values past the Unicode range have no valid UTF-8 form and become U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return eC_String(std::move(out));
}

size_t eC_String::GetLength() const
{
    size_t count = 0;
    for (size_t pos = 0; pos < m_Utf8.size(); pos += SequenceLength(m_Utf8, pos))
        ++count;
    return count;
}

size_t eC_String::ByteOffset(size_t index) const
{
    // An index past the end yields the byte size, which Mid turns into an empty string and
    // CodePointAt into 0.
    size_t pos = 0;
    for (; index > 0 && pos < m_Utf8.size(); --index)
        pos += SequenceLength(m_Utf8, pos);
    return pos;
}

eC_String eC_String::Mid(size_t index, size_t count) const
{
    const size_t begin = ByteOffset(index);
    size_t end = begin;
    // Stops at the end of the text, so an oversized count simply takes the rest.
    for (; count > 0 && end < m_Utf8.size(); --count)
        end += SequenceLength(m_Utf8, end);
    return eC_String(m_Utf8.substr(begin, end - begin));
}

char32_t eC_String::CodePointAt(size_t index) const
{
    const size_t pos = ByteOffset(index);
    if (pos >= m_Utf8.size())
        return 0;
    const size_t length = SequenceLength(m_Utf8, pos);
    const auto lead = static_cast<unsigned char>(m_Utf8[pos]);
    if (length == 1)
        return lead < 0x80 ? char32_t(lead) : char32_t(0xFFFD);
    // The mask strips the length bits from the lead byte: for E2 82 AC it is 0x0F, leaving 2, and
    // the loop builds 0x82, then 0x20AC.
    char32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(m_Utf8[pos + i]) & 0x3F);
    // Overlong three- and four-byte forms and surrogates are malformed.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}
