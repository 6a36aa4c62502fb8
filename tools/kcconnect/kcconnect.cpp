// Connects once to HOST PORT with the client socket of the drivers and prints the result code
// and its text, e.g. "-4 Select error: system error: Connection refused".
#include <protocols/ClientSocketImpl.h>

#include <cstdio>
#include <string>

namespace {

// A decimal number from minimum to maximum, nothing else.
bool ParseNumber(const char* text, unsigned long minimum, unsigned long maximum,
                 unsigned long& value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    value = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(*at - '0');
        if (value > maximum) {
            return false;
        }
    }
    return value >= minimum;
}

int Usage()
{
    std::fprintf(stderr, "usage: kcconnect HOST PORT [TIMEOUT_MS]\n"
                         "  PORT 1 to 65535, TIMEOUT_MS 0 to 600000 (default 5000)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        return Usage();
    }
    unsigned long port = 0;
    unsigned long timeout = 5000;
    if (!ParseNumber(argv[2], 1, 65535, port) ||
        (argc == 4 && !ParseNumber(argv[3], 0, 600000, timeout))) {
        return Usage();
    }
    using namespace kc::Protocol::Socket;
    ClientSocketImpl socket;
    socket.SetConnectTimeout(static_cast<unsigned>(timeout));
    const ConnectError code = socket.Connect(Endpoint(argv[1], static_cast<unsigned short>(port)));
    const std::string text = socket.GetConnectError(code);
    std::printf("%d%s%s\n", static_cast<int>(code), text.empty() ? "" : " ", text.c_str());
    return code == Connected ? 0 : 1;
}
