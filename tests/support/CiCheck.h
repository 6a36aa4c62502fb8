// What a missing test peer or tool does to a test: on a developer's machine the test skips with
// the reason; under CI (the CI environment variable set) it fails, so that a green CI run means
// that every test ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Halyard::Test {

// CI is set to anything but "", "0" or "false".
inline bool UnderCi()
{
    const char* value = std::getenv("CI");
    if (value == nullptr) {
        return false;
    }
    const std::string text(value);
    return !text.empty() && text != "0" && text != "false";
}

} // namespace Halyard::Test

// Ends the test (or its SetUp) because of the missing peer or tool that reason names. Only for
// what an install can provide: what a machine cannot offer at all (the kernel refuses a kind of
// socket, say) stays a GTEST_SKIP with its reason.
#define HALYARD_MISSING_PEER(reason)                                                               \
    do {                                                                                           \
        if (::Halyard::Test::UnderCi()) {                                                          \
            GTEST_FAIL() << "missing under CI, where every peer must be installed: " << (reason);  \
        }                                                                                          \
        GTEST_SKIP() << (reason);                                                                  \
    } while (false)
