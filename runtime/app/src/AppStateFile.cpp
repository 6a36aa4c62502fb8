/*
 * Keeps application state as INI text in a file: a fetch reads and checks the file, a store
 * replaces it in one atomic write with CR LF line ends. When an existing file cannot be opened or
 * parsed, FetchText sets m_KeepUserFile, and StoreText refuses to write while it is set. That
 * protection works only if the fetch has run before the first store.
 */
#include "app/AppStateFile.h"

#include <services/AtomicFile.h>
#include <services/LogSetup.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sys/stat.h>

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

// Expects bare LF line ends, since a text that already holds CR LF would come out with CR CR LF.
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
    // A save killed before its rename left "AppState.tmp<pid>-<n>" behind.
    Tiller::Utility::FileSystem::RemoveStaleTemporaries(GetPath());
    std::ifstream file(GetPath(), std::ios::binary);
    if (!file) {
        // A missing file counts as an empty state: nothing goes into text, the fetch succeeds and
        // a later store may create the file. An open that fails for another reason, such as denied
        // access, blocks storing.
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
    // The tree served only as a test; the caller gets the bytes as read, CR LF included, because
    // the file was opened in binary mode.
    text << content.str();
    return true;
}
