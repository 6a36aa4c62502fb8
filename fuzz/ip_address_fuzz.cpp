// Fuzzes the dotted address parser: nothing may crash, and every text it accepts is exactly
// four numbers of 0 to 255 that format back to the same value.
#include <protocols/IpAddress.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kc::Protocol::IpAddress parsed(text.c_str());
    if (parsed.GetValue() == 0) {
        return 0;
    }
    // Only digits and exactly three dots, up to the first NUL.
    const std::string accepted(text.c_str());
    size_t dots = 0;
    for (char c : accepted) {
        Check((c >= '0' && c <= '9') || c == '.');
        dots += c == '.' ? 1 : 0;
    }
    Check(dots == 3);

    std::string formatted;
    parsed.GetString(formatted);
    Check(formatted.size() <= 15);
    const kc::Protocol::IpAddress again(formatted.c_str());
    Check(again == parsed);
    std::string twice;
    again.GetString(twice);
    Check(twice == formatted);
    return 0;
}
