/*
 * Makes and removes a uniquely named directory, and creates or recognises a symbolic link that
 * points to itself.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace Halyard::Test {

TempDir::TempDir()
{
    // mkdtemp overwrites the six X in place, so the string must be writable and afterwards holds
    // the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "halyard-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    m_Path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

void MakeUnopenable(const std::filesystem::path& path)
{
    // A relative target is resolved from the link's own folder, so the bare file name leads back
    // to the link.
    std::filesystem::create_symlink(path.filename(), path);
}

bool IsStillUnopenable(const std::filesystem::path& path)
{
    std::error_code error;
    // symlink_status looks at the link itself; following it would only run into the loop.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) &&
           std::filesystem::read_symlink(path, error) == path.filename();
}

} // namespace Halyard::Test
