// A string tag's value: UTF-8 text plus the description of its image in PLC memory.
#pragma once

#include <datamodel/BitSize.h>
#include <datamodel/StringConcept.h>
#include <datamodel/export.h>

#include <memory>
#include <string>

namespace DataModel {

// The text is always UTF-8 and is not limited to the size; the drivers convert and cut it when
// they build the image. Every constructor sets termination 0 and throws detail::BadEncoding for
// an encoding outside 0 to 14. Constructors with a size reserve the description's reserve bytes
// for the text.
class KC_DATAMODEL_EXPORT String
{
public:
    String();
    explicit String(const std::string& text);
    String(StrEncoding::Type encoding, const std::string& text);
    String(StrEncoding::Type encoding, unsigned int size);
    // Takes the other string's text only, not its description.
    String(StrEncoding::Type encoding, unsigned int size, const String& other);
    String(StrEncoding::Type encoding, unsigned int size, const std::string& text);
    // The first length bytes at data.
    String(StrEncoding::Type encoding, unsigned int size, const char* data, unsigned int length);
    String(const String& other);
    ~String();

    // Assignments replace the text only: the target keeps its encoding, termination and size,
    // which come from the tag's definition.
    String& operator=(const String& other);
    String& operator=(const std::string& text);
    // A null pointer gives an empty text.
    String& operator=(const char* text);
    String& operator=(char character);

    // Resizes the text to length bytes; added bytes are zero.
    void Resize(unsigned int length);
    // Exchanges texts and descriptions.
    void swap(String& other) noexcept;

    const std::string& GetText() const { return m_Text; }
    const detail::StringConcept& GetConcept() const { return *m_Concept; }
    detail::StringConcept& GetConcept() { return *m_Concept; }

private:
    void Reserve();

    std::string m_Text;
    std::unique_ptr<detail::StringConcept> m_Concept; // never null
};

namespace detail {
// 8 times the description's buffer bytes.
KC_DATAMODEL_EXPORT BitSize GetBufferSize(const String& value);
} // namespace detail

} // namespace DataModel
