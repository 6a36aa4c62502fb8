#include "platform/Settings.h"

#include "platform/StaleTemporaries.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace Platform {

struct Settings::Tree
{
    boost::property_tree::ptree root;
};

namespace {

using boost::property_tree::ptree;

constexpr size_t MaxFileSize = 1024 * 1024;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// find() takes the name as one key; get_child() would split it at every ".".
template <typename Tree>
auto FindChild(Tree& tree, const std::string& name) -> decltype(&tree.begin()->second)
{
    auto it = tree.find(name);
    if (it != tree.not_found()) {
        return &it->second;
    }
    for (auto& child : tree) {
        if (EqualNoCase(child.first, name)) {
            return &child.second;
        }
    }
    return nullptr;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos;
}

bool HasOuterBlank(const std::string& text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

bool StorableSection(const std::string& section)
{
    return !section.empty() && !HasLineBreak(section) && !HasOuterBlank(section) &&
           section.find(']') == std::string::npos;
}

bool StorableKey(const std::string& key)
{
    return !key.empty() && !HasLineBreak(key) && !HasOuterBlank(key) &&
           key.find('=') == std::string::npos && key.front() != '[' && key.front() != ';' &&
           key.front() != '#';
}

bool StorableValue(const std::string& value)
{
    return !HasLineBreak(value) && !HasOuterBlank(value);
}

// Our own writer: the library's one turns a section without keys into a top-level key.
std::string Serialize(const ptree& root)
{
    std::string text;
    for (const auto& [name, child] : root) {
        if (child.empty() && !child.data().empty()) {
            text += name + "=" + child.data() + "\n";
        }
    }
    for (const auto& [name, child] : root) {
        if (!child.empty() || child.data().empty()) {
            text += "[" + name + "]\n";
            for (const auto& [key, value] : child) {
                text += key + "=" + value.data() + "\n";
            }
        }
    }
    return text;
}

std::string TrimBlanks(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The library's reader drops sections without keys, but an empty key is still a key that
// exists. Puts them back in file order; false for a section header that comes twice.
bool RestoreEmptySections(const std::string& content, ptree& root)
{
    std::istringstream lines(content);
    std::string line;
    std::vector<std::string> seen;
    auto position = root.begin();
    while (std::getline(lines, line)) {
        line = TrimBlanks(line);
        if (line.empty() || line.front() != '[') {
            continue;
        }
        const std::string name = TrimBlanks(line.substr(1, line.find(']') - 1));
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            return false;
        }
        seen.push_back(name);
        auto found = root.find(name);
        position = found != root.not_found()
                       ? std::next(root.to_iterator(found))
                       : std::next(root.insert(position, ptree::value_type(name, ptree())));
    }
    return true;
}

int ReadFile(const std::string& path, std::string& content)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    char buffer[16384];
    int error = 0;
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        if (content.size() + static_cast<size_t>(got) > MaxFileSize) {
            error = EFBIG;
            break;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return error;
}

int WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return errno;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

// A link to the settings file stays a link: the file it names is the one replaced.
std::string WriteTarget(const std::string& path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

// The temporary file of a save: ".<name>.tmp<pid>-<random>" beside the target.
std::string TemporaryPrefix(const std::string& target)
{
    const size_t slash = target.rfind('/');
    return "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
}

} // namespace

Settings::Settings() : m_Tree(std::make_unique<Tree>()) {}

Settings::~Settings() = default;
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

std::string Settings::DefaultPath()
{
    const char* fromEnvironment = std::getenv("HALYARD_REGISTRY");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return "/etc/halyard/registry.ini";
}

int Settings::Load(const std::string& path)
{
    m_Path = path;
    m_Tree->root.clear();
    // A save killed before its rename left its whole temporary copy behind.
    if (!path.empty()) {
        const std::string target = WriteTarget(path);
        RemoveStaleTemporaries(target, TemporaryPrefix(target));
    }
    std::string content;
    if (int error = ReadFile(path, content); error != 0) {
        return error;
    }
    std::istringstream stream(content);
    try {
        boost::property_tree::ini_parser::read_ini(stream, m_Tree->root);
    } catch (const boost::property_tree::ptree_error&) {
        m_Tree->root.clear();
        return EBADMSG;
    }
    if (!RestoreEmptySections(content, m_Tree->root)) {
        m_Tree->root.clear();
        return EBADMSG;
    }
    return 0;
}

bool Settings::HasSection(const std::string& section) const
{
    const ptree* found = FindChild(m_Tree->root, section);
    return found != nullptr && found->data().empty();
}

bool Settings::GetString(const std::string& section, const std::string& key,
                         std::string& value) const
{
    const ptree* found = FindChild(m_Tree->root, section);
    if (found == nullptr || !found->data().empty()) {
        return false;
    }
    const ptree* entry = FindChild(*found, key);
    if (entry == nullptr) {
        return false;
    }
    value = entry->data();
    return true;
}

bool Settings::AddSection(const std::string& section)
{
    if (!StorableSection(section)) {
        return false;
    }
    if (FindChild(m_Tree->root, section) == nullptr) {
        m_Tree->root.push_back(ptree::value_type(section, ptree()));
    }
    return HasSection(section);
}

bool Settings::SetString(const std::string& section, const std::string& key,
                         const std::string& value)
{
    if (!StorableKey(key) || !StorableValue(value) || !AddSection(section)) {
        return false;
    }
    ptree* found = FindChild(m_Tree->root, section);
    if (ptree* entry = FindChild(*found, key)) {
        entry->data() = value;
    } else {
        found->push_back(ptree::value_type(key, ptree(value)));
    }
    return true;
}

int Settings::Save() const
{
    if (m_Path.empty()) {
        return EINVAL;
    }
    const std::string target = WriteTarget(m_Path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    struct stat existing
    {
    };
    mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    std::string temporary;
    int fd = CreateLockedTemporary(folder + TemporaryPrefix(target), 0600, temporary);
    if (fd < 0) {
        return errno;
    }

    int error = WriteAll(fd, Serialize(m_Tree->root));
    if (error == 0 && fchmod(fd, mode) != 0) {
        error = errno;
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    // Renamed while the temporary's lock is held, so that no clean-up at a start takes it.
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
    }
    close(fd);
    if (error != 0) {
        return error;
    }
    // The rename itself survives a power loss only once the folder is synced.
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return 0;
}

} // namespace Platform
