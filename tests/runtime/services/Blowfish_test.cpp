/*
 * Checks the cipher on two levels: single blocks given as two 32-bit halves, and whole buffers of
 * bytes. The block tests compare with published results. The buffer tests build on them and fix
 * the byte order of the halves, the padding up to eight bytes and the length reported back. A
 * cipher object is set up once with its key and can then encrypt several buffers in turn.
 */
#include <services/Blowfish.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using Tiller::Utility::Blowfish;

namespace {

// Takes two digits for each byte; a single digit left at the end is ignored.
std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Expects at most eight digits, because a larger value would lose its upper bits in the cast.
std::uint32_t Word(const std::string& hex)
{
    return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
}

std::vector<std::uint8_t> Encrypt(Blowfish& cipher, const std::vector<std::uint8_t>& input,
                                  std::size_t expectedLength)
{
    // A value no test expects, so a call that leaves the length unset is noticed.
    std::size_t outLength = 12345;
    auto output = cipher.EncryptBuffer(input.data(), input.size(), outLength);
    EXPECT_EQ(outLength, expectedLength);
    // Copies the result into a vector, so the returned array can be released here and the callers
    // can compare by value.
    return std::vector<std::uint8_t>(output.get(), output.get() + outLength);
}

struct Vector
{
    const char* key;
    const char* plain;
    const char* cipher;
};

// GoogleTest finds this function through the namespace of Vector and uses it to describe a failing
// parameter. Without it the report would show the raw bytes of the struct, which are only
// pointers.
void PrintTo(const Vector& v, std::ostream* os)
{
    *os << "key " << v.key << " plain " << v.plain;
}

class BlowfishVectorTest : public ::testing::TestWithParam<Vector>
{
};

// The published ECB vectors, blocks read big-endian as the cipher defines them.
TEST_P(BlowfishVectorTest, EncryptBlockGivesThePublishedCiphertext)
{
    const Vector v = GetParam();
    const auto key = FromHex(v.key);
    Blowfish cipher(key.data(), key.size());
    const std::string plain = v.plain;
    const std::string expected = v.cipher;
    // The first eight digits form the left half and the next eight the right one.
    cipher.SetBlock(Word(plain.substr(0, 8)), Word(plain.substr(8, 8)));
    cipher.EncryptBlock();
    EXPECT_EQ(cipher.GetLeft(), Word(expected.substr(0, 8)));
    EXPECT_EQ(cipher.GetRight(), Word(expected.substr(8, 8)));
}

INSTANTIATE_TEST_SUITE_P(
    Published, BlowfishVectorTest,
    ::testing::Values(Vector{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
                      Vector{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                      Vector{"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
                      Vector{"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
                      Vector{"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
                      Vector{"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
                      Vector{"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
                      // Short and long keys exercise the cyclic key schedule.
                      Vector{"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
                      Vector{"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
                      Vector{"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
                             "05044B62FA52D080"}));

TEST(Blowfish, BufferReadsAndWritesLittleEndianHalves)
{
    // The published vector 3000000000000000 / 1000000000000001, with each half stored
    // little-endian: left 0x10000000, right 0x00000001.
    const auto key = FromHex("3000000000000000");
    Blowfish cipher(key.data(), key.size());
    // Bytes 00 00 00 10 are read as 0x10000000 and 01 00 00 00 as 1. The result halves 7D856F9A
    // and 613063F2 are written lowest byte first, as 9A6F857D and F2633061.
    EXPECT_EQ(Encrypt(cipher, FromHex("0000001001000000"), 8), FromHex("9A6F857DF2633061"));

    const auto zeroKey = FromHex("0000000000000000");
    Blowfish zero(zeroKey.data(), zeroKey.size());
    // Two equal input blocks give the same eight bytes twice, so no block depends on the one
    // before it.
    EXPECT_EQ(Encrypt(zero, FromHex("00000000000000000000000000000000"), 16),
              FromHex("4597F94E78DD98614597F94E78DD9861"));
}

TEST(Blowfish, OutputLengthIsTheNextMultipleOfEight)
{
    const auto key = FromHex("0123456789ABCDEF");
    Blowfish cipher(key.data(), key.size());
    // A length that is already a multiple of eight gains no extra padding block: 8 stays 8, while
    // 9 becomes 16. The result alone therefore does not tell how long the input was.
    const std::vector<std::pair<std::size_t, std::size_t>> lengths = {
        {1, 8}, {7, 8}, {8, 8}, {9, 16}, {16, 16}, {20, 24}, {23, 24}, {24, 24}, {25, 32}};
    for (const auto& [in, out] : lengths) {
        SCOPED_TRACE(in);
        Encrypt(cipher, std::vector<std::uint8_t>(in, 0x41), out);
    }
}

TEST(Blowfish, PaddingRepeatsTheLastByteXorCC)
{
    const auto key = FromHex("FEDCBA9876543210");
    Blowfish cipher(key.data(), key.size());
    // Twelve bytes leave four to fill. The last one is 0x0F, and 0x0F xor 0xCC is 0xC3, so the
    // second block ends in four bytes of C3.
    std::vector<std::uint8_t> data = FromHex("0102030405060708090A0B0F");
    const auto whole = Encrypt(cipher, data, 16);

    // Encrypting the two blocks separately is a valid comparison because blocks do not influence
    // each other.
    const auto firstBlock = Encrypt(cipher, {data.begin(), data.begin() + 8}, 8);
    const auto padBlock = Encrypt(cipher, FromHex("090A0B0FC3C3C3C3"), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 8), firstBlock);
    EXPECT_EQ(std::vector<std::uint8_t>(whole.begin() + 8, whole.end()), padBlock);
}

TEST(Blowfish, DigestInputOfTwentyBytesKeepsTheFirstSixteen)
{
    // 16 characters and four zero bytes, padded with four 0xCC.
    const std::string text = "ABCDEFGHIJKLMNOP";
    std::vector<std::uint8_t> digestInput(text.begin(), text.end());
    const std::vector<std::uint8_t> sixteen = digestInput;
    // The last input byte is now 0, and 0 xor 0xCC gives the padding byte 0xCC. The text fills
    // exactly two blocks, so the added bytes can only affect the third.
    digestInput.insert(digestInput.end(), 4, 0x00);

    const std::vector<std::uint8_t> key = {'p', 0, 'w', 0, 4, 0};
    Blowfish cipher(key.data(), key.size());
    const auto twenty = Encrypt(cipher, digestInput, 24);
    const auto alone = Encrypt(cipher, sixteen, 16);
    EXPECT_EQ(std::vector<std::uint8_t>(twenty.begin(), twenty.begin() + 16), alone);
    EXPECT_EQ(std::vector<std::uint8_t>(twenty.begin() + 16, twenty.end()),
              Encrypt(cipher, FromHex("00000000CCCCCCCC"), 8));
}

TEST(Blowfish, EmptyInputGivesAnEmptyArray)
{
    const auto key = FromHex("01");
    Blowfish cipher(key.data(), key.size());
    std::size_t outLength = 99;
    // A null input is allowed together with length 0. The result is still a non-null array, and
    // its length is reported as 0.
    const auto output = cipher.EncryptBuffer(nullptr, 0, outLength);
    EXPECT_EQ(outLength, 0u);
    EXPECT_NE(output, nullptr);
}

TEST(Blowfish, KeyLengthLimits)
{
    const std::vector<std::uint8_t> longest(56, 0x5A);
    EXPECT_NO_THROW(Blowfish(longest.data(), longest.size()));

    const std::vector<std::uint8_t> tooLong(57, 0x5A);
    // The exception is a plain int that carries the limit, 56, and not the length that was passed.
    // EXPECT_THROW checks only the type, so the value is caught and compared by hand.
    try {
        Blowfish cipher(tooLong.data(), tooLong.size());
        FAIL() << "no exception";
    } catch (int refused) {
        EXPECT_EQ(refused, 56);
    }

    // An empty key is refused with a different exception type than one that is too long, so
    // callers that handle both need two handlers.
    EXPECT_THROW(Blowfish(longest.data(), 0), std::invalid_argument);
}

} // namespace
