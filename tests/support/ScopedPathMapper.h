// The process-wide path mapper for the length of a test: drives C and D and the share
// "\\srv\share" below a temporary directory. Header-only, for suites that link the service layer.
#pragma once

#include <support/TempDir.h>

#include <services/PathMapper.h>

#include <platform/Settings.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Halyard::Test {

class ScopedPathMapper
{
public:
    ScopedPathMapper()
    {
        Platform::Settings settings;
        settings.SetString("Drives", "C", DriveC());
        settings.SetString("Drives", "D", DriveD());
        settings.SetString("Shares", "\\\\srv\\share", Share());
        for (const std::string& root : {DriveC(), DriveD(), Share()}) {
            std::filesystem::create_directories(root);
        }
        Tiller::Utility::PathMapper::Install(std::make_shared<Tiller::Utility::PathMapper>(
            std::move(settings), m_Dir.File("default")));
    }
    ~ScopedPathMapper() { Tiller::Utility::PathMapper::Install(nullptr); }
    ScopedPathMapper(const ScopedPathMapper&) = delete;
    ScopedPathMapper& operator=(const ScopedPathMapper&) = delete;

    // Each ends with "/".
    std::string DriveC() const { return m_Dir.File("c") + "/"; }
    std::string DriveD() const { return m_Dir.File("d") + "/"; }
    std::string Share() const { return m_Dir.File("share") + "/"; }

private:
    TempDir m_Dir;
};

} // namespace Halyard::Test
