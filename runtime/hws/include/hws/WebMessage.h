// One WebSocket message of the daemon link: a text or a binary message with its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WebInterface {

struct WebMessage
{
    enum Kind : uint32_t
    {
        Text = 1,
        Binary = 2,
    };

    uint32_t kind = Binary;
    std::vector<uint8_t> data;

    static WebMessage OfText(const std::string& text)
    {
        return WebMessage{Text, std::vector<uint8_t>(text.begin(), text.end())};
    }
};

// Little-endian writers and readers of the browser link's binary messages.
inline void PutU16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

} // namespace WebInterface
