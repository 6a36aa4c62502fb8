#include <h2h/LaunchCredentials.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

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

// What the descriptor holds up to its end (a pipe written whole before this process began);
// it never waits, so a descriptor that holds something else gives no secret instead of a hang.
std::string TakeDescriptor(const std::string& number)
{
    if (number.empty() || number.size() > 4 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return {};
    }
    const int fd = std::stoi(number);
    if (fd <= 2 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        return {};
    }
    std::string text;
    char buffer[128];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0 || text.size() > 1024) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    explicit_bzero(buffer, sizeof buffer);
    close(fd);
    return text;
}

} // namespace

void TakeFromEnvironment()
{
    std::string id = TakeVariable(IdVariable);
    std::string secret = TakeVariable(SecretVariable);
    const std::string descriptor = TakeVariable(SecretDescriptorVariable);
    if (secret.empty() && !descriptor.empty()) {
        secret = TakeDescriptor(descriptor);
    }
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
