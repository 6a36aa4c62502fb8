// Read access to the installation's settings in the shape of registry keys.
#pragma once

#include <platform/Settings.h>

#include <string>

namespace Tiller::Utility {

// Kept for the callers' sake; every root names the same settings file.
enum class RegistryRoot
{
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
};

// A key is a section of the settings file (Platform::Settings::DefaultPath()); the sub-key path
// is the section name as it stands, backslashes included. The key reads the file as it was when
// opened.
class RegistryKey
{
public:
    static constexpr long Success = 0;
    static constexpr long FileNotFound = 2;
    static constexpr long AccessDenied = 5;
    static constexpr long InvalidParameter = 87;
    static constexpr long BadDatabase = 1009;
    static constexpr long IoFailed = 1016;

    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Success, or FileNotFound when the file or the section is missing, BadDatabase when the
    // file is not valid INI text. Writable and the 64-bit view select nothing: the key offers
    // no writes and the file has one view.
    long Open(RegistryRoot root, const std::string& subKey, bool writable, bool view64);
    // Opens the section, adding it to the file (created when missing) first when needed;
    // InvalidParameter for a name a section cannot have. Volatile keys are stored like others.
    long Create(RegistryRoot root, const std::string& subKey, bool isVolatile);
    void Close();
    bool IsOpen() const { return m_Open; }

    // The value of the key in the open section; false when not open or the value is missing.
    bool QueryString(const std::string& valueName, std::string& value) const;

private:
    Platform::Settings m_Settings;
    std::string m_Section;
    bool m_Open = false;
};

} // namespace Tiller::Utility
