#include "services/Blowfish.h"

// The low-level Blowfish interface is marked deprecated in OpenSSL 3 in favour of EVP, whose
// Blowfish needs the legacy provider; the key schedule and block function are all we need.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <algorithm>
#include <stdexcept>

namespace Tiller::Utility {

namespace {

constexpr std::size_t MaxKeyBytes = 56;
constexpr std::size_t BlockBytes = 8;

std::uint32_t ReadLittleEndian(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteLittleEndian(std::uint32_t word, std::uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

} // namespace

struct Blowfish::Schedule
{
    BF_KEY key;
};

Blowfish::Blowfish(const std::uint8_t* key, std::size_t length) : m_Schedule(new Schedule)
{
    if (length > MaxKeyBytes) {
        throw static_cast<int>(MaxKeyBytes);
    }
    // The schedule reads the key cyclically and would read past an empty one.
    if (length == 0 || key == nullptr) {
        throw std::invalid_argument("Blowfish key is empty");
    }
    BF_set_key(&m_Schedule->key, static_cast<int>(length), key);
}

Blowfish::~Blowfish() = default;

void Blowfish::SetBlock(std::uint32_t left, std::uint32_t right)
{
    m_Left = left;
    m_Right = right;
}

void Blowfish::EncryptBlock()
{
    BF_LONG block[2] = {m_Left, m_Right};
    BF_encrypt(block, &m_Schedule->key);
    m_Left = static_cast<std::uint32_t>(block[0]);
    m_Right = static_cast<std::uint32_t>(block[1]);
}

std::unique_ptr<std::uint8_t[]> Blowfish::EncryptBuffer(const std::uint8_t* input,
                                                        std::size_t length, std::size_t& outLength)
{
    const std::size_t padded = (length + BlockBytes - 1) / BlockBytes * BlockBytes;
    auto output = std::make_unique<std::uint8_t[]>(padded);
    if (length > 0) {
        std::copy(input, input + length, output.get());
        const auto pad = static_cast<std::uint8_t>(input[length - 1] ^ 0xCC);
        std::fill(output.get() + length, output.get() + padded, pad);
    }
    for (std::size_t offset = 0; offset < padded; offset += BlockBytes) {
        std::uint8_t* block = output.get() + offset;
        SetBlock(ReadLittleEndian(block), ReadLittleEndian(block + 4));
        EncryptBlock();
        WriteLittleEndian(m_Left, block);
        WriteLittleEndian(m_Right, block + 4);
    }
    outLength = padded;
    return output;
}

} // namespace Tiller::Utility
