#include "datamodel/StringConcept.h"

#include <array>
#include <utility>

namespace DataModel::detail {

BadEncoding::BadEncoding() : std::logic_error("The encoding is not supported") {}

BadEncoding::~BadEncoding() = default;

StringConcept::StringConcept(StrTermination::Type termination, unsigned int size)
    : m_Termination(termination), m_Size(size)
{}

StringConcept::~StringConcept() = default;

StrTermination::Type StringConcept::GetTermination() const
{
    return m_Termination;
}

unsigned int StringConcept::GetSize() const
{
    return m_Size;
}

unsigned int StringConcept::GetBufferBytes() const
{
    return GetUnitBytes() * m_Size;
}

void StringConcept::SetTermination(StrTermination::Type termination)
{
    m_Termination = termination;
}

namespace {

// A UTF-8 character takes up to 4 bytes for one UTF-16 unit and up to 2 for one byte of an
// ISO-8859 page; a UTF-8 image holds the UTF-8 text itself.
constexpr unsigned int UnitBytesOf(StrEncoding::Type encoding)
{
    return encoding == StrEncoding::Utf16Le || encoding == StrEncoding::Utf16Be ? 2 : 1;
}

constexpr unsigned int ReserveFactorOf(StrEncoding::Type encoding)
{
    if (encoding == StrEncoding::Utf8) {
        return 1;
    }
    return UnitBytesOf(encoding) == 2 ? 4 : 2;
}

template <StrEncoding::Type Encoding> class EncodedStringConcept final : public StringConcept
{
public:
    using StringConcept::StringConcept;

    std::unique_ptr<StringConcept> Clone() const override
    {
        return std::make_unique<EncodedStringConcept>(*this);
    }
    StrEncoding::Type GetEncoding() const override { return Encoding; }
    unsigned int GetUnitBytes() const override { return UnitBytesOf(Encoding); }
    unsigned int GetReserveBytes() const override { return ReserveFactorOf(Encoding) * GetSize(); }
};

using Creator = std::unique_ptr<StringConcept> (*)(StrTermination::Type, unsigned int);

template <int Encoding>
std::unique_ptr<StringConcept> CreateEncoded(StrTermination::Type termination, unsigned int size)
{
    return std::make_unique<EncodedStringConcept<static_cast<StrEncoding::Type>(Encoding)>>(
        termination, size);
}

template <int... Encodings>
constexpr std::array<Creator, sizeof...(Encodings)>
MakeCreators(std::integer_sequence<int, Encodings...>)
{
    return {&CreateEncoded<Encodings>...};
}

constexpr auto Creators = MakeCreators(std::make_integer_sequence<int, StrEncoding::Count>());

} // namespace

std::unique_ptr<StringConcept> StringModelFactory::Create(StrEncoding::Type encoding,
                                                          StrTermination::Type termination,
                                                          unsigned int size)
{
    const int index = static_cast<int>(encoding);
    if (index < 0 || index >= StrEncoding::Count) {
        throw BadEncoding();
    }
    return Creators[static_cast<std::size_t>(index)](termination, size);
}

} // namespace DataModel::detail
