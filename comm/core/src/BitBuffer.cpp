#include "core/BitBuffer.h"

#include <algorithm>
#include <cstddef>

namespace kc::Core::detail {

void RightShiftBuffer(Bytes& buffer, unsigned int bits)
{
    const size_t whole = bits / 8;
    if (whole > 0) {
        buffer.erase(buffer.begin(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(std::min(whole, buffer.size())));
    }
    const unsigned int k = bits % 8;
    if (buffer.empty() || k == 0) {
        return;
    }
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (i > 0) {
            buffer[i - 1] |= static_cast<unsigned char>(buffer[i] << (8 - k));
        }
        buffer[i] = static_cast<unsigned char>(buffer[i] >> k);
    }
}

void LeftShiftBuffer(Bytes& buffer, unsigned int bits)
{
    const unsigned int k = bits % 8;
    if (k != 0) {
        buffer.push_back(0);
        unsigned char carry = 0;
        for (auto& byte : buffer) {
            const auto out = static_cast<unsigned char>(byte >> (8 - k));
            byte = static_cast<unsigned char>((byte << k) | carry);
            carry = out;
        }
    }
    const size_t whole = bits / 8;
    if (whole > 0) {
        buffer.insert(buffer.begin(), whole, 0);
    }
}

namespace {

// Replaces `count` (1 to 8) bits of the destination at bit position `position` with the low
// bits of value; the bits around them stay.
void WriteBits(Bytes& destination, int64_t position, unsigned int value, unsigned int count)
{
    const auto byte = static_cast<size_t>(position / 8);
    const unsigned int shift = static_cast<unsigned int>(position % 8);
    const unsigned int mask = ((1u << count) - 1u) << shift;
    const unsigned int shifted = (value << shift) & mask;
    destination[byte] = static_cast<unsigned char>((destination[byte] & ~mask) | shifted);
    if (shift + count > 8) {
        destination[byte + 1] =
            static_cast<unsigned char>((destination[byte + 1] & ~(mask >> 8)) | (shifted >> 8));
    }
}

} // namespace

BitSize Copy(BitSize count, const Bytes& source, BitSize sourcePosition, Bytes& destination,
             BitSize destinationPosition)
{
    const int64_t available = 8 * static_cast<int64_t>(source.size());
    if (count <= 0 || sourcePosition < 0 || destinationPosition < 0 ||
        sourcePosition >= available) {
        return 0;
    }
    count = static_cast<BitSize>(std::min<int64_t>(count, available - sourcePosition));

    const int64_t end = static_cast<int64_t>(destinationPosition) + count;
    const auto needed = static_cast<size_t>((end + 7) / 8);
    if (destination.size() < needed) {
        destination.resize(needed, 0);
    }

    const auto first = static_cast<size_t>(sourcePosition / 8);
    const unsigned int offset = static_cast<unsigned int>(sourcePosition % 8);
    const auto spanned = static_cast<size_t>((offset + count + 7) / 8);
    Bytes aligned(source.begin() + static_cast<std::ptrdiff_t>(first),
                  source.begin() +
                      static_cast<std::ptrdiff_t>(std::min(first + spanned, source.size())));
    RightShiftBuffer(aligned, offset);

    int64_t position = destinationPosition;
    size_t index = 0;
    for (BitSize n = count / 8; n > 0; --n, ++index, position += 8) {
        WriteBits(destination, position, aligned[index], 8);
    }
    const unsigned int rest = static_cast<unsigned int>(count % 8);
    if (rest != 0) {
        WriteBits(destination, position, aligned[index], rest);
    }
    return count;
}

} // namespace kc::Core::detail
