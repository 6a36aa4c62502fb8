// Shared pieces of the fuzz targets: a check that aborts (the fuzzer reports the input) and a
// scratch directory for targets that must read their input from a file.
#pragma once

#include <cstdlib>
#include <string>

namespace Fuzz {

inline void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A new directory below TMPDIR (else /tmp) named after the target, without a trailing slash.
inline std::string MakeScratchDirectory(const std::string& name)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name + "-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

} // namespace Fuzz
