#include "modbus/DeviceCheck.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sys/random.h>

#include <cerrno>

namespace kc::Driver::Modbus::DeviceCheck {

bool DrawChallenge(Challenge& challenge)
{
    std::size_t done = 0;
    while (done < challenge.size()) {
        const ssize_t got = getrandom(challenge.data() + done, challenge.size() - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

Response Derive(const std::string& key, const Challenge& challenge)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), challenge.data(), challenge.size(),
         digest, &length);
    Response response{};
    for (std::size_t i = 0; i < response.size() && i < length; ++i) {
        response[i] = digest[i];
    }
    OPENSSL_cleanse(digest, sizeof digest);
    return response;
}

bool Matches(const Response& expected, const uint8_t* received)
{
    return CRYPTO_memcmp(expected.data(), received, expected.size()) == 0;
}

} // namespace kc::Driver::Modbus::DeviceCheck
