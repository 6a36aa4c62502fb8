// The fields of an HTTP answer's head, as the web server's tests read them.
#pragma once

#include <cctype>
#include <string>

namespace Halyard::Test {

// The value of the header field of that name (lower case) in the head, without the blanks after
// the colon; empty when the head has none.
inline std::string HeaderOf(const std::string& head, const std::string& name)
{
    std::string lower = head;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) {
        return {};
    }
    std::size_t start = at + 3 + name.size();
    while (start < head.size() && head[start] == ' ') {
        ++start;
    }
    return head.substr(start, head.find("\r\n", start) - start);
}

// "SID=..." of the head's Set-Cookie field.
inline std::string SidOf(const std::string& head)
{
    const std::string cookie = HeaderOf(head, "set-cookie");
    return cookie.substr(0, cookie.find(';'));
}

} // namespace Halyard::Test
