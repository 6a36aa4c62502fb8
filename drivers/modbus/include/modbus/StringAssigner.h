// The PLC image of a string data object for every encoding and termination, in both directions.
#pragma once

#include <modbus/PlcEncoding.h>

#include <stdexcept>
#include <string>

namespace DataModel {
class String;
}

namespace kc::Core::Assigner {

class PlcTerminationInvalid : public std::runtime_error
{
public:
    PlcTerminationInvalid() : std::runtime_error("PLC termination invalid") {}
};

namespace Termination {
// The length-prefixed kinds: a field of one character before the text.
struct Pascal
{
    unsigned FieldBytes;
};
} // namespace Termination

namespace detail {

// Image per termination (W the character width, BufferSize W times the string's size):
//   1 zero character   BufferSize + W   text, zero bytes
//   2 one zero byte    BufferSize + 1   text, zero bytes
//   3 two zero bytes   BufferSize + 2   text, zero bytes
//   4 length prefix    BufferSize + W   length field, text, zero bytes
//   5 fixed size       BufferSize       text, zero bytes
// The length field counts bytes (W 1) or UTF-16 code units (W 2, in the assigner's byte order).
class DynamicStringAssignerBase
{
public:
    class BadTermination : public std::runtime_error
    {
    public:
        BadTermination()
            : std::runtime_error("DynamicStringAssigner: found invalid string termination")
        {}
    };
    class BadEncoding : public std::runtime_error
    {
    public:
        BadEncoding() : std::runtime_error("DynamicStringAssigner: found invalid string encoding")
        {}
    };

    // Image size in bytes of the string's description.
    static unsigned ImageBytes(const DataModel::String& value);
    // The image of the string's text. A text longer than the room before the terminator is cut
    // at a character boundary; a length-prefixed text that does not fit is an error.
    static Bytes BuildImage(const DataModel::String& value, bool bigEndian);
    // The text that the PLC bytes hold for the string's description, up to the first zero
    // character.
    static std::string ReadText(const DataModel::String& description, const unsigned char* first,
                                const unsigned char* last, bool bigEndian);
};

} // namespace detail

} // namespace kc::Core::Assigner
