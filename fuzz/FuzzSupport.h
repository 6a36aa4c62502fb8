// Shared pieces of the fuzz targets: a check that aborts (the fuzzer reports the input) and a
// scratch directory for targets that must read their input from a file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Fuzz {

inline void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A new directory below TMPDIR (else /tmp) named after the target, without a trailing slash;
// removed with everything in it when the target exits normally (libFuzzer's time limit, the
// replay driver's end). Made on first use; later calls return the same directory.
inline const std::string& ScratchDirectory(const std::string& name)
{
    struct Directory
    {
        explicit Directory(const std::string& name)
        {
            const char* base = std::getenv("TMPDIR");
            path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name +
                   "-XXXXXX";
            Check(mkdtemp(path.data()) != nullptr);
        }
        ~Directory()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Directory directory(name);
    return directory.path;
}

} // namespace Fuzz
