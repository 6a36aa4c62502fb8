// Opens a keyboard or dialog screen on the GUI thread: constructing the request queues it.
#pragma once

#include <cstdint>

namespace Tag {
class ValueFormatter;
}

namespace Controls {

class KeyboardRequest
{
public:
    static constexpr std::uint16_t NoScreen = 0xFFFF;

    // The formatter must live until the command has run; screen 0xFFFF opens nothing.
    explicit KeyboardRequest(std::uint16_t screen, Tag::ValueFormatter* formatter = nullptr,
                             std::uint32_t data = 0);
};

} // namespace Controls
