#include <sf/Param.h>

#include <tags/ValueManager.h>

#include <util/Text.h>

#include <algorithm>

namespace SF {

namespace {

bool IsTextType(std::uint8_t type)
{
    return type == 0 || type == 10 || type == 34;
}

} // namespace

Param Param::FromValue(std::uint16_t type, std::uint32_t value)
{
    return Param{type == 9 ? (value & 0xFFFFu) : value, {}};
}

Param Param::FromNumberAndText(std::uint32_t number, std::string text)
{
    return Param{number, std::move(text)};
}

Param Param::FromBytes(std::uint8_t type, const std::vector<std::uint8_t>& bytes)
{
    Param param;
    if (bytes.empty())
        return param;
    if (IsTextType(type)) {
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        param.text.assign(bytes.begin(), end);
        if (!Tiller::Utility::Text::IsValidUtf8(param.text))
            param.text = InvalidText;
        return param;
    }
    // The float type is a 32-bit pattern too: the number holds its bits either way.
    std::uint8_t raw[4] = {0, 0, 0, 0};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), raw);
    param.number = static_cast<std::uint32_t>(raw[0]) | (static_cast<std::uint32_t>(raw[1]) << 8) |
                   (static_cast<std::uint32_t>(raw[2]) << 16) |
                   (static_cast<std::uint32_t>(raw[3]) << 24);
    return param;
}

Tag::Value* Param::GetTag() const
{
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    return pool != nullptr ? pool->Find(number) : nullptr;
}

} // namespace SF
