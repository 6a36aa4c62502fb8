// The byte form in which a value travels between runtime processes: no type information, both
// sides know the tag. Numbers little-endian in their natural width, a bool as one byte, a
// duration as its S7 time word, a string as its buffer in its own encoding.
#pragma once

#include <datamodel/Data.h>
#include <datamodel/VisitorAbs.h>

#include <cstdint>
#include <vector>

namespace Tag::Rpc {

using Bytes = std::vector<std::uint8_t>;

// Replaces the output with the bytes of the constant data object it visits, read under the
// object's lock; the modifiable visits do nothing. A duration of a format other than 0 throws
// kc::Core::E_DURATION_NOT_SUPPORTED and the errors of the S7 time word pass through; the output
// is then as it was.
class ValueToByteSequence final : public DataModel::VisitorAbs
{
public:
    explicit ValueToByteSequence(Bytes& output) : m_Output(output) {}

    // False when the last visit left the output as it was: a text that the string's encoding
    // cannot represent.
    bool IsEncoded() const { return m_Encoded; }

    void Visit(const DataModel::Data<std::vector<unsigned short>>& data) override;
    void Visit(const DataModel::Data<DataModel::Duration>& data) override;
    void Visit(const DataModel::Data<DataModel::String>& data) override;
    void Visit(const DataModel::Data<double>& data) override;
    void Visit(const DataModel::Data<float>& data) override;
    void Visit(const DataModel::Data<std::int64_t>& data) override;
    void Visit(const DataModel::Data<int>& data) override;
    void Visit(const DataModel::Data<short>& data) override;
    void Visit(const DataModel::Data<signed char>& data) override;
    void Visit(const DataModel::Data<std::uint64_t>& data) override;
    void Visit(const DataModel::Data<unsigned int>& data) override;
    void Visit(const DataModel::Data<unsigned short>& data) override;
    void Visit(const DataModel::Data<unsigned char>& data) override;
    void Visit(const DataModel::Data<bool>& data) override;
    void Visit(DataModel::Data<std::vector<unsigned short>>&) override {}
    void Visit(DataModel::Data<DataModel::Duration>&) override {}
    void Visit(DataModel::Data<DataModel::String>&) override {}
    void Visit(DataModel::Data<double>&) override {}
    void Visit(DataModel::Data<float>&) override {}
    void Visit(DataModel::Data<std::int64_t>&) override {}
    void Visit(DataModel::Data<int>&) override {}
    void Visit(DataModel::Data<short>&) override {}
    void Visit(DataModel::Data<signed char>&) override {}
    void Visit(DataModel::Data<std::uint64_t>&) override {}
    void Visit(DataModel::Data<unsigned int>&) override {}
    void Visit(DataModel::Data<unsigned short>&) override {}
    void Visit(DataModel::Data<unsigned char>&) override {}
    void Visit(DataModel::Data<bool>&) override {}

private:
    template <typename T> void Encode(const DataModel::Data<T>& data);

    Bytes& m_Output;
    bool m_Encoded = false;
};

// What a decode did with the data object it visited.
enum class DecodeResult
{
    // Stored; the observers were told.
    Changed,
    // The bytes hold the content the object had: nothing stored, nobody told.
    Unchanged,
    // The object's hold flag is set (a sync write of it runs): nothing stored.
    Held,
    // The byte count is not the type's size (a string: more than its buffer): nothing stored. A
    // short entry is never taken for 0.
    DoesNotFit,
    // The bytes are no text of the string's encoding: nothing stored.
    NotConvertible,
};

// Assigns the modifiable data object it visits from a received byte range, through the object's
// own store: under its lock, telling its observers only when the content changed. The constant
// visits do nothing. A duration of a format other than 0 throws kc::Core::E_DURATION_NOT_SUPPORTED
// and the errors of the S7 time word pass through; a vector of words throws std::runtime_error
// "Assign std::vector not supported". The object is unchanged whenever nothing was stored.
class ByteSequenceToValue final : public DataModel::VisitorAbs
{
public:
    ByteSequenceToValue(const std::uint8_t* first, const std::uint8_t* last)
        : m_First(first), m_Last(last)
    {}

    DecodeResult GetResult() const { return m_Result; }

    void Visit(const DataModel::Data<std::vector<unsigned short>>&) override {}
    void Visit(const DataModel::Data<DataModel::Duration>&) override {}
    void Visit(const DataModel::Data<DataModel::String>&) override {}
    void Visit(const DataModel::Data<double>&) override {}
    void Visit(const DataModel::Data<float>&) override {}
    void Visit(const DataModel::Data<std::int64_t>&) override {}
    void Visit(const DataModel::Data<int>&) override {}
    void Visit(const DataModel::Data<short>&) override {}
    void Visit(const DataModel::Data<signed char>&) override {}
    void Visit(const DataModel::Data<std::uint64_t>&) override {}
    void Visit(const DataModel::Data<unsigned int>&) override {}
    void Visit(const DataModel::Data<unsigned short>&) override {}
    void Visit(const DataModel::Data<unsigned char>&) override {}
    void Visit(const DataModel::Data<bool>&) override {}
    void Visit(DataModel::Data<std::vector<unsigned short>>& data) override;
    void Visit(DataModel::Data<DataModel::Duration>& data) override;
    void Visit(DataModel::Data<DataModel::String>& data) override;
    void Visit(DataModel::Data<double>& data) override;
    void Visit(DataModel::Data<float>& data) override;
    void Visit(DataModel::Data<std::int64_t>& data) override;
    void Visit(DataModel::Data<int>& data) override;
    void Visit(DataModel::Data<short>& data) override;
    void Visit(DataModel::Data<signed char>& data) override;
    void Visit(DataModel::Data<std::uint64_t>& data) override;
    void Visit(DataModel::Data<unsigned int>& data) override;
    void Visit(DataModel::Data<unsigned short>& data) override;
    void Visit(DataModel::Data<unsigned char>& data) override;
    void Visit(DataModel::Data<bool>& data) override;

private:
    template <typename T> void Decode(DataModel::Data<T>& data);

    const std::uint8_t* m_First;
    const std::uint8_t* m_Last;
    // What a visitor that visited nothing reports.
    DecodeResult m_Result = DecodeResult::DoesNotFit;
};

// The data object's bytes into output; false (output unchanged) as IsEncoded above.
bool EncodeValue(const DataModel::DataAbs& data, Bytes& output);
DecodeResult DecodeValue(DataModel::DataAbs& data, const std::uint8_t* first,
                         const std::uint8_t* last);

} // namespace Tag::Rpc
