// The Blowfish block cipher with the buffer form that the user file's password digests use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tiller::Utility {

class Blowfish
{
public:
    // Published initial tables, then the published key schedule (key bytes taken cyclically, four
    // at a time, most significant first). A key longer than 56 bytes throws the int 56; an empty
    // key throws std::invalid_argument.
    Blowfish(const std::uint8_t* key, std::size_t length);
    ~Blowfish();
    Blowfish(const Blowfish&) = delete;
    Blowfish& operator=(const Blowfish&) = delete;

    void SetBlock(std::uint32_t left, std::uint32_t right);
    std::uint32_t GetLeft() const { return m_Left; }
    std::uint32_t GetRight() const { return m_Right; }
    // Encrypts the current block in place (16 rounds).
    void EncryptBlock();

    // Pads the data to the next multiple of 8 bytes with bytes equal to its last byte xor 0xCC
    // (none when it is one already) and encrypts each 8-byte block on its own, each half read
    // and written as a 32-bit little-endian word. outLength receives the padded length; an empty
    // input gives an empty array. Stored user files depend on exactly this output.
    std::unique_ptr<std::uint8_t[]> EncryptBuffer(const std::uint8_t* input, std::size_t length,
                                                  std::size_t& outLength);

private:
    struct Schedule;
    std::unique_ptr<Schedule> m_Schedule; // the P-array and the four S-boxes
    std::uint32_t m_Left = 0;
    std::uint32_t m_Right = 0;
};

} // namespace Tiller::Utility
