#include <platform/DynamicLibrary.h>

#include <gtest/gtest.h>

namespace {

TEST(DynamicLibrary, CallsAnExportedFunctionOfALoadedLibrary)
{
    void* library = Platform::OpenLibrary(HALYARD_TEST_LIBRARY);
    ASSERT_NE(library, nullptr) << Platform::LibraryError();
    using Answer = int (*)();
    auto answer =
        reinterpret_cast<Answer>(Platform::LibrarySymbol(library, "HalyardTestLibraryAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(Platform::CloseLibrary(library));
}

TEST(DynamicLibrary, FailuresKeepTheLoaderTextForLater)
{
    EXPECT_EQ(Platform::OpenLibrary("/nonexistent/libmissing.so"), nullptr);
    EXPECT_NE(Platform::LibraryError().find("libmissing.so"), std::string::npos);

    void* library = Platform::OpenLibrary(HALYARD_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Platform::LibrarySymbol(library, "NoSuchSymbol"), nullptr);
    const std::string first = Platform::LibraryError();
    EXPECT_NE(first.find("NoSuchSymbol"), std::string::npos);
    EXPECT_EQ(Platform::LibraryError(), first);
    Platform::CloseLibrary(library);
}

} // namespace
