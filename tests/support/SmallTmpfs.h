// A small tmpfs of a test's own, for a disk that runs full; mounting needs the right to mount
// (root outside a container that forbids it). Unmounted when the object goes.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace Halyard::Test {

class SmallTmpfs
{
public:
    SmallTmpfs(std::string path, const std::string& size) : m_Path(std::move(path))
    {
        std::filesystem::create_directories(m_Path);
        m_Mounted = mount("tmpfs", m_Path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        if (!m_Mounted)
            m_Error = std::strerror(errno);
    }
    ~SmallTmpfs()
    {
        if (m_Mounted)
            umount2(m_Path.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool IsMounted() const { return m_Mounted; }
    // Why it could not be mounted.
    const std::string& Error() const { return m_Error; }

private:
    std::string m_Path;
    bool m_Mounted = false;
    std::string m_Error;
};

} // namespace Halyard::Test
