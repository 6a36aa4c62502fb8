// Loading shared libraries and looking up their symbols.
#pragma once

#include <string>

namespace Platform {

// Loads the library with every symbol bound at once; null on failure (see LibraryError).
void* OpenLibrary(const std::string& path);
// Address of an exported symbol; null when it is missing or the library is null.
void* LibrarySymbol(void* library, const char* name);
// Drops one reference to the library; false when the loader refuses.
bool CloseLibrary(void* library);
// Text of the last failure of the three calls above on the calling thread; empty when none.
std::string LibraryError();

} // namespace Platform
