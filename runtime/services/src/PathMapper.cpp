#include "services/PathMapper.h"

#include "services/SimulationDataPath.h"
#include "services/TextHelpers.h"

#include <platform/Settings.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <vector>

namespace Tiller::Utility {
namespace {

const char* const DataPathSection = "Software\\Vossberg\\Corvin";
const char* const DataPathKey = "RuntimeDataPath";

std::mutex g_InstanceMutex;
std::shared_ptr<const PathMapper> g_Instance;

std::string ForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ReplaceSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool HasDrive(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

bool IsUnc(const std::string& slashed)
{
    return slashed.size() > 2 && slashed[0] == '/' && slashed[1] == '/' &&
           std::isalnum(static_cast<unsigned char>(slashed[2]));
}

bool Exists(const std::string& path)
{
    struct stat info
    {
    };
    return lstat(path.c_str(), &info) == 0;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The first name in sorted order, so that a directory with "A" and "a" always gives the same.
bool FindNoCase(const std::string& directory, const std::string& name, std::string& found)
{
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) {
        return false;
    }
    std::vector<std::string> matches;
    while (dirent* entry = readdir(listing)) {
        if (EqualNoCase(entry->d_name, name)) {
            matches.emplace_back(entry->d_name);
        }
    }
    closedir(listing);
    if (matches.empty()) {
        return false;
    }
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

std::vector<std::string> SplitParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

// The parts of a path below its root with "." dropped and ".." folded; empty optional when a
// ".." would climb above the root.
std::optional<std::vector<std::string>> FoldedBelowRoot(const std::string& path)
{
    std::vector<std::string> folded;
    for (std::string& part : SplitParts(path)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (folded.empty()) {
                return std::nullopt;
            }
            folded.pop_back();
            continue;
        }
        folded.push_back(std::move(part));
    }
    return folded;
}

// root (ending in "/") followed by the folded parts; a trailing separator of the path stays.
std::optional<std::string> JoinBelowRoot(const std::string& root, const std::string& path)
{
    const std::optional<std::vector<std::string>> parts = FoldedBelowRoot(path);
    if (!parts) {
        return std::nullopt;
    }
    std::string joined = root;
    for (size_t i = 0; i < parts->size(); ++i) {
        joined += (*parts)[i];
        if (i + 1 < parts->size() || (!path.empty() && path.back() == '/')) {
            joined += '/';
        }
    }
    return joined;
}

// `start` followed by `parts`, each part that does not exist replaced by the first entry of its
// directory that matches it without regard to case; after the first part without a match the
// rest stays as given.
std::string MatchCase(std::string current, const std::vector<std::string>& parts, bool trailing)
{
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (matching && part != "." && part != ".." && !Exists(current + part)) {
            std::string found;
            if (FindNoCase(current, part, found)) {
                part = found;
            } else {
                matching = false;
            }
        }
        current += part;
        if (i + 1 < parts.size() || trailing) {
            current += '/';
        }
    }
    return current;
}

std::string DefaultRootFromSettings(const Platform::Settings& settings)
{
    std::string root;
    if (settings.GetString(DataPathSection, DataPathKey, root) && !root.empty()) {
        return Text::WithTrailingSlash(ForwardSlashes(root));
    }
    return SimulationDataPath(false).GetPath();
}

} // namespace

PathMapper::PathMapper(Platform::Settings settings, std::string defaultDriveRoot)
    : m_Settings(std::move(settings)),
      m_DefaultDriveRoot(Text::WithTrailingSlash(ForwardSlashes(std::move(defaultDriveRoot))))
{}

std::string PathMapper::Root(const std::string& section, const std::string& key) const
{
    std::string root;
    if (!m_Settings.GetString(section, key, root) || root.empty()) {
        return {};
    }
    return Text::WithTrailingSlash(ForwardSlashes(root));
}

std::shared_ptr<const PathMapper> PathMapper::Instance()
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (!g_Instance) {
        Platform::Settings settings;
        settings.Load(Platform::Settings::DefaultPath());
        std::string root = DefaultRootFromSettings(settings);
        g_Instance = std::make_shared<PathMapper>(std::move(settings), std::move(root));
    }
    return g_Instance;
}

void PathMapper::Install(std::shared_ptr<const PathMapper> mapper)
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    g_Instance = std::move(mapper);
}

std::string PathMapper::DriveRoot(char letter) const
{
    const std::string root =
        Root("Drives",
             std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))));
    return root.empty() ? m_DefaultDriveRoot : root;
}

bool PathMapper::SplitWindowsRoot(const std::string& slashed, std::string& root,
                                  std::string& rest) const
{
    if (IsUnc(slashed)) {
        const size_t hostEnd = slashed.find('/', 2);
        if (hostEnd == std::string::npos || hostEnd + 1 >= slashed.size()) {
            return false;
        }
        const size_t shareEnd = slashed.find('/', hostEnd + 1);
        const std::string name =
            slashed.substr(2, shareEnd == std::string::npos ? std::string::npos : shareEnd - 2);
        root = Root("Shares", "\\\\" + ReplaceSlashes(name));
        rest = shareEnd == std::string::npos ? std::string() : slashed.substr(shareEnd + 1);
        return !root.empty();
    }
    root = DriveRoot(slashed[0]);
    rest = slashed.substr(2);
    // A drive without a root (no entry and no default, as when the simulation folder is
    // refused) maps nowhere: below an empty root its path would be taken from the working
    // directory.
    return !root.empty();
}

std::string PathMapper::ToNative(const std::string& path) const
{
    const std::string slashed = ForwardSlashes(path);
    if (!IsUnc(slashed) && !HasDrive(slashed)) {
        return slashed;
    }
    std::string root;
    std::string rest;
    if (!SplitWindowsRoot(slashed, root, rest)) {
        return {};
    }
    return JoinBelowRoot(root, rest).value_or(std::string());
}

std::optional<std::string> PathMapper::ConfinedPath(const std::string& name,
                                                    const std::string& root) const
{
    const std::string slashed = ForwardSlashes(name);
    if (slashed.empty()) {
        return std::nullopt;
    }
    std::string base;
    std::string rest;
    if (IsUnc(slashed) || HasDrive(slashed)) {
        if (!SplitWindowsRoot(slashed, base, rest)) {
            return std::nullopt;
        }
    } else if (slashed.front() == '/') {
        base = DriveRoot('C');
        rest = slashed;
        if (base.empty()) {
            return std::nullopt;
        }
    } else {
        base = ToNative(root);
        if (base.empty()) {
            return std::nullopt;
        }
        base = Text::WithTrailingSlash(base);
        rest = slashed;
    }
    const std::optional<std::string> joined = JoinBelowRoot(base, rest);
    if (!joined || Exists(*joined)) {
        return joined;
    }
    return MatchCase(base, *FoldedBelowRoot(rest), !rest.empty() && rest.back() == '/');
}

std::string PathMapper::Resolve(const std::string& path) const
{
    const std::string native = ToNative(path);
    if (native.empty() || Exists(native)) {
        return native;
    }
    const bool rooted = native.front() == '/';
    return MatchCase(rooted ? "/" : "", SplitParts(native), native.back() == '/');
}

} // namespace Tiller::Utility
