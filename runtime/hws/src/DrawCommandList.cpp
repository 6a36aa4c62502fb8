/*
 * Collects draw commands and lays them out as one binary packet. Append drops commands that their
 * successor replaces; BuildPacket sums GetSize over the list, then lets each command write itself
 * at its offset, so GetSize and Serialize must agree for each type.
 */
#include <hws/DrawCommandList.h>

#include <services/LogSetup.h>

#include <algorithm>

namespace WebInterface {

void DrawCommandList::Append(std::unique_ptr<DrawCommand> command)
{
    if (!command)
        return;
    // Only direct neighbours replace each other: of two such commands of one type in a row the
    // later stays, but with another type between them both stay.
    if (!command->IsCumulative() && !m_Commands.empty() &&
        m_Commands.back()->GetType() == command->GetType())
        m_Commands.pop_back();
    m_Commands.push_back(std::move(command));
}

std::optional<WebMessage> DrawCommandList::BuildPacket(uint32_t displayWidth,
                                                       uint32_t displayHeight) const
{
    // The header takes 8 bytes: a 32-bit packet type, then width and height in 16 bits each. A
    // width of 70000 is sent as 65535.
    size_t total = 8;
    for (const auto& command : m_Commands)
        total += command->GetSize();
    WebMessage message;
    message.kind = WebMessage::Binary;
    message.data.assign(total, 0);
    uint8_t* buffer = message.data.data();
    PutU32(buffer, PacketType);
    PutU16(buffer + 4, static_cast<uint16_t>(std::min<uint32_t>(displayWidth, 0xFFFF)));
    PutU16(buffer + 6, static_cast<uint16_t>(std::min<uint32_t>(displayHeight, 0xFFFF)));
    size_t offset = 8;
    for (const auto& command : m_Commands) {
        const size_t size = command->GetSize();
        // Stopping here leaves offset short of total, so the packet is refused below.
        if (offset + size > total || size % 4 != 0)
            break;
        const size_t next = command->Serialize(buffer, offset);
        if (next != offset + size) {
            offset = next;
            break;
        }
        offset = next;
    }
    if (offset != total) {
        HALYARD_LOG(kc::Logger::Log::Error, "WebVisu")
            << "The expected size of the packet does not match the real size!\n";
        return std::nullopt;
    }
    return message;
}

} // namespace WebInterface
