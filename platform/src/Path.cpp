#include "platform/Path.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace Platform {

std::string AbsolutePath(const std::string& path)
{
    if (path.empty()) {
        return {};
    }
    std::string joined;
    if (path.front() == '/') {
        joined = path;
    } else {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            return {};
        }
        joined = std::string(cwd) + "/" + path;
    }

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }

    std::string result;
    for (const std::string& part : parts) {
        result += "/" + part;
    }
    if (result.empty()) {
        return "/";
    }
    if (path.back() == '/') {
        result += "/";
    }
    return result;
}

} // namespace Platform
