// One loaded driver library as the loader hands it out: the path it was loaded by and the library.
#pragma once

#include <plugin/export.h>

#include <memory>
#include <string>

namespace Tiller::Utility {
class SharedLibrary;
}

namespace kc::Plugin {

class KC_PLUGIN_EXPORT SharedLibAccess
{
public:
    // Loads the library by the path as given, so a name without "/" goes through the system's
    // library search.
    explicit SharedLibAccess(const std::string& path);
    ~SharedLibAccess();
    SharedLibAccess(const SharedLibAccess&) = delete;
    SharedLibAccess& operator=(const SharedLibAccess&) = delete;

    const std::string& GetPath() const { return m_Path; }
    bool IsLoaded() const;
    // Null when the library is not loaded or lacks the symbol.
    void* GetSymbol(const std::string& name) const;
    // Forgets the library without unloading it: it stays loaded until the process ends.
    void Detach();

private:
    std::string m_Path;
    std::shared_ptr<Tiller::Utility::SharedLibrary> m_Library;
};

// What Load hands out; empty when the library could not be loaded.
using Proxy = std::shared_ptr<SharedLibAccess>;

} // namespace kc::Plugin
