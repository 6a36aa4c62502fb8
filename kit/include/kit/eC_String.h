// The kit's string: UTF-8 bytes with code-point indexing for carets and line breaking.
#pragma once

#include <kitcore/export.h>

#include <cstddef>
#include <string>
#include <string_view>

class HALYARD_KIT_EXPORT eC_String
{
public:
    eC_String() = default;
    eC_String(const char* text) : m_Utf8(text ? text : "") {}
    eC_String(const char* text, size_t byteLength)
        : m_Utf8(text ? std::string(text, byteLength) : std::string())
    {}
    eC_String(std::string text) : m_Utf8(std::move(text)) {}
    eC_String(std::string_view text) : m_Utf8(text) {}
    // A single code point.
    static eC_String FromCodePoint(char32_t codePoint);

    const std::string& ToUtf8() const { return m_Utf8; }
    const char* c_str() const { return m_Utf8.c_str(); }
    size_t GetByteLength() const { return m_Utf8.size(); }
    bool IsEmpty() const { return m_Utf8.empty(); }

    // Length in code points. A malformed byte counts as one code point of its own.
    size_t GetLength() const;
    // Byte offset of code point index (clamped to the end).
    size_t ByteOffset(size_t codePointIndex) const;
    // count code points from index; npos takes the rest.
    eC_String Mid(size_t index, size_t count = npos) const;
    // The code point at index; U+FFFD for a malformed sequence, 0 beyond the end.
    char32_t CodePointAt(size_t index) const;

    eC_String& operator+=(const eC_String& other)
    {
        m_Utf8 += other.m_Utf8;
        return *this;
    }
    friend eC_String operator+(eC_String left, const eC_String& right) { return left += right; }
    bool operator==(const eC_String& other) const { return m_Utf8 == other.m_Utf8; }
    bool operator<(const eC_String& other) const { return m_Utf8 < other.m_Utf8; }

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    std::string m_Utf8;
};
