// A loaded shared library, unloaded when the object ends.
#pragma once

#include <string>

namespace Tiller::Utility {

// Users share it through a shared pointer; the library stays loaded while one of them holds it.
class SharedLibrary
{
public:
    // An empty path loads nothing; otherwise the library is loaded with all symbols bound, and
    // the handle stays null when that fails.
    explicit SharedLibrary(const std::string& path);
    explicit SharedLibrary(const char* path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Null for a null or empty name, when not loaded, or when the library lacks the symbol.
    void* GetSymbol(const char* name) const;
    void* GetSymbol(const std::string& name) const;

    // Forgets the library without unloading it; it stays loaded until the process ends.
    void Detach();

    const std::string& GetPath() const { return m_Path; }
    void* GetHandle() const { return m_Handle; }
    bool IsLoaded() const { return m_Handle != nullptr; }

private:
    std::string m_Path;
    void* m_Handle = nullptr;
};

} // namespace Tiller::Utility
