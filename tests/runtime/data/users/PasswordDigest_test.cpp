#include <users/PasswordDigest.h>

#include <services/Blowfish.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using Users::ComputePasswordDigest;
using Users::Digest;
using Users::DigestKeys;

uint32_t Word(const Digest& digest, int index)
{
    const uint8_t* p = digest.data() + 4 * index;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t Le32(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The first block of the key string encrypted under the UTF-16LE units of the password and
// the length unit, worked out here without the digest function.
std::pair<uint32_t, uint32_t> FirstBlock(const std::u16string& units, uint32_t keyIndex)
{
    std::vector<uint8_t> key;
    for (const char16_t unit : units) {
        key.push_back(static_cast<uint8_t>(unit));
        key.push_back(static_cast<uint8_t>(unit >> 8));
    }
    const auto length = static_cast<char16_t>(2 * units.size());
    key.push_back(static_cast<uint8_t>(length));
    key.push_back(static_cast<uint8_t>(length >> 8));
    Tiller::Utility::Blowfish cipher(key.data(), key.size());
    const char* text = DigestKeys::Get().Key(keyIndex)->c_str();
    cipher.SetBlock(Le32(text), Le32(text + 4));
    cipher.EncryptBlock();
    return {cipher.GetLeft(), cipher.GetRight()};
}

class ScopedRegistry
{
public:
    explicit ScopedRegistry(const std::string& content)
    {
        std::ofstream(m_Dir.File("registry.ini")) << content;
        const char* old = std::getenv("HALYARD_REGISTRY");
        m_Old = old != nullptr ? old : "";
        m_Had = old != nullptr;
        setenv("HALYARD_REGISTRY", m_Dir.File("registry.ini").c_str(), 1);
        DigestKeys::Reload();
    }
    ~ScopedRegistry()
    {
        if (m_Had) {
            setenv("HALYARD_REGISTRY", m_Old.c_str(), 1);
        } else {
            unsetenv("HALYARD_REGISTRY");
        }
        DigestKeys::Reload();
    }

private:
    Halyard::Test::TempDir m_Dir;
    std::string m_Old;
    bool m_Had = false;
};

TEST(PasswordDigest, IsTheKeyStringEncryptedUnderThePasswordAndItsLength)
{
    struct Case
    {
        std::string password;
        std::u16string units;
    };
    const Case cases[] = {
        {"", u""},
        {"secret", u"secret"},
        {"Grüße", u"Grüße"},
        {"\xF0\x9F\x94\x91x", u"\U0001F511x"},
    };
    for (const Case& c : cases) {
        for (uint32_t key = 0; key < 2; ++key) {
            const std::optional<Digest> digest = ComputePasswordDigest(key, c.password);
            ASSERT_TRUE(digest) << c.password;
            const auto [left, right] = FirstBlock(c.units, key);
            EXPECT_EQ(Word(*digest, 0), left) << c.password << " key " << key;
            EXPECT_EQ(Word(*digest, 1), right) << c.password << " key " << key;
        }
    }
}

TEST(PasswordDigest, DependsOnLetterCaseAndKeyIndex)
{
    const Digest lower = *ComputePasswordDigest(1, "secret");
    EXPECT_FALSE(Users::DigestEquals(lower, *ComputePasswordDigest(1, "Secret")));
    EXPECT_FALSE(Users::DigestEquals(lower, *ComputePasswordDigest(0, "secret")));
    EXPECT_TRUE(Users::DigestEquals(lower, *ComputePasswordDigest(1, "secret")));
    EXPECT_FALSE(ComputePasswordDigest(2, "secret"));
    EXPECT_FALSE(ComputePasswordDigest(0xFFFFFFFF, "secret"));
}

TEST(PasswordDigest, TakesAtMost27Utf16Units)
{
    struct Case
    {
        std::string password;
        bool digestible;
    };
    std::string umlauts;
    for (int i = 0; i < 27; ++i) {
        umlauts += "\xC3\xA4"; // 2 UTF-8 bytes, 1 unit
    }
    const Case cases[] = {
        {std::string(27, 'a'), true},
        {std::string(28, 'a'), false},
        {umlauts, true},
        {umlauts + "a", false},
        // A character outside the basic plane takes two units.
        {std::string(25, 'a') + "\xF0\x9F\x94\x91", true},
        {std::string(26, 'a') + "\xF0\x9F\x94\x91", false},
        {std::string(255, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputePasswordDigest(1, c.password).has_value(), c.digestible)
            << c.password.size() << " bytes";
        EXPECT_EQ(Users::IsDigestibleLength(c.password), c.digestible);
    }
}

TEST(PasswordDigest, ComparesTheFirstFourWordsOnly)
{
    const Digest digest = *ComputePasswordDigest(1, "secret");
    Digest other = digest;
    other[16] ^= 0xFF;
    other[19] ^= 0x01;
    EXPECT_TRUE(Users::DigestEquals(digest, other));
    for (const int byte : {0, 7, 15}) {
        Digest changed = digest;
        changed[byte] ^= 0x80;
        EXPECT_FALSE(Users::DigestEquals(digest, changed)) << "byte " << byte;
    }
    EXPECT_NE(Word(digest, 4), 0u);
}

TEST(PasswordDigest, KeyStringsComeFromTheSettingsFile)
{
    const Digest builtIn = *ComputePasswordDigest(1, "secret");
    {
        ScopedRegistry registry("[Users]\nDigestKey1=0123456789abcdef\n");
        EXPECT_EQ(*DigestKeys::Get().Key(1), "0123456789abcdef");
        EXPECT_EQ(*DigestKeys::Get().Key(0), DigestKeys::DefaultKey(0));
        EXPECT_FALSE(Users::DigestEquals(builtIn, *ComputePasswordDigest(1, "secret")));
    }
    EXPECT_TRUE(Users::DigestEquals(builtIn, *ComputePasswordDigest(1, "secret")));
}

TEST(PasswordDigest, AKeySettingOfAnotherFormKeepsTheDefaultAndIsNotShown)
{
    Halyard::Test::SystemMessageRecorder messages;
    for (const char* value : {"short", "0123456789abcdefX", "0123456789abcde\x01"}) {
        ScopedRegistry registry(std::string("[Users]\nDigestKey0=") + value + "\n");
        EXPECT_EQ(*DigestKeys::Get().Key(0), DigestKeys::DefaultKey(0));
    }
    ASSERT_EQ(messages.All().size(), 3u);
    for (const auto& message : messages.All()) {
        EXPECT_EQ(message.number, 1);
        EXPECT_NE(message.text.find("DigestKey0"), std::string::npos);
        EXPECT_EQ(message.text.find("short"), std::string::npos);
        EXPECT_EQ(message.text.find("0123456789"), std::string::npos);
    }
}

TEST(PasswordDigest, SecretEqualsComparesWholeTexts)
{
    EXPECT_TRUE(Users::SecretEquals("abc", "abc"));
    EXPECT_FALSE(Users::SecretEquals("abc", "abd"));
    EXPECT_FALSE(Users::SecretEquals("abc", "ab"));
    EXPECT_FALSE(Users::SecretEquals("", "a"));
    EXPECT_FALSE(Users::SecretEquals(std::string("a\0", 2), "a"));
    EXPECT_TRUE(Users::SecretEquals("", ""));
}

} // namespace
