// Opens a keyboard or dialog screen on the GUI thread: constructing the request queues it.
#pragma once

#include <cstdint>

namespace SF {
class KeyboardHostAbs;
}

namespace Tag {
class ValueFormatter;
}

namespace Controls {

class KeyboardRequest
{
public:
    static constexpr std::uint16_t NoScreen = 0xFFFF;

    // root, formatter and data must live until the command has run; screen 0xFFFF opens nothing.
    KeyboardRequest(SF::KeyboardHostAbs* root, std::uint16_t screen,
                    Tag::ValueFormatter* formatter = nullptr, void* data = nullptr);
};

} // namespace Controls
