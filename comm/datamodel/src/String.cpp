#include "datamodel/String.h"

#include <utility>

namespace DataModel {

namespace {

std::unique_ptr<detail::StringConcept> MakeConcept(StrEncoding::Type encoding, unsigned int size)
{
    return detail::StringModelFactory::Create(encoding, StrTermination::Invalid, size);
}

} // namespace

String::String() : m_Concept(MakeConcept(StrEncoding::Utf8, 0)) {}

String::String(const std::string& text) : m_Text(text), m_Concept(MakeConcept(StrEncoding::Utf8, 0))
{}

String::String(StrEncoding::Type encoding, const std::string& text)
    : m_Text(text), m_Concept(MakeConcept(encoding, 0))
{}

String::String(StrEncoding::Type encoding, unsigned int size)
    : m_Concept(MakeConcept(encoding, size))
{
    Reserve();
}

String::String(StrEncoding::Type encoding, unsigned int size, const String& other)
    : m_Text(other.m_Text), m_Concept(MakeConcept(encoding, size))
{
    Reserve();
}

String::String(StrEncoding::Type encoding, unsigned int size, const std::string& text)
    : m_Text(text), m_Concept(MakeConcept(encoding, size))
{
    Reserve();
}

String::String(StrEncoding::Type encoding, unsigned int size, const char* data, unsigned int length)
    : m_Text(data, length), m_Concept(MakeConcept(encoding, size))
{
    Reserve();
}

String::String(const String& other) : m_Text(other.m_Text), m_Concept(other.m_Concept->Clone()) {}

String::~String() = default;

String& String::operator=(const String& other)
{
    m_Text = other.m_Text;
    return *this;
}

String& String::operator=(const std::string& text)
{
    m_Text = text;
    return *this;
}

String& String::operator=(const char* text)
{
    if (text == nullptr) {
        m_Text.clear();
    } else {
        m_Text = text;
    }
    return *this;
}

String& String::operator=(char character)
{
    m_Text.assign(1, character);
    return *this;
}

void String::Resize(unsigned int length)
{
    m_Text.resize(length, '\0');
}

void String::swap(String& other) noexcept
{
    m_Text.swap(other.m_Text);
    m_Concept.swap(other.m_Concept);
}

// reserve never shortens the text, so it may follow the text being set.
void String::Reserve()
{
    m_Text.reserve(m_Concept->GetReserveBytes());
}

namespace detail {

BitSize GetBufferSize(const String& value)
{
    return static_cast<BitSize>(8 * value.GetConcept().GetBufferBytes());
}

} // namespace detail

} // namespace DataModel
