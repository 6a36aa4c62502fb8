/*
 * Runs RegistryKey against a settings file in INI form, where a section stands for a key and the
 * lines in it for its values. The fixture names the file through an environment variable before a
 * test body starts, so a test writes the contents first and opens or creates keys afterwards. A
 * parameterised suite covers opens that fail, and two tests check what Create does to a file that
 * is present, missing or malformed.
 */
#include <util/Registry.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Tiller::Utility::RegistryKey;
using Tiller::Utility::RegistryRoot;

// The settings file of a test, named through HALYARD_REGISTRY.
class RegistryTest : public testing::Test
{
protected:
    RegistryTest() : m_Path(m_Dir.File("registry.ini"))
    {
        setenv("HALYARD_REGISTRY", m_Path.c_str(), 1);
    }
    ~RegistryTest() override { unsetenv("HALYARD_REGISTRY"); }

    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // key that is opened next sees the whole text.
    void Write(const std::string& text) { std::ofstream(m_Path, std::ios::binary) << text; }
    std::string Read() const
    {
        std::ifstream in(m_Path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Must stay ahead of m_Path: members are initialised in declaration order, and the constructor
    // builds m_Path from this directory.
    Halyard::Test::TempDir m_Dir;
    std::string m_Path;
};

TEST_F(RegistryTest, ReadsTheRuntimeDataPathOfTheSoftwareKey)
{
    Write("[Drives]\nC=/srv/c\n[Software\\Vossberg\\Corvin]\nRuntimeDataPath=/var/lib/halyard/\n");
    RegistryKey key;
    ASSERT_EQ(key.Open(RegistryRoot::LocalMachine, "Software\\Vossberg\\Corvin", false, true),
              RegistryKey::Success);
    std::string value;
    EXPECT_TRUE(key.QueryString("RuntimeDataPath", value));
    EXPECT_EQ(value, "/var/lib/halyard/");
    // C stands under [Drives], and a lookup through this key must not reach into another section.
    EXPECT_FALSE(key.QueryString("C", value));
    EXPECT_FALSE(key.QueryString("Missing", value));

    // Section and value names match without regard to case, and the same section is found under
    // CurrentUser as under LocalMachine.
    RegistryKey otherCase;
    EXPECT_EQ(otherCase.Open(RegistryRoot::CurrentUser, "SOFTWARE\\vossberg\\corvin", true, false),
              RegistryKey::Success);
    EXPECT_TRUE(otherCase.QueryString("runtimedatapath", value));
}

struct OpenCase
{
    const char* name;
    const char* content; // null: no file
    const char* subKey;
    long expected;
};

// Lets gtest print the case by its name in messages instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OpenCase& c)
{
    return out << c.name;
}

class RegistryOpen : public RegistryTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(RegistryOpen, ReportsWhyAKeyCannotBeOpened)
{
    if (GetParam().content != nullptr) {
        Write(GetParam().content);
    }
    RegistryKey key;
    EXPECT_EQ(key.Open(RegistryRoot::LocalMachine, GetParam().subKey, false, false),
              GetParam().expected);
    EXPECT_FALSE(key.IsOpen());
    std::string value;
    // Most of the files do hold k=1, so this shows that a key whose Open failed reads nothing.
    EXPECT_FALSE(key.QueryString("k", value));
}

// A section does not bring its parents into being: [Software\Vossberg\Corvin] leaves
// Software\Vossberg not found. A repeated section spoils the whole file, so A gives BadDatabase
// although it is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryOpen,
    testing::Values(OpenCase{"NoFile", nullptr, "Software", RegistryKey::FileNotFound},
                    OpenCase{"NoSection", "[Software\\Other]\nk=1\n", "Software\\Vossberg\\Corvin",
                             RegistryKey::FileNotFound},
                    OpenCase{"ParentIsNoSection", "[Software\\Vossberg\\Corvin]\nk=1\n",
                             "Software\\Vossberg", RegistryKey::FileNotFound},
                    OpenCase{"Malformed", "[A]\nk=1\n[A]\n", "A", RegistryKey::BadDatabase}),
    [](const auto& info) { return info.param.name; });

TEST_F(RegistryTest, CreateAddsTheSectionAndKeepsTheRest)
{
    Write("[Drives]\nC=/srv/c\n");
    RegistryKey created;
    ASSERT_EQ(created.Create(RegistryRoot::LocalMachine, "Software\\Vossberg\\Corvin", false),
              RegistryKey::Success);
    EXPECT_TRUE(created.IsOpen());

    RegistryKey reopened;
    EXPECT_EQ(reopened.Open(RegistryRoot::LocalMachine, "Software\\Vossberg\\Corvin", false, false),
              RegistryKey::Success);
    // The same object is opened again with no close in between, and the query below then reads
    // from Drives.
    EXPECT_EQ(reopened.Open(RegistryRoot::LocalMachine, "Drives", false, false),
              RegistryKey::Success);
    std::string value;
    EXPECT_TRUE(reopened.QueryString("C", value));
    EXPECT_EQ(value, "/srv/c");
}

TEST_F(RegistryTest, CreateMakesAMissingFileButLeavesAMalformedOne)
{
    RegistryKey key;
    // Nothing has been written yet, so Create has to make the file itself.
    ASSERT_EQ(key.Create(RegistryRoot::LocalMachine, "A.B", true), RegistryKey::Success);
    EXPECT_EQ(key.Open(RegistryRoot::LocalMachine, "A.B", false, false), RegistryKey::Success);

    Write("[A]\n[A]\n");
    EXPECT_EQ(key.Create(RegistryRoot::LocalMachine, "B", false), RegistryKey::BadDatabase);
    EXPECT_EQ(Read(), "[A]\n[A]\n");
    // The one entry is registry.ini, so neither Create left a second file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir.Path()), fs::directory_iterator()), 1);
}

} // namespace
