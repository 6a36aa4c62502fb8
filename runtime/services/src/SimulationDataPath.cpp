#include "services/SimulationDataPath.h"

#include "services/SystemMessages.h"
#include "services/TextHelpers.h"

#include <util/FileSystem.h>

#include <platform/Process.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Tiller::Utility {
namespace {

// $XDG_STATE_HOME when it is absolute (a relative one is ignored), else ~/.local/state.
std::string StateHome()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return state;
    }
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] == '/' ? home : "";
    if (base.empty()) {
        if (const passwd* entry = getpwuid(geteuid());
            entry != nullptr && entry->pw_dir[0] == '/') {
            base = entry->pw_dir;
        }
    }
    return base.empty() ? std::string() : base + "/.local/state";
}

// Each missing folder of the path with mode 0700, as the state folders are meant to be.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

std::string Refuse(const std::string& path, const std::string& why)
{
    const std::string reason = "The simulation data folder '" + path + "' is not used: " + why;
    SystemMessage::PostError(reason);
    return reason;
}

} // namespace

std::string PrivateFolder(const std::string& path, uid_t owner)
{
    MakeFolders(path);
    // O_NOFOLLOW: a link planted in place of the folder is refused, never followed.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat info
        {
        };
        if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            return Refuse(path, "it is a symbolic link.");
        }
        return Refuse(path, errno == ENOTDIR ? "it is not a folder." : "it cannot be opened.");
    }
    struct stat info
    {
    };
    const bool known = fstat(fd, &info) == 0;
    close(fd);
    if (!known) {
        return Refuse(path, "it cannot be opened.");
    }
    if (info.st_uid != owner) {
        return Refuse(path, "it belongs to another user.");
    }
    if ((info.st_mode & 077) != 0) {
        return Refuse(path, "it is open to other users.");
    }
    return {};
}

SimulationDataPath::SimulationDataPath(bool temporary) : m_Temporary(temporary)
{
    if (temporary) {
        std::string base;
        try {
            base = Text::ReplaceAll(TmpDirPath(), "\\", "/");
        } catch (const std::runtime_error&) {
            base.clear();
        }
        if (base.empty()) {
            return;
        }
        if (base.back() != '/') {
            base += '/';
        }
        // The temporary directory is shared: a name known in advance could be taken by another
        // user, or by a link to elsewhere, before the run. mkdtemp makes a folder of a fresh
        // random name with mode 0700 and never follows a link.
        std::string folder =
            base + "Halyard_TEMP_" + std::to_string(Platform::CurrentProcessId()) + "-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            SystemMessage::PostError("The simulation data folder cannot be made in '" + base +
                                     "': " + std::strerror(errno));
            return;
        }
        m_Path = folder + "/";
        return;
    }
    // Not the shared temporary directory: there another user could plant the folder, or a
    // link in its place, before the first run.
    const std::string state = StateHome();
    if (state.empty()) {
        return;
    }
    MakeFolders(state);
    const std::string halyard = state + "/halyard";
    const std::string data = halyard + "/Halyard_SIMULATOR_DATA";
    if (PrivateFolder(halyard, geteuid()).empty() && PrivateFolder(data, geteuid()).empty()) {
        m_Path = data + "/";
    }
}

} // namespace Tiller::Utility
