// Asks the dynamic loader whether a library is loaded, without loading it.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace Halyard::Test {

inline bool IsLibraryLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

// A C function exported by a loaded library, called without loading it; -1 when absent.
inline int CallLoadedIntFunction(const std::string& path, const char* name)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return -1;
    }
    int result = -1;
    if (void* symbol = dlsym(handle, name); symbol != nullptr) {
        result = reinterpret_cast<int (*)()>(symbol)();
    }
    dlclose(handle);
    return result;
}

// glibc keeps the first library that defines a unique (STB_GNU_UNIQUE) symbol loaded for the
// life of the process; which library that is depends on the toolchain. Loading a scratch copy
// once binds those symbols to it, so the copies a test loads afterwards unload as they should.
inline void PrimeUniqueSymbols(const std::string& libraryFile, const std::string& scratchCopy)
{
    static bool primed = false;
    if (primed) {
        return;
    }
    primed = true;
    std::filesystem::copy_file(libraryFile, scratchCopy,
                               std::filesystem::copy_options::overwrite_existing);
    if (void* handle = dlopen(scratchCopy.c_str(), RTLD_NOW | RTLD_LOCAL); handle != nullptr) {
        dlclose(handle);
    }
}

} // namespace Halyard::Test
