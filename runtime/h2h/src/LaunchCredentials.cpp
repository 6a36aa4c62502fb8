#include <h2h/LaunchCredentials.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <string.h>

namespace H2H::Launch {

namespace {

std::mutex g_Lock;
std::optional<Credentials> g_Taken;

std::string TakeVariable(const char* name)
{
    char* value = std::getenv(name);
    if (value == nullptr) {
        return {};
    }
    std::string text(value);
    explicit_bzero(value, std::strlen(value));
    unsetenv(name);
    return text;
}

} // namespace

void TakeFromEnvironment()
{
    std::string id = TakeVariable(IdVariable);
    std::string secret = TakeVariable(SecretVariable);
    auto credentials = Hello::ParseCredentials(id, secret);
    explicit_bzero(secret.data(), secret.size());
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Taken = credentials;
}

std::optional<Credentials> Taken()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Taken;
}

} // namespace H2H::Launch
