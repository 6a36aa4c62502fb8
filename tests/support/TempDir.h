// A fresh directory for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace Halyard::Test {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // Path of a name inside the directory, as text.
    std::string File(const std::string& name) const { return (m_Path / name).string(); }

private:
    std::filesystem::path m_Path;
};

// Puts at path an entry that exists but that no open can read or write, whatever the rights of
// the process (root's too): a symbolic link to itself, which every open refuses with ELOOP.
void MakeUnopenable(const std::filesystem::path& path);
// True while path is still that link: nothing replaced it or wrote through it.
bool IsStillUnopenable(const std::filesystem::path& path);

} // namespace Halyard::Test
