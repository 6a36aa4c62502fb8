#include "plugin/Manager.h"

#include <platform/Path.h>

namespace kc::Plugin {

Manager::Manager() : m_FreeOnDestruction(true) {}

Manager::~Manager()
{
    if (!m_FreeOnDestruction) {
        for (auto& [path, library] : m_Libraries) {
            library->Detach();
        }
    }
    m_Libraries.clear();
}

void Manager::FreeLibrariesOnDestruction(bool free)
{
    m_FreeOnDestruction = free;
}

Proxy Manager::Load(const std::string& path)
{
    std::string key = Platform::AbsolutePath(path);
    if (key.empty()) {
        key = path;
    }
    if (auto found = m_Libraries.find(key); found != m_Libraries.end()) {
        return found->second;
    }
    auto library = std::make_shared<SharedLibAccess>(path);
    if (!library->IsLoaded()) {
        return {};
    }
    m_Libraries.emplace(key, library);
    return library;
}

} // namespace kc::Plugin
