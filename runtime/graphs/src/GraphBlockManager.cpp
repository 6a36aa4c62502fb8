#include <graphs/GraphBlockManager.h>

namespace Graphs {

GraphBlockManager::~GraphBlockManager()
{
    StopThreads();
}

bool GraphBlockManager::CreateFromProject(std::istream& stream, std::uint32_t offset,
                                          std::uint16_t count)
{
    if (count == 0) {
        return true;
    }
    stream.clear();
    stream.seekg(offset);
    if (!stream) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t record[GraphBlockDefinition::Size];
        if (!stream.read(reinterpret_cast<char*>(record), sizeof record)) {
            return false;
        }
        std::uint8_t tagCount = 0;
        GraphBlockDefinition definition = GraphBlockDefinition::Parse(record, tagCount);
        definition.tags.resize(tagCount);
        for (GraphTagEntry& entry : definition.tags) {
            std::uint8_t bytes[8];
            if (!stream.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
                return false;
            }
            entry.tagId = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                     static_cast<std::uint32_t>(bytes[3]) << 24);
            entry.labelTextId =
                static_cast<std::uint32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16 |
                                           static_cast<std::uint32_t>(bytes[7]) << 24);
        }
        if (Find(definition.id) != nullptr) {
            m_Host.PostError("GraphBlock with ID " + std::to_string(definition.id) +
                             " already defined. Please check configuration.");
            continue;
        }
        // The block's index is its place among the made blocks: the key of its list entries.
        auto index = static_cast<std::uint16_t>(m_Blocks.size());
        m_Blocks.push_back(std::make_unique<GraphBlock>(m_Host, definition, index, m_Remote));
    }
    return true;
}

void GraphBlockManager::PrepareFiles(
    const std::function<std::string(const GraphBlock&)>& directoryOf)
{
    for (auto& block : m_Blocks) {
        block->InitFiles(directoryOf(*block));
    }
}

void GraphBlockManager::StartThreads()
{
    for (auto& block : m_Blocks) {
        block->StartThread();
    }
}

void GraphBlockManager::StopThreads()
{
    for (auto& block : m_Blocks) {
        block->StopThread();
    }
}

GraphBlock* GraphBlockManager::Find(std::uint16_t id) const
{
    for (const auto& block : m_Blocks) {
        if (block->GetId() == id) {
            return block.get();
        }
    }
    return nullptr;
}

} // namespace Graphs
