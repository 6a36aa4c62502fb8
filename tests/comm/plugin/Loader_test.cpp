#include "LibraryProbe.h"

#include <plugin/Manager.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Halyard::Test::IsLibraryLoaded;

// Each test loads its own copy, so the loader's view of "loaded" is this test's alone.
class LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Halyard::Test::PrimeUniqueSymbols(FAKE_DRIVER_FILE, m_Dir.File("primer.so"));
    }

    std::string CopyDriver(const std::string& name)
    {
        const std::string target = m_Dir.File(name);
        fs::copy_file(FAKE_DRIVER_FILE, target, fs::copy_options::overwrite_existing);
        return target;
    }

    Halyard::Test::TempDir m_Dir;
};

class WorkingDirectory
{
public:
    explicit WorkingDirectory(const fs::path& path) : m_Previous(fs::current_path())
    {
        fs::current_path(path);
    }
    ~WorkingDirectory() { fs::current_path(m_Previous); }

private:
    fs::path m_Previous;
};

TEST_F(LoaderTest, RelativeAndAbsolutePathOfOneFileShareOneEntry)
{
    const std::string absolute = CopyDriver("driver.so");
    fs::create_directory(m_Dir.Path() / "sub");
    kc::Plugin::Manager loader;
    kc::Plugin::Proxy byRelative;
    {
        WorkingDirectory here(m_Dir.Path());
        byRelative = loader.Load("./driver.so");
    }
    ASSERT_TRUE(byRelative);
    EXPECT_EQ(byRelative->GetPath(), "./driver.so");
    EXPECT_EQ(loader.Load(absolute), byRelative);
    EXPECT_EQ(loader.Load(m_Dir.File("sub/../driver.so")), byRelative);
    EXPECT_NE(byRelative->GetSymbol("Register"), nullptr);
    EXPECT_EQ(byRelative->GetSymbol("NoSuchSymbol"), nullptr);
    EXPECT_EQ(byRelative->GetSymbol(""), nullptr);
}

TEST_F(LoaderTest, AFailedLoadIsTriedAgainNextTime)
{
    kc::Plugin::Manager loader;
    const std::string path = m_Dir.File("later.so");
    EXPECT_FALSE(loader.Load(path));
    CopyDriver("later.so");
    const kc::Plugin::Proxy loaded = loader.Load(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(IsLibraryLoaded(path));
}

TEST_F(LoaderTest, EmptyPathsAndFilesThatAreNoLibrariesGiveAnEmptyProxy)
{
    std::ofstream(m_Dir.File("text.so")) << "not a library";
    std::ofstream(m_Dir.File("empty.so"));
    kc::Plugin::Manager loader;
    EXPECT_FALSE(loader.Load(""));
    EXPECT_FALSE(loader.Load(m_Dir.File("text.so")));
    EXPECT_FALSE(loader.Load(m_Dir.File("empty.so")));
    EXPECT_FALSE(loader.Load(m_Dir.File("missing.so")));
    EXPECT_FALSE(loader.Load(m_Dir.Path().string()));
}

TEST_F(LoaderTest, DestructionUnloadsByDefault)
{
    const std::string path = CopyDriver("freed.so");
    {
        kc::Plugin::Manager loader;
        ASSERT_TRUE(loader.Load(path));
        EXPECT_TRUE(IsLibraryLoaded(path));
    }
    EXPECT_FALSE(IsLibraryLoaded(path));
}

TEST_F(LoaderTest, AProxyKeepsItsLibraryPastTheLoader)
{
    const std::string path = CopyDriver("held.so");
    kc::Plugin::Proxy held;
    {
        kc::Plugin::Manager loader;
        held = loader.Load(path);
    }
    EXPECT_TRUE(IsLibraryLoaded(path));
    held.reset();
    EXPECT_FALSE(IsLibraryLoaded(path));
}

TEST_F(LoaderTest, LibrariesStayLoadedWhenAskedNotToFreeThem)
{
    const std::string first = CopyDriver("kept1.so");
    const std::string second = CopyDriver("kept2.so");
    kc::Plugin::Proxy held;
    {
        kc::Plugin::Manager loader;
        ASSERT_TRUE(loader.Load(first));
        held = loader.Load(second);
        loader.FreeLibrariesOnDestruction(false);
    }
    held.reset();
    EXPECT_TRUE(IsLibraryLoaded(first));
    EXPECT_TRUE(IsLibraryLoaded(second));
}

} // namespace
