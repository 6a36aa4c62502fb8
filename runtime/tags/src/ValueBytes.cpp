/*
 * Converts tag data objects to byte sequences and back. EncodeValue and DecodeValue pass a visitor
 * to the data object's Accept, and the Visit overload for its type does the work. Numbers travel
 * in little-endian order at their exact width, strings in their own encoding, padded with zeros to
 * the buffer size. The encoder reports through a flag, the decoder through a DecodeResult, and
 * unsupported types or formats throw. Decoded values are checked first and reach the data object
 * only through Store.
 */
#include <tags/ObservedData.h>
#include <tags/S7Time.h>
#include <tags/ValueBytes.h>

#include <util/Text.h>

#include <datamodel/StrEncoding.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Tag::Rpc {

namespace {

namespace Text = Tiller::Utility::Text;
namespace StrEncoding = DataModel::StrEncoding;

// The language leaves sizeof(bool) to the implementation, so the width of a bool is fixed at one
// byte here.
template <typename T> constexpr std::size_t ByteCount = std::is_same_v<T, bool> ? 1 : sizeof(T);

// Maps a size to the unsigned integer of that size, so floating-point values can be shifted like
// integers. The primary template has no definition, so a type of any other size fails to compile.
template <std::size_t N> struct BitsOf;
template <> struct BitsOf<1>
{
    using Type = std::uint8_t;
};
template <> struct BitsOf<2>
{
    using Type = std::uint16_t;
};
template <> struct BitsOf<4>
{
    using Type = std::uint32_t;
};
template <> struct BitsOf<8>
{
    using Type = std::uint64_t;
};

template <typename T> void WriteLittleEndian(T value, std::uint8_t* out)
{
    if constexpr (std::is_same_v<T, bool>) {
        out[0] = value ? 1 : 0;
    } else {
        // The bit pattern is taken unchanged and split by shifts, which makes the result
        // independent of the host's byte order. The 16-bit value 0x1234 gives 34 12, and the float
        // 1.0 (0x3F800000) gives 00 00 80 3F.
        const auto bits = std::bit_cast<typename BitsOf<sizeof(T)>::Type>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

template <typename T> T ReadLittleEndian(const std::uint8_t* in)
{
    if constexpr (std::is_same_v<T, bool>) {
        // Any non-zero byte reads as true, although writing produces only 0 or 1.
        return in[0] != 0;
    } else {
        using Bits = typename BitsOf<sizeof(T)>::Type;
        Bits bits = 0;
        // Each byte is widened to Bits before the shift; without that, the upper four bytes of a
        // 64-bit value would be shifted beyond the width of int.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<Bits>(bits | static_cast<Bits>(in[i]) << (8 * i));
        return std::bit_cast<T>(bits);
    }
}

bool IsUtf16(StrEncoding::Type encoding)
{
    return encoding == StrEncoding::Utf16Le || encoding == StrEncoding::Utf16Be;
}

const Text::Iso8859Page* PageOf(StrEncoding::Type encoding)
{
    const auto pages = Text::Iso8859Pages();
    // Relies on the ISO 8859 encodings being numbered in the order of the page table. An encoding
    // below the first one wraps to a huge index, so the single range check covers both ends and
    // yields null.
    const auto index = static_cast<std::size_t>(encoding - StrEncoding::Iso8859_1);
    return index < pages.size() ? &pages[index] : nullptr;
}

// The UTF-8 text in the string's encoding; false when the encoding cannot represent it.
bool ToEncoding(const std::string& text, StrEncoding::Type encoding, std::string& bytes)
{
    if (encoding == StrEncoding::Utf8) {
        bytes = text;
        return true;
    }
    if (IsUtf16(encoding)) {
        // A UTF-16BE text keeps the bytes in the order iconv wrote them: the image's order.
        std::u16string wide;
        const bool converted = encoding == StrEncoding::Utf16Le ? Text::Utf8ToUtf16Le(text, wide)
                                                                : Text::Utf8ToUtf16Be(text, wide);
        // The bytes are assigned even when the conversion failed, so callers must use them only on
        // a true result.
        bytes.assign(reinterpret_cast<const char*>(wide.data()), 2 * wide.size());
        return converted;
    }
    const Text::Iso8859Page* page = PageOf(encoding);
    return page != nullptr && page->fromUtf8(text, bytes);
}

bool FromEncoding(const std::string& bytes, StrEncoding::Type encoding, std::string& text)
{
    if (encoding == StrEncoding::Utf8) {
        text = bytes;
        return Text::IsValidUtf8(text);
    }
    if (IsUtf16(encoding)) {
        // Halving the size would silently drop an odd last byte; the string decoder rejects odd
        // sizes before it gets here.
        std::u16string wide(bytes.size() / 2, u'\0');
        std::memcpy(wide.data(), bytes.data(), 2 * wide.size());
        return encoding == StrEncoding::Utf16Le ? Text::Utf16LeToUtf8(wide, text)
                                                : Text::Utf16BeToUtf8(wide, text);
    }
    const Text::Iso8859Page* page = PageOf(encoding);
    return page != nullptr && page->toUtf8(bytes, text);
}

// Cuts the encoded text to size bytes without splitting a character, so that what the other side
// receives is a text of the encoding.
void CutToSize(std::string& bytes, StrEncoding::Type encoding, std::size_t size)
{
    if (bytes.size() <= size)
        return;
    bytes.resize(size);
    if (encoding == StrEncoding::Utf8) {
        bytes = Text::DropIncompleteUtf8Tail(bytes);
    } else if (IsUtf16(encoding) && bytes.size() >= 2) {
        // A last unit of 0xD800 to 0xDBFF is the first half of a surrogate pair whose second half
        // was cut off, so it goes too. For example, U+0041 U+1F600 in UTF-16LE is 41 00 3D D8 00
        // DE; cut to four bytes it ends in 3D D8, the high byte is D8, and 41 00 remains.
        const std::size_t last = bytes.size() - 2;
        const auto high =
            static_cast<unsigned char>(bytes[encoding == StrEncoding::Utf16Le ? last + 1 : last]);
        if (high >= 0xD8 && high <= 0xDB)
            bytes.resize(last);
    }
}

// The data object's own store: under its lock, observers told only of a change. A data object
// of the tag model whose hold flag is set is not assigned.
template <typename T> DecodeResult Store(DataModel::Data<T>& data, const T& value)
{
    if (auto* observed = dynamic_cast<ObservedData<T>*>(&data)) {
        // Tested before any comparison, so a held object answers Held even if the new value equals
        // the current one.
        if (observed->IsHeld())
            return DecodeResult::Held;
        return observed->Store(value) ? DecodeResult::Changed : DecodeResult::Unchanged;
    }
    // The guard lasts until the return, so comparison and assignment form one step and
    // NotifyChanged runs with the lock held.
    std::lock_guard guard(data.GetLock());
    if (DataModel::detail::SameContent(data.Value(), value))
        return DecodeResult::Unchanged;
    data.Value() = value;
    data.NotifyChanged();
    return DecodeResult::Changed;
}

[[noreturn]] void DurationNotSupported()
{
    throw kc::Error::ExceptionT0<kc::Core::E_DURATION_NOT_SUPPORTED>();
}

} // namespace

template <typename T> void ValueToByteSequence::Encode(const DataModel::Data<T>& data)
{
    // Cleared first and set only at the end, so an exception on the way leaves the encoder
    // reporting failure. The other encoding methods follow the same order.
    m_Encoded = false;
    const T value = data.GetValue();
    m_Output.resize(ByteCount<T>);
    WriteLittleEndian(value, m_Output.data());
    m_Encoded = true;
}

// Two bytes per element and no length prefix: the words 1 and 0x0203 become 01 00 03 02. An empty
// vector gives an empty output and still counts as encoded.
void ValueToByteSequence::Visit(const DataModel::Data<std::vector<unsigned short>>& data)
{
    m_Encoded = false;
    const std::vector<unsigned short> words = data.GetValue();
    m_Output.resize(2 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        WriteLittleEndian(words[i], m_Output.data() + 2 * i);
    m_Encoded = true;
}

void ValueToByteSequence::Visit(const DataModel::Data<DataModel::Duration>& data)
{
    m_Encoded = false;
    const DataModel::Duration duration = data.GetValue();
    // Only format 0 has a two-byte form here; other formats throw instead of returning with the
    // flag cleared.
    if (duration.GetFormat() != 0)
        DurationNotSupported();
    const std::uint16_t word = DurationToS7Time(duration);
    m_Output.resize(2);
    WriteLittleEndian(word, m_Output.data());
    m_Encoded = true;
}

void ValueToByteSequence::Visit(const DataModel::Data<DataModel::String>& data)
{
    m_Encoded = false;
    const DataModel::String string = data.GetValue();
    const auto encoding = string.GetConcept().GetEncoding();
    const std::size_t size = string.GetConcept().GetBufferBytes();
    std::string bytes;
    // A text the encoding cannot represent leaves m_Output untouched and the flag false.
    if (!ToEncoding(string.GetText(), encoding, bytes))
        return;
    // Cutting comes before the padding, so the resize below can only add zeros and never splits a
    // character. In UTF-8 with a buffer of 4, "AB" becomes 41 42 00 00.
    CutToSize(bytes, encoding, size);
    m_Output.assign(bytes.begin(), bytes.end());
    m_Output.resize(size, 0);
    m_Encoded = true;
}

// Every arithmetic type has its own overload, and the shared template takes the width from it: a
// short fills two bytes, a double eight.
void ValueToByteSequence::Visit(const DataModel::Data<double>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<float>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<std::int64_t>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<int>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<short>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<signed char>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<std::uint64_t>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<unsigned int>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<unsigned short>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<unsigned char>& data)
{
    Encode(data);
}
void ValueToByteSequence::Visit(const DataModel::Data<bool>& data)
{
    Encode(data);
}

template <typename T> void ByteSequenceToValue::Decode(DataModel::Data<T>& data)
{
    // The length must match exactly, with no widening or truncation: two bytes offered to a
    // four-byte int give DoesNotFit, and the data object is not touched.
    if (static_cast<std::size_t>(m_Last - m_First) != ByteCount<T>) {
        m_Result = DecodeResult::DoesNotFit;
        return;
    }
    m_Result = Store(data, ReadLittleEndian<T>(m_First));
}

// Word arrays can be encoded but not decoded; this throws whatever the bytes are.
void ByteSequenceToValue::Visit(DataModel::Data<std::vector<unsigned short>>&)
{
    throw std::runtime_error("Assign std::vector not supported");
}

void ByteSequenceToValue::Visit(DataModel::Data<DataModel::Duration>& data)
{
    DataModel::Duration duration = data.GetValue();
    // The format is checked before the length, so an unsupported format throws even when the byte
    // count is wrong too.
    if (duration.GetFormat() != 0)
        DurationNotSupported();
    if (m_Last - m_First != 2) {
        m_Result = DecodeResult::DoesNotFit;
        return;
    }
    const std::uint16_t word = ReadLittleEndian<std::uint16_t>(m_First);
    S7TimeToDuration({&word, 1}, duration);
    m_Result = Store(data, duration);
}

void ByteSequenceToValue::Visit(DataModel::Data<DataModel::String>& data)
{
    // Works on a copy of the current value, which supplies the encoding and buffer size that the
    // bytes are checked against. The data object itself changes only in Store.
    DataModel::String string = data.GetValue();
    const auto encoding = string.GetConcept().GetEncoding();
    const std::size_t unit = IsUtf16(encoding) ? 2 : 1;
    const auto size = static_cast<std::size_t>(m_Last - m_First);
    // Fewer bytes than the buffer holds are accepted, so a sender may leave out the padding.
    if (size > string.GetConcept().GetBufferBytes()) {
        m_Result = DecodeResult::DoesNotFit;
        return;
    }
    if (size % unit != 0) {
        m_Result = DecodeResult::NotConvertible;
        return;
    }
    // The padding: zero units at the end (a zero byte may belong to a UTF-16 character).
    std::size_t length = size;
    // In UTF-16LE, 41 00 00 00 loses its last unit and keeps 41 00, where trimming single bytes
    // would leave just 41. Input of only zeros, or none at all, ends with length 0 and an empty
    // text. Zero units before the last character are kept.
    while (length >= unit && std::all_of(m_First + length - unit, m_First + length,
                                         [](std::uint8_t byte) { return byte == 0; }))
        length -= unit;
    std::string text;
    if (!FromEncoding(std::string(m_First, m_First + length), encoding, text)) {
        m_Result = DecodeResult::NotConvertible;
        return;
    }
    string = text;
    m_Result = Store(data, string);
}

// As in the encoder, the target's type alone decides how many bytes are expected; the sequence
// carries no type information.
void ByteSequenceToValue::Visit(DataModel::Data<double>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<float>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<std::int64_t>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<int>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<short>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<signed char>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<std::uint64_t>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<unsigned int>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<unsigned short>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<unsigned char>& data)
{
    Decode(data);
}
void ByteSequenceToValue::Visit(DataModel::Data<bool>& data)
{
    Decode(data);
}

// The output is meaningful only when this returns true. Exceptions from the visitor are not caught
// here.
bool EncodeValue(const DataModel::DataAbs& data, Bytes& output)
{
    ValueToByteSequence encoder(output);
    data.Accept(encoder);
    return encoder.IsEncoded();
}

// The bytes are the half-open range from first up to, but not including, last. Both pointers must
// belong to the same buffer, as the size is their difference.
DecodeResult DecodeValue(DataModel::DataAbs& data, const std::uint8_t* first,
                         const std::uint8_t* last)
{
    ByteSequenceToValue decoder(first, last);
    data.Accept(decoder);
    return decoder.GetResult();
}

} // namespace Tag::Rpc
