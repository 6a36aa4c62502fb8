// TMPDIR pointed at a folder for the length of a scope, then set back to what it was: the run's
// own temporary directory stays in force for the tests that follow in the same process.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace Halyard::Test {

class ScopedTmpDir
{
public:
    explicit ScopedTmpDir(const std::string& path)
    {
        if (const char* previous = std::getenv("TMPDIR")) {
            m_Previous = previous;
        }
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        if (m_Previous) {
            setenv("TMPDIR", m_Previous->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

private:
    std::optional<std::string> m_Previous;
};

} // namespace Halyard::Test
