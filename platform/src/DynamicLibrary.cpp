/*
 * Wraps dlopen, dlsym and dlclose, keeping the text of a failed call per thread, so LibraryError
 * must be asked on the thread that failed; a later success does not clear it.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform {
namespace {

// dlerror() forgets its text when read once; keep a copy for callers that ask later.
thread_local std::string t_LastError;

void RememberError()
{
    const char* text = dlerror();
    t_LastError = text != nullptr ? text : "unknown loader error";
}

} // namespace

void* OpenLibrary(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        RememberError();
    }
    return library;
}

void* LibrarySymbol(void* library, const char* name)
{
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    // Drops an older pending error, so that RememberError cannot blame it for this lookup. A
    // symbol whose address is null sets none and gives the fallback text.
    dlerror();
    void* address = dlsym(library, name);
    if (address == nullptr) {
        RememberError();
    }
    return address;
}

bool CloseLibrary(void* library)
{
    if (library == nullptr) {
        return false;
    }
    if (dlclose(library) != 0) {
        RememberError();
        return false;
    }
    return true;
}

std::string LibraryError()
{
    return t_LastError;
}

} // namespace Platform
