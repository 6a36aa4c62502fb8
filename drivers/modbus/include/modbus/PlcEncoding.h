// UTF-8 texts to and from the bytes of a PLC string encoding, chosen by encoding id.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kc::Core::Assigner::detail {

using Bytes = std::vector<unsigned char>;

struct PlcEncoding
{
    int Id;
    const char* Name;    // the character-set name, "UTF-8", "UTF-16LE", "ISO-8859-1", ...
    unsigned UnitBytes;  // 2 for UTF-16, else 1
    bool BigEndianUnits; // UTF-16BE
};

// Null for an id outside 0 to 14.
const PlcEncoding* FindPlcEncoding(int id);

// The text in the encoding; false when it holds a character the encoding cannot hold or is not
// valid UTF-8. A UTF-8 target takes the bytes unchanged.
bool EncodeText(const PlcEncoding& encoding, const std::string& utf8, Bytes& out);
// The text the bytes hold, as UTF-8; false on a sequence the encoding does not define (and, for a
// UTF-8 source, on invalid UTF-8). An odd trailing byte of a UTF-16 source is not a unit and is
// ignored.
bool DecodeText(const PlcEncoding& encoding, const unsigned char* first, const unsigned char* last,
                std::string& utf8);

// How many of the first bytes make whole characters, at most limit: a cut there splits no UTF-8
// sequence and no UTF-16 surrogate pair.
std::size_t CharacterBoundary(const PlcEncoding& encoding, const Bytes& text, std::size_t limit);

// "UTF-8 -> UTF-16-LE", "ISO-8859-1 -> UTF-8": the conversion named in messages.
std::string ConversionName(const PlcEncoding& encoding, bool toPlc);

} // namespace kc::Core::Assigner::detail
