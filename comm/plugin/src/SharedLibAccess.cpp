#include "plugin/SharedLibAccess.h"

#include <util/SharedLibrary.h>

namespace kc::Plugin {

SharedLibAccess::SharedLibAccess(const std::string& path)
    : m_Path(path), m_Library(std::make_shared<Tiller::Utility::SharedLibrary>(path))
{}

SharedLibAccess::~SharedLibAccess() = default;

bool SharedLibAccess::IsLoaded() const
{
    return m_Library->IsLoaded();
}

void* SharedLibAccess::GetSymbol(const std::string& name) const
{
    return m_Library->GetSymbol(name);
}

void SharedLibAccess::Detach()
{
    m_Library->Detach();
}

} // namespace kc::Plugin
