// The encoding and termination kinds of a string tag's image in PLC memory.
#pragma once

namespace DataModel {

namespace StrEncoding {
// Values are stored in project files and passed to the drivers; they never change.
enum Type : int
{
    Utf8 = 0,
    Utf16Le = 1,
    Utf16Be = 2,
    Iso8859_1 = 3,
    Iso8859_2 = 4,
    Iso8859_3 = 5,
    Iso8859_4 = 6,
    Iso8859_5 = 7,
    Iso8859_7 = 8,
    Iso8859_9 = 9,
    Iso8859_10 = 10,
    Iso8859_13 = 11,
    Iso8859_14 = 12,
    Iso8859_15 = 13,
    Iso8859_16 = 14,
};
constexpr int Count = 15;
} // namespace StrEncoding

namespace StrTermination {
// The data model only stores the kind; the drivers that lay out the image give it its meaning.
enum Type : int
{
    Invalid = 0,
    ZeroCharacter = 1,
    ZeroByte = 2,
    TwoZeroBytes = 3,
    LengthPrefix = 4,
    FixedSize = 5,
};
} // namespace StrTermination

} // namespace DataModel
