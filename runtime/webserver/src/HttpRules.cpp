/*
 * Turns the raw text of web requests into checked values: URL paths, form bodies, cookies, and
 * Host and Origin headers. The functions keep no state between calls, so they can run in any
 * order. Parsers answer nullopt for input they reject or do not find, which callers must tell
 * apart from an empty string that was really sent. Host checks build on each other: IsOwnOrigin
 * compares two results of HttpsAuthority, which takes its host from HostOfHeader.
 */
#include <webserver/HttpRules.h>

#include <algorithm>
#include <cctype>

namespace WebInterface {

namespace {

std::string Lower(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
        // above 127 have where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Gives 0 to 15, or -1 for a non-digit, so decoders can test the sign before they combine two
// digits.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Accepts one to five digits with a value of 1 to 65535. The length and digit checks come first so
// that stoul can neither throw nor overflow; "00080" passes as 80.
bool IsPort(const std::string& text)
{
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return false;
    }
    const unsigned long value = std::stoul(text);
    return value >= 1 && value <= 65535;
}

// A colon is not in the allowed set, so a port must be cut off before this is called.
bool IsHostName(const std::string& text)
{
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-') {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
    });
}

// Checks length and alphabet only, not how the groups are arranged. The brackets must already be
// removed.
bool IsIpv6Literal(const std::string& text)
{
    if (text.empty() || text.size() > 45) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
    });
}

} // namespace

// Gives the lower-cased first path segment with its leading slash: "/Plant/index.html" and
// "/Plant" both give "/plant". A lone segment with a dot counts as a file at the root, so
// "/logo.png" gives "/". A URL that does not start with a slash gives nullopt.
std::optional<std::string> VisuSegment(const std::string& url)
{
    if (url.empty() || url.front() != '/') {
        return std::nullopt;
    }
    const std::size_t second = url.find('/', 1);
    if (second == std::string::npos) {
        return url.find('.') == std::string::npos ? Lower(url) : std::string("/");
    }
    return Lower(url.substr(0, second));
}

// Counterpart of VisuSegment that keeps what follows the first segment: "/plant/img/a.png" gives
// "/img/a.png". "/plant" and "/plant/" name no page and give startPage, while "/logo.png" has no
// prefix and comes back unchanged.
std::string StripVisuPrefix(const std::string& url, const std::string& startPage)
{
    const std::size_t second = url.find('/', 1);
    if (second == std::string::npos) {
        return url.find('.') != std::string::npos ? url : startPage;
    }
    if (second + 1 == url.size()) {
        return startPage;
    }
    return url.substr(second);
}

std::string JoinVisuPath(const std::string& visuPath, const std::string& page)
{
    // The root path adds nothing; joining it would give a double slash, as in "//a.html".
    return visuPath == "/" ? page : visuPath + page;
}

std::string MimeType(const std::string& file)
{
    // Only the part from the last dot counts, so "a.min.js" is looked up as ".js". No dot, or an
    // unlisted extension, ends in "text/plain".
    const std::size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    static const std::pair<const char*, const char*> types[] = {
        {".png", "image/png"},      {".jpg", "image/jpeg"},   {".svg", "image/svg+xml"},
        {".gif", "image/gif"},      {".html", "text/html"},   {".css", "text/css"},
        {".js", "text/javascript"}, {".ico", "image/x-icon"}, {".ttf", "font/ttf"},
        {".jpeg", "image/jpeg"},
    };
    for (const auto& [suffix, type] : types) {
        if (extension == suffix) {
            return type;
        }
    }
    return "text/plain";
}

bool HasTtfExtension(const std::string& page)
{
    const std::size_t dot = page.rfind('.');
    return dot != std::string::npos && Lower(page.substr(dot)) == ".ttf";
}

// Accepts a single file name directly under the root. A second slash fails the character check
// below, as does "%", so a name that is still percent-encoded is refused.
bool IsFontPage(const std::string& page)
{
    if (page.size() < 2 || page.front() != '/' || !HasTtfExtension(page) ||
        page.find("..") != std::string::npos) {
        return false;
    }
    return std::all_of(page.begin() + 1, page.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
    });
}

// Strict decoding: one incomplete or non-hexadecimal escape rejects the whole text. "a%2Fb" gives
// "a/b", "a%2" gives nullopt, and "+" stays a plus, unlike in FormDecode.
std::optional<std::string> UrlDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "%2F" this is 2 << 4 | 15, which is 47, the slash.
        decoded += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return decoded;
}

