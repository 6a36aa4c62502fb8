// Password digests of the user file: the key string encrypted under a key made from the password.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Users {

// Five 32-bit little-endian words w0..w4; only w0..w3 take part in comparisons.
using Digest = std::array<std::uint8_t, 20>;

// The longest password that can be digested: 27 UTF-16 units and the length unit make the
// 56-byte key that the cipher accepts at most.
constexpr std::size_t MaxPasswordUnits = 27;

// The two key strings, 16 printable ASCII characters each. Files made by the engineering tool
// need its strings, so they are settings: keys "DigestKey0" and "DigestKey1" of section [Users]
// of the installation's settings file, with defaults of our own. A value that is not 16
// printable ASCII characters keeps the default and posts an error (without the value).
class DigestKeys
{
public:
    static constexpr std::size_t Length = 16;

    // Read from the settings file on first use.
    static const DigestKeys& Get();
    // Reads the settings file again (tests change HALYARD_REGISTRY).
    static void Reload();

    // Null for an index other than 0 and 1.
    const std::string* Key(std::uint32_t index) const;

    static const char* DefaultKey(std::uint32_t index);

private:
    std::array<std::string, 2> m_Keys;
};

// Nothing for a key index other than 0 and 1 and for a password longer than MaxPasswordUnits.
std::optional<Digest> ComputePasswordDigest(std::uint32_t keyIndex, const std::string& password);
// Words 0 to 3, in constant time.
bool DigestEquals(const Digest& a, const Digest& b);
// True when the password can be digested.
bool IsDigestibleLength(const std::string& password);

} // namespace Users

namespace Users {
// Whether two secret texts are equal, in a time that depends only on their lengths.
bool SecretEquals(const std::string& a, const std::string& b);
} // namespace Users
