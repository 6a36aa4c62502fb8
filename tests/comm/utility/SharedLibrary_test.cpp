/*
 * Loads a small test library through SharedLibrary, calls a function from it, and checks that
 * empty, null or wrong paths and names give an unloaded object or a null symbol. The last test
 * asks the dynamic loader itself whether the library is still in the process, rather than relying
 * on the object's own answer.
 */
#include <util/SharedLibrary.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

using Tiller::Utility::SharedLibrary;

bool IsLoaded(const char* path)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. It also adds a
    // reference, which dlclose must give back, or the probe itself would keep the library loaded.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

TEST(SharedLibrary, CallsAnExportedFunction)
{
    auto library = std::make_shared<SharedLibrary>(HALYARD_TEST_LIBRARY);
    ASSERT_TRUE(library->IsLoaded());
    EXPECT_EQ(library->GetPath(), HALYARD_TEST_LIBRARY);
    using Answer = int (*)();
    auto answer =
        reinterpret_cast<Answer>(library->GetSymbol(std::string("HalyardTestLibraryAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->GetSymbol("Missing"), nullptr);
}

TEST(SharedLibrary, EmptyPathsAndNamesGiveNothing)
{
    SharedLibrary none("");
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_EQ(none.GetSymbol("HalyardTestLibraryAnswer"), nullptr);
    SharedLibrary nullPath(static_cast<const char*>(nullptr));
    EXPECT_FALSE(nullPath.IsLoaded());
    SharedLibrary missing("/nonexistent/libnothing.so");
    EXPECT_FALSE(missing.IsLoaded());

    SharedLibrary loaded(HALYARD_TEST_LIBRARY);
    EXPECT_EQ(loaded.GetSymbol(""), nullptr);
    EXPECT_EQ(loaded.GetSymbol(static_cast<const char*>(nullptr)), nullptr);
}

TEST(SharedLibrary, UnloadsWhenDestroyedButNotAfterDetach)
{
    // Without this starting point the later checks would prove nothing about the object under
    // test.
    ASSERT_FALSE(IsLoaded(HALYARD_TEST_LIBRARY));
    {
        SharedLibrary library(HALYARD_TEST_LIBRARY);
        EXPECT_TRUE(IsLoaded(HALYARD_TEST_LIBRARY));
    }
    EXPECT_FALSE(IsLoaded(HALYARD_TEST_LIBRARY));

    void* kept = nullptr;
    {
        SharedLibrary library(HALYARD_TEST_LIBRARY);
        // Taken before Detach, because the object then gives up the library and the test has to
        // close it below.
        kept = library.GetHandle();
        library.Detach();
        EXPECT_TRUE(library.GetPath().empty());
        EXPECT_FALSE(library.IsLoaded());
    }
    EXPECT_TRUE(IsLoaded(HALYARD_TEST_LIBRARY));
    dlclose(kept);
}

} // namespace
