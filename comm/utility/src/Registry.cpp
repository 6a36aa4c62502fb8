#include "util/Registry.h"

#include <cerrno>

namespace Tiller::Utility {
namespace {

long FromErrno(int error)
{
    switch (error) {
    case 0:
        return RegistryKey::Success;
    case ENOENT:
    case ENOTDIR:
        return RegistryKey::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return RegistryKey::AccessDenied;
    case EBADMSG:
        return RegistryKey::BadDatabase;
    default:
        return RegistryKey::IoFailed;
    }
}

} // namespace

long RegistryKey::Open(RegistryRoot, const std::string& subKey, bool, bool)
{
    Close();
    Platform::Settings settings;
    if (long result = FromErrno(settings.Load(Platform::Settings::DefaultPath()));
        result != Success) {
        return result;
    }
    if (!settings.HasSection(subKey)) {
        return FileNotFound;
    }
    m_Settings = std::move(settings);
    m_Section = subKey;
    m_Open = true;
    return Success;
}

long RegistryKey::Create(RegistryRoot, const std::string& subKey, bool)
{
    Close();
    Platform::Settings settings;
    const int loaded = settings.Load(Platform::Settings::DefaultPath());
    if (loaded != 0 && loaded != ENOENT) {
        return FromErrno(loaded);
    }
    if (!settings.HasSection(subKey)) {
        if (!settings.AddSection(subKey)) {
            return InvalidParameter;
        }
        if (long saved = FromErrno(settings.Save()); saved != Success) {
            return saved;
        }
    }
    m_Settings = std::move(settings);
    m_Section = subKey;
    m_Open = true;
    return Success;
}

void RegistryKey::Close()
{
    m_Settings = Platform::Settings();
    m_Section.clear();
    m_Open = false;
}

bool RegistryKey::QueryString(const std::string& valueName, std::string& value) const
{
    return m_Open && m_Settings.GetString(m_Section, valueName, value);
}

} // namespace Tiller::Utility
