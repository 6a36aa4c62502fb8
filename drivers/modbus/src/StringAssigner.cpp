#include "modbus/StringAssigner.h"

#include "modbus/ErrorIds.h"

#include <datamodel/String.h>

#include <algorithm>

namespace kc::Core::Assigner::detail {

namespace {

using SizeError =
    kc::Error::ExceptionT2<E_STRING__STR_SIZE_EXCEEDS_VALID_RANGE, unsigned, unsigned>;

const PlcEncoding& EncodingOf(const DataModel::String& value)
{
    const PlcEncoding* encoding = FindPlcEncoding(value.GetConcept().GetEncoding());
    if (encoding == nullptr) {
        throw DynamicStringAssignerBase::BadEncoding();
    }
    return *encoding;
}

int TerminationOf(const DataModel::String& value)
{
    const int termination = value.GetConcept().GetTermination();
    if (termination == DataModel::StrTermination::Invalid) {
        throw PlcTerminationInvalid();
    }
    if (termination < 0 || termination > DataModel::StrTermination::FixedSize) {
        throw DynamicStringAssignerBase::BadTermination();
    }
    return termination;
}

Bytes Encode(const PlcEncoding& encoding, const std::string& text)
{
    Bytes bytes;
    if (!EncodeText(encoding, text, bytes)) {
        throw kc::Error::ExceptionT1<E_STRING__UTF_CONVERSION, std::string>(
            ConversionName(encoding, true));
    }
    return bytes;
}

// The PLC may leave anything after the terminator: the text ends at the first zero unit.
const unsigned char* FirstZeroUnit(const PlcEncoding& encoding, const unsigned char* first,
                                   const unsigned char* last)
{
    const auto width = static_cast<std::ptrdiff_t>(encoding.UnitBytes);
    for (const unsigned char* unit = first; last - unit >= width; unit += width) {
        if (std::all_of(unit, unit + width, [](unsigned char b) { return b == 0; })) {
            return unit;
        }
    }
    return last;
}

std::string Decode(const PlcEncoding& encoding, const unsigned char* first,
                   const unsigned char* last)
{
    std::string text;
    if (!DecodeText(encoding, first, FirstZeroUnit(encoding, first, last), text)) {
        throw kc::Error::ExceptionT1<E_STRING__UTF_CONVERSION, std::string>(
            ConversionName(encoding, false));
    }
    return text;
}

} // namespace

unsigned DynamicStringAssignerBase::ImageBytes(const DataModel::String& value)
{
    const PlcEncoding& encoding = EncodingOf(value);
    const unsigned buffer = value.GetConcept().GetBufferBytes();
    switch (TerminationOf(value)) {
    case DataModel::StrTermination::ZeroCharacter:
    case DataModel::StrTermination::LengthPrefix:
        return buffer + encoding.UnitBytes;
    case DataModel::StrTermination::ZeroByte:
        return buffer + 1;
    case DataModel::StrTermination::TwoZeroBytes:
        return buffer + 2;
    default:
        return buffer;
    }
}

Bytes DynamicStringAssignerBase::BuildImage(const DataModel::String& value, bool bigEndian)
{
    const PlcEncoding& encoding = EncodingOf(value);
    const int termination = TerminationOf(value);
    const unsigned buffer = value.GetConcept().GetBufferBytes();
    const unsigned imageBytes = ImageBytes(value);
    Bytes text = Encode(encoding, value.GetText());
    Bytes image;
    if (termination != DataModel::StrTermination::LengthPrefix) {
        text.resize(CharacterBoundary(encoding, text, buffer));
        image = std::move(text);
    } else {
        const auto length = static_cast<unsigned>(text.size());
        const unsigned limit = encoding.UnitBytes == 1 ? 255u : 65535u;
        if (length > buffer) {
            throw SizeError(length, buffer);
        }
        if (length > limit) {
            throw SizeError(length, limit);
        }
        if (encoding.UnitBytes == 1) {
            image.push_back(static_cast<unsigned char>(length));
        } else {
            const unsigned units = length / 2;
            const auto high = static_cast<unsigned char>(units >> 8);
            const auto low = static_cast<unsigned char>(units & 0xFF);
            image = bigEndian ? Bytes{high, low} : Bytes{low, high};
        }
        image.insert(image.end(), text.begin(), text.end());
    }
    image.resize(imageBytes, 0);
    return image;
}

std::string DynamicStringAssignerBase::ReadText(const DataModel::String& description,
                                                const unsigned char* first,
                                                const unsigned char* last, bool bigEndian)
{
    const PlcEncoding& encoding = EncodingOf(description);
    const int termination = TerminationOf(description);
    if (termination != DataModel::StrTermination::LengthPrefix) {
        return Decode(encoding, first, last);
    }
    const Termination::Pascal field{encoding.UnitBytes};
    const auto received = static_cast<unsigned>(last - first);
    if (received < field.FieldBytes) {
        throw kc::Error::ExceptionT0<E_STRING__BUFFER_TOO_SMALL_FOR_PASCAL_SIZE_INFORMATION>();
    }
    unsigned length = first[0];
    if (field.FieldBytes == 2) {
        const unsigned units = bigEndian ? (first[0] << 8) | first[1] : first[0] | (first[1] << 8);
        length = 2 * units;
    }
    if (received < length + field.FieldBytes) {
        throw kc::Error::ExceptionT3<E_STRING__PASCAL_LENGTH_FIELD_TOO_LARGE, unsigned, unsigned,
                                     unsigned>(received, field.FieldBytes, length);
    }
    const unsigned buffer = description.GetConcept().GetBufferBytes();
    if (buffer < length) {
        throw SizeError(length, buffer);
    }
    const unsigned char* text = first + field.FieldBytes;
    return Decode(encoding, text, text + length);
}

} // namespace kc::Core::Assigner::detail
