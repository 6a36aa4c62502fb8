#include <users/PasswordDigest.h>

#include <services/Blowfish.h>
#include <services/SystemMessages.h>
#include <services/TextEncoding.h>
#include <util/Digest.h>
#include <util/Registry.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Users {
namespace {

constexpr const char* SettingsSection = "Users";

std::mutex g_KeysMutex;
std::unique_ptr<DigestKeys> g_Keys;

bool IsKeyText(const std::string& text)
{
    return text.size() == DigestKeys::Length &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

void Wipe(std::vector<std::uint8_t>& bytes)
{
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        p[i] = 0;
    }
}

} // namespace

const char* DigestKeys::DefaultKey(std::uint32_t index)
{
    return index == 0 ? "Halyard-Users-K0" : "Halyard-Users-K1";
}

const DigestKeys& DigestKeys::Get()
{
    std::lock_guard<std::mutex> lock(g_KeysMutex);
    if (!g_Keys) {
        g_Keys = std::make_unique<DigestKeys>();
        Tiller::Utility::RegistryKey key;
        const bool open = key.Open(Tiller::Utility::RegistryRoot::LocalMachine, SettingsSection,
                                   false, false) == Tiller::Utility::RegistryKey::Success;
        for (std::uint32_t i = 0; i < 2; ++i) {
            g_Keys->m_Keys[i] = DefaultKey(i);
            const std::string name = "DigestKey" + std::to_string(i);
            std::string value;
            if (!open || !key.QueryString(name, value)) {
                continue;
            }
            if (IsKeyText(value)) {
                g_Keys->m_Keys[i] = value;
            } else {
                SystemMessage::PostError("Setting " + name +
                                         " is not 16 printable ASCII characters; default used");
            }
        }
    }
    return *g_Keys;
}

void DigestKeys::Reload()
{
    std::lock_guard<std::mutex> lock(g_KeysMutex);
    g_Keys.reset();
}

const std::string* DigestKeys::Key(std::uint32_t index) const
{
    return index < m_Keys.size() ? &m_Keys[index] : nullptr;
}

bool IsDigestibleLength(const std::string& password)
{
    return Tiller::Utility::Text::Widen(password).size() <= MaxPasswordUnits;
}

std::optional<Digest> ComputePasswordDigest(std::uint32_t keyIndex, const std::string& password)
{
    const std::string* keyString = DigestKeys::Get().Key(keyIndex);
    if (keyString == nullptr) {
        return std::nullopt;
    }
    std::u16string units = Tiller::Utility::Text::Widen(password);
    if (units.size() > MaxPasswordUnits) {
        return std::nullopt;
    }
    units.push_back(static_cast<char16_t>((2 * units.size()) & 0xFFFF));
    std::vector<std::uint8_t> key;
    key.reserve(2 * units.size());
    for (const char16_t unit : units) {
        key.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        key.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    std::fill(units.begin(), units.end(), u'\0');

    std::uint8_t plain[20] = {};
    std::copy(keyString->begin(), keyString->end(), plain);
    Digest digest{};
    try {
        Tiller::Utility::Blowfish cipher(key.data(), key.size());
        std::size_t length = 0;
        const std::unique_ptr<std::uint8_t[]> encrypted =
            cipher.EncryptBuffer(plain, sizeof plain, length);
        std::copy(encrypted.get(), encrypted.get() + digest.size(), digest.begin());
    } catch (...) {
        Wipe(key);
        return std::nullopt;
    }
    Wipe(key);
    return digest;
}

bool DigestEquals(const Digest& a, const Digest& b)
{
    return Tiller::Utility::Digest16Equal(a.data(), b.data());
}

} // namespace Users

namespace Users {

bool SecretEquals(const std::string& a, const std::string& b)
{
    const std::size_t n = std::max(a.size(), b.size());
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        difference |= x ^ y;
    }
    return difference == 0;
}

} // namespace Users
