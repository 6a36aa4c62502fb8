#include "services/Paths.h"

#include "services/RuntimeAbs.h"

#include <util/FileSystem.h>

#include <platform/Path.h>
#include <platform/Process.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace Tiller::Utility::FileSystem {
namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string ForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::vector<std::string> FoldedParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    auto take = [&parts](const std::string& p) {
        if (p.empty() || p == ".") {
            return;
        }
        if (p == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            return;
        }
        parts.push_back(p);
    };
    for (char c : path) {
        if (IsSeparator(c)) {
            take(part);
            part.clear();
        } else {
            part += c;
        }
    }
    take(part);
    return parts;
}

} // namespace

bool IsUncPath(const std::string& path)
{
    return path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
           std::isalnum(static_cast<unsigned char>(path[2]));
}

bool IsRootedPath(const std::string& path)
{
    return !path.empty() && IsSeparator(path[0]);
}

bool HasDriveLetter(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

bool IsAbsolutePath(const std::string& path)
{
    return HasDriveLetter(path) || IsRootedPath(path);
}

std::string ParentPath(const std::string& path)
{
    const size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    const std::string head = IsSeparator(a.back()) ? a.substr(0, a.size() - 1) : a;
    const std::string tail = IsSeparator(b.front()) ? b.substr(1) : b;
    return head + "/" + tail;
}

std::string NormalizePath(const std::string& path)
{
    // A drive or share is the root of its path: ".." stops there, as it does on Windows.
    std::string result = IsRootedPath(path) ? "/" : "";
    std::string rest = path;
    if (HasDriveLetter(path) || IsUncPath(path)) {
        const std::string root = PathRoot(path);
        result = root + "/";
        rest = path.substr(root.size());
    }
    for (const std::string& part : FoldedParts(rest)) {
        result += part;
        result += '/';
    }
    return result;
}

std::string AbsolutePath(const std::string& path)
{
    const RuntimeAbs* runtime = GetRunnerRuntime();
    if (IsAbsolutePath(path) || runtime == nullptr) {
        return NormalizePath(path);
    }
    return NormalizePath(runtime->GetProjectDirectory() + "/" + path);
}

std::string PathRoot(const std::string& path)
{
    if (!IsUncPath(path)) {
        if (HasDriveLetter(path)) {
            return path.substr(0, 2);
        }
        const std::string executable = GetExecutablePath();
        return IsRootedPath(executable) ? "/" : path;
    }
    const std::string slashed = ForwardSlashes(path);
    const size_t serverEnd = slashed.find('/', 2);
    if (serverEnd == std::string::npos) {
        return slashed;
    }
    const size_t shareEnd = slashed.find('/', serverEnd + 1);
    return shareEnd == std::string::npos ? slashed : slashed.substr(0, shareEnd);
}

std::string OnExecutableDrive(const std::string& path)
{
    if (path.find("\\\\") != std::string::npos || IsUncPath(path) ||
        (path.size() >= 2 && path[1] == ':')) {
        return path;
    }
    std::string text = ForwardSlashes(path);
    if (!text.empty() && text.front() == '/') {
        text.erase(0, 1);
    }
    std::string root = PathRoot(path);
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    return root + text;
}

std::string GetExecutablePath()
{
    return Platform::CurrentExecutablePath();
}

std::string GetTempDirectory()
{
    try {
        return TmpDirPath();
    } catch (const std::runtime_error&) {
        return {};
    }
}

std::string DirectoryOf(const std::string& path)
{
    const std::string slashed = ForwardSlashes(path);
    if (HasDriveLetter(slashed) &&
        (slashed.size() == 2 || (slashed.size() == 3 && slashed[2] == '/'))) {
        return slashed.substr(0, 2);
    }
    const size_t last = slashed.rfind('/');
    if (last == std::string::npos) {
        return {};
    }
    if (last == 0) {
        return "/";
    }
    return slashed.substr(0, last);
}

std::string ResolvePath(const std::string& path)
{
    const std::string slashed = ForwardSlashes(path);
    if (HasDriveLetter(slashed) || IsUncPath(slashed)) {
        std::string folded = NormalizePath(slashed);
        if (!slashed.empty() && slashed.back() != '/' && !folded.empty()) {
            folded.pop_back();
        }
        return folded;
    }
    return Platform::AbsolutePath(slashed);
}

} // namespace Tiller::Utility::FileSystem
