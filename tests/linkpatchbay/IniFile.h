// Writes Comm.ini texts into a test's own directory.
#pragma once

#include <support/TempDir.h>

#include <fstream>
#include <string>

namespace LinkPatchbayTest {

class IniFile
{
public:
    // The bytes as given: no line-end translation.
    std::string Write(const std::string& text, const std::string& name = "Comm.ini")
    {
        const std::string path = m_Directory.File(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    const Halyard::Test::TempDir& Directory() const { return m_Directory; }

private:
    Halyard::Test::TempDir m_Directory;
};

inline std::string Fixture(const std::string& name)
{
    return std::string(LINKPATCHBAY_FIXTURE_DIR) + "/" + name;
}

} // namespace LinkPatchbayTest
