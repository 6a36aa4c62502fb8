// Alignment and endianness settings of a connection.
#pragma once

#include <core/export.h>

namespace kc::Core {

namespace Alignment {

enum Size : int
{
    None = 0,
    Byte = 1,
    Word = 2,
    DWord = 3,
    Siemens = 4,
};

// Bytes of a structure-element alignment: None 0, Byte 1, Word 2, DWord 4. Siemens and unknown
// values throw std::runtime_error("GetInByte: alignment value unknown").
KC_CORE_EXPORT int GetInByte(Size size);

} // namespace Alignment

namespace Endianness {

enum Type : int
{
    Little = 0,
    Big = 1,
};

} // namespace Endianness

} // namespace kc::Core
