// The draw commands of the current frame and the draw packet (message 3) they make.
#pragma once

#include <hws/DrawCommands.h>
#include <hws/WebMessage.h>

#include <memory>
#include <optional>
#include <vector>

namespace WebInterface {

class DrawCommandList
{
public:
    static constexpr uint32_t PacketType = 3;

    // A command that is not cumulative replaces a directly preceding one of its type.
    void Append(std::unique_ptr<DrawCommand> command);
    void Clear() { m_Commands.clear(); }
    bool Empty() const { return m_Commands.empty(); }
    size_t Size() const { return m_Commands.size(); }
    const DrawCommand& At(size_t index) const { return *m_Commands[index]; }

    // Type 3, the display size (clamped to 16 bits), then the commands in queue order; empty
    // (with an Error line) when the written size differs from the computed one.
    std::optional<WebMessage> BuildPacket(uint32_t displayWidth, uint32_t displayHeight) const;

private:
    std::vector<std::unique_ptr<DrawCommand>> m_Commands;
};

} // namespace WebInterface