std::string FormDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            // A "%" without two digits stays as it is, as browsers and servers read forms.
            decoded += text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

// Returns the first field with that name. Splitting at "&" and "=" happens before decoding, so
// "p=x%26y" gives "x&y" instead of ending at the encoded ampersand. A name without "=" gives an
// empty string, a missing one nullopt.
std::optional<std::string> FormField(const std::string& body, const std::string& name)
{
    std::size_t position = 0;
    while (position <= body.size()) {
        std::size_t end = body.find('&', position);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(position, end - position);
        const std::size_t equals = pair.find('=');
        if (!pair.empty() && FormDecode(pair.substr(0, equals)) == name) {
            return equals == std::string::npos ? std::string()
                                               : FormDecode(pair.substr(equals + 1));
        }
        // When no "&" is left, end is the body's size, so position passes it and the loop stops.
        position = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> PasswordOfForm(const std::string& body)
{
    return FormField(body, "p");
}

// Only the first "=" separates name and value, so "id=ab==" gives "ab==". Blanks around both are
// trimmed, the name is compared with its case, and the value is not percent-decoded.
std::optional<std::string> CookieValue(const std::string& header, const std::string& name)
{
    std::size_t position = 0;
    while (position <= header.size()) {
        std::size_t end = header.find(';', position);
        if (end == std::string::npos) {
            end = header.size();
        }
        const std::string pair = header.substr(position, end - position);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && Trim(pair.substr(0, equals)) == name) {
            return Trim(pair.substr(equals + 1));
        }
        position = end + 1;
    }
    return std::nullopt;
}

// Returns the host without its port, in its original case. Brackets stay on an IPv6 address:
// "[::1]:8443" gives "[::1]". HttpsAuthority relies on the result being an exact prefix of the
// header.
std::optional<std::string> HostOfHeader(const std::string& header)
{
    std::string host = header;
    std::string port;
    // Bracketed addresses are handled first because their own colons would otherwise be taken for
    // the port separator.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) {
            return std::nullopt;
        }
        host = host.substr(0, close + 1);
        if (!IsIpv6Literal(host.substr(1, host.size() - 2))) {
            return std::nullopt;
        }
        return host;
    }
    const std::size_t colon = host.find(':');
    if (colon != std::string::npos) {
        if (!IsPort(host.substr(colon + 1))) {
            return std::nullopt;
        }
        host = host.substr(0, colon);
    }
    if (!IsHostName(host)) {
        return std::nullopt;
    }
    return host;
}

// Brings equal https authorities to one spelling: "Box:443" and "box" both give "box", and
// "box:08443" gives "box:8443".
std::optional<std::string> HttpsAuthority(const std::string& header)
{
    const auto host = HostOfHeader(header);
    if (!host) {
        return std::nullopt;
    }
    // HostOfHeader has already checked the remainder, so it is either empty or a colon with a
    // valid port, and stoul cannot throw.
    const std::string rest = header.substr(host->size());
    const std::string port = rest.empty() ? std::string() : rest.substr(1);
    return Lower(port.empty() || std::stoul(port) == 443
                     ? *host
                     : *host + ":" + std::to_string(std::stoul(port)));
}

bool IsOwnOrigin(const std::string& origin, const std::string& host)
{
    const std::string scheme = "https://";
    if (origin.size() <= scheme.size() || Lower(origin.substr(0, scheme.size())) != scheme) {
        return false;
    }
    const auto theirs = HttpsAuthority(origin.substr(scheme.size()));
    const auto ours = HttpsAuthority(host);
    // Both sides must have parsed; two unreadable values do not count as equal.
    return theirs && ours && *theirs == *ours;
}

// Expects decoded text, since "%" itself becomes "%25" and existing escapes would be encoded
// twice. With query set, "?" is kept as the separator; otherwise it becomes "%3F".
std::string PercentEncode(const std::string& text, bool query)
{
    static const char digits[] = "0123456789ABCDEF";
    static const std::string kept = "-._~!$&'()*+,;=:@/";
    std::string encoded;
    for (const char c : text) {
        // The unsigned byte keeps the digit index below within 0 to 15; byte 0xC3 gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || kept.find(c) != std::string::npos || (query && c == '?')) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

} // namespace WebInterface
