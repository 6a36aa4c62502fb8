// Fuzzes the decoder of the value bytes that another runtime process sends: the first byte picks
// the tag's type, the rest is the received range. Nothing may crash; a refused range leaves the
// value as it was, and a stored one encodes back to bytes that decode to the same value.
#include "FuzzSupport.h"

#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueBytes.h>

#include <error/Exception.h>

#include <datamodel/StrEncoding.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using Tag::Rpc::DecodeResult;

std::unique_ptr<Tag::Value> MakeValue(std::uint8_t selector)
{
    switch (selector % 16) {
    case 0:
        return std::make_unique<Tag::NumericValueImpl<bool>>(true);
    case 1:
        return std::make_unique<Tag::NumericValueImpl<signed char>>(-5);
    case 2:
        return std::make_unique<Tag::NumericValueImpl<unsigned char>>(5);
    case 3:
        return std::make_unique<Tag::NumericValueImpl<short>>(-5);
    case 4:
        return std::make_unique<Tag::NumericValueImpl<unsigned short>>(5);
    case 5:
        return std::make_unique<Tag::NumericValueImpl<int>>(-5);
    case 6:
        return std::make_unique<Tag::NumericValueImpl<unsigned int>>(5);
    case 7:
        return std::make_unique<Tag::NumericValueImpl<std::int64_t>>(-5);
    case 8:
        return std::make_unique<Tag::NumericValueImpl<std::uint64_t>>(5);
    case 9:
        return std::make_unique<Tag::NumericValueImpl<float>>(0.5f);
    case 10:
        return std::make_unique<Tag::NumericValueImpl<double>>(0.5);
    case 11:
        return std::make_unique<Tag::DurationValue>(0, 1230);
    default: {
        // Strings of UTF-8, UTF-16LE, UTF-16BE and ISO-8859-x with buffers of 0 to 15.
        static constexpr int Encodings[] = {
            DataModel::StrEncoding::Utf8, DataModel::StrEncoding::Utf16Le,
            DataModel::StrEncoding::Utf16Be, DataModel::StrEncoding::Iso8859_2};
        return std::make_unique<Tag::StringValue>(static_cast<std::uint16_t>(selector >> 4),
                                                  Encodings[selector % 16 - 12]);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto value = MakeValue(data[0]);
    const std::string before = value->ToText();
    DecodeResult result = DecodeResult::DoesNotFit;
    try {
        result = Tag::Rpc::DecodeValue(*value->GetData(), data + 1, data + size);
    } catch (const kc::Error::Exception&) {
        // A time word with a digit above 9.
        Fuzz::Check(value->ToText() == before);
        return 0;
    }
    if (result != DecodeResult::Changed && result != DecodeResult::Unchanged) {
        Fuzz::Check(result != DecodeResult::Held);
        Fuzz::Check(value->ToText() == before);
        return 0;
    }

    Tag::Rpc::Bytes bytes;
    Fuzz::Check(Tag::Rpc::EncodeValue(*value->GetData(), bytes));
    const auto copy = MakeValue(data[0]);
    const DecodeResult again =
        Tag::Rpc::DecodeValue(*copy->GetData(), bytes.data(), bytes.data() + bytes.size());
    Fuzz::Check(again == DecodeResult::Changed || again == DecodeResult::Unchanged);
    // A NaN is never equal to itself, but its text is.
    Fuzz::Check(copy->ToText() == value->ToText());
    return 0;
}
