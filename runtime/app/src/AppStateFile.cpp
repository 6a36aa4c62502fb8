#include "app/AppStateFile.h"

#include <util/AtomicFile.h>
#include <util/LogSetup.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A save that was killed between writing its temporary file and the rename leaves
// "AppState.tmp<pid>-<n>" behind; nothing else reads or finishes it.
void RemoveStaleTemporaries(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info
        {
        };
        const std::string stale = folder + name;
        if (name.compare(0, prefix.size(), prefix) == 0 && lstat(stale.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            unlink(stale.c_str());
        }
    }
    closedir(listing);
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

} // namespace

AppStateFile::AppStateFile() = default;

AppStateFile::~AppStateFile()
{
    if (SavesAtDestruction()) {
        Save(true);
    }
}

bool AppStateFile::StoreText()
{
    if (GetPath().empty() || IsDirectory(GetPath())) {
        return false;
    }
    if (m_KeepUserFile) {
        HALYARD_LOG(kc::Logger::Log::Warning, "AppState")
            << "Not writing " << GetPath() << ": it could not be read and is kept as it is"
            << std::endl;
        return false;
    }
    std::string text;
    return WriteIniText(text) &&
           Tiller::Utility::FileSystem::WriteFileAtomically(GetPath(), WithCrLf(text));
}

bool AppStateFile::FetchText(std::ostream& text)
{
    if (GetPath().empty() || IsDirectory(GetPath())) {
        return false;
    }
    RemoveStaleTemporaries(GetPath());
    std::ifstream file(GetPath(), std::ios::binary);
    if (!file) {
        if (errno == ENOENT) {
            return true;
        }
        m_KeepUserFile = true;
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        m_KeepUserFile = true;
        return false;
    }
    // A file that does not parse is the user's, not ours to replace.
    std::istringstream check(content.str());
    try {
        boost::property_tree::ptree tree;
        boost::property_tree::read_ini(check, tree);
    } catch (const boost::property_tree::ptree_error&) {
        m_KeepUserFile = true;
        return false;
    }
    text << content.str();
    return true;
}
