// Loader of the driver libraries: each full path is loaded once and kept for the loader's life.
#pragma once

#include <plugin/SharedLibAccess.h>
#include <plugin/export.h>

#include <map>
#include <memory>
#include <string>

namespace kc::Plugin {

// Not locked: the communication manager uses it from the thread that creates communications.
class KC_PLUGIN_EXPORT Manager
{
public:
    Manager();
    // Frees every library the loader alone still holds, or, after
    // FreeLibrariesOnDestruction(false), leaves every library loaded until the process ends.
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void FreeLibrariesOnDestruction(bool free);

    // The key is the lexical absolute form of the path, so a relative and an absolute path of one
    // file share one entry. A failed load stores nothing: the next Load tries again.
    Proxy Load(const std::string& path);

private:
    bool m_FreeOnDestruction;
    std::map<std::string, std::shared_ptr<SharedLibAccess>> m_Libraries;
};

} // namespace kc::Plugin
