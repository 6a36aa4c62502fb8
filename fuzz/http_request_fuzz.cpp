// Fuzzes what the web server reads of a browser's request: the path (visualisation, page and
// font name), the cookie and its session id, the login form, the Host header of the redirect
// and the visu.cnf chain. Nothing may crash or loop, a font page never leaves its directory,
// a host never carries more than a host, and a session id formats back to its own text.
#include <webserver/HttpRules.h>
#include <webserver/Sessions.h>
#include <webserver/VisuConfig.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto segment = WebInterface::VisuSegment(text)) {
        Check(!segment->empty() && segment->front() == '/');
        Check(segment->find('/', 1) == std::string::npos);
        const std::string page = WebInterface::StripVisuPrefix(text, "/index.html");
        Check(!page.empty() && page.front() == '/');
        if (WebInterface::IsFontPage(page)) {
            Check(page.find("..") == std::string::npos);
            Check(page.find('/', 1) == std::string::npos);
        }
    }

    if (const auto value = WebInterface::CookieValue(text, "SID")) {
        Check(value->size() <= text.size());
        if (const auto id = WebInterface::ParseSessionId(*value)) {
            Check(WebInterface::SessionIdText(*id) == Upper(*value));
        }
    }

    if (const auto password = WebInterface::PasswordOfForm(text)) {
        Check(password->size() <= text.size());
    }

    if (const auto host = WebInterface::HostOfHeader(text)) {
        Check(!host->empty());
        Check(std::all_of(host->begin(), host->end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' ||
                   c == ':' || c == '[' || c == ']';
        }));
        Check(host->front() != '[' || host->back() == ']');
    }

    WebInterface::VisuMap visualisations;
    if (WebInterface::ParseVisuConfig(text, visualisations)) {
        Check(!visualisations.empty());
        for (const auto& [path, visu] : visualisations) {
            Check(path == visu.urlPath);
            Check(visu.name.size() <= 255 && visu.group.size() <= 255 && path.size() <= 255);
        }
    }
    return 0;
}
