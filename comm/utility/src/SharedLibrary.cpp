#include "util/SharedLibrary.h"

#include <platform/DynamicLibrary.h>

namespace Tiller::Utility {

SharedLibrary::SharedLibrary(const std::string& path) : m_Path(path)
{
    if (!m_Path.empty()) {
        m_Handle = Platform::OpenLibrary(m_Path);
    }
}

SharedLibrary::SharedLibrary(const char* path)
    : SharedLibrary(std::string(path != nullptr ? path : ""))
{}

SharedLibrary::~SharedLibrary()
{
    if (m_Handle != nullptr) {
        Platform::CloseLibrary(m_Handle);
    }
}

void* SharedLibrary::GetSymbol(const char* name) const
{
    if (name == nullptr || *name == '\0' || m_Handle == nullptr) {
        return nullptr;
    }
    return Platform::LibrarySymbol(m_Handle, name);
}

void* SharedLibrary::GetSymbol(const std::string& name) const
{
    return GetSymbol(name.c_str());
}

void SharedLibrary::Detach()
{
    m_Path.clear();
    m_Handle = nullptr;
}

} // namespace Tiller::Utility
