// A project library for the user-library call tests: each function does one thing to its
// arguments and says whether they are to be written back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

// Writes 0xFFFF into the first argument (a 16-bit tag) and asks for the write-back.
__attribute__((visibility("default"))) std::int32_t SetAllBits(void** arguments)
{
    std::memset(arguments[0], 0xFF, 2);
    return 1;
}

// The same change, but no write-back.
__attribute__((visibility("default"))) std::int32_t SetAllBitsKeep(void** arguments)
{
    std::memset(arguments[0], 0xFF, 2);
    return 0;
}

// Replaces a text argument by "x".
__attribute__((visibility("default"))) std::int32_t ReplaceText(void** arguments)
{
    std::memcpy(arguments[0], "x", 2);
    return 1;
}

// Tells the test through the process environment whether it got arguments at all.
__attribute__((visibility("default"))) std::int32_t RecordCall(void** arguments)
{
    setenv("USERDLL_CALLED_WITH", arguments == nullptr ? "null" : "arguments", 1);
    return 0;
}
}
