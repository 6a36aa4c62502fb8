/*
 * Builds graph blocks from binary records in a project stream and keeps them in one list for
 * lookup, file setup and thread control. The istream overload wraps its stream in a StreamReader
 * and passes it to the section reader overload, which fills m_Blocks in record order.
 * PrepareFiles, StartThreads and StopThreads walk that list, Find searches it by ID, and the
 * destructor stops the threads while the blocks still exist.
 */
#include <graphs/GraphBlockManager.h>

namespace Graphs {

GraphBlockManager::~GraphBlockManager()
{
    StopThreads();
}

namespace {

class StreamReader final : public GraphSectionReader
{
public:
    explicit StreamReader(std::istream& stream) : m_Stream(stream) {}
    bool Seek(std::uint64_t offset) override
    {
        // A read past the end leaves failbit set, and seekg does nothing in that state, so the
        // flags are cleared first.
        m_Stream.clear();
        m_Stream.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(m_Stream);
    }
    bool Read(void* destination, std::size_t size) override
    {
        return static_cast<bool>(
            m_Stream.read(static_cast<char*>(destination), static_cast<std::streamsize>(size)));
    }

private:
    std::istream& m_Stream;
};

} // namespace

bool GraphBlockManager::CreateFromProject(std::istream& stream, std::uint32_t offset,
                                          std::uint16_t count)
{
    StreamReader reader(stream);
    return CreateFromProject(reader, offset, count);
}

// Returns false as soon as a seek or read fails, but blocks made from earlier records stay in
// m_Blocks. A count of zero succeeds without touching the stream.
bool GraphBlockManager::CreateFromProject(GraphSectionReader& stream, std::uint32_t offset,
                                          std::uint16_t count)
{
    if (count == 0) {
        return true;
    }
    if (!stream.Seek(offset)) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t record[GraphBlockDefinition::Size];
        if (!stream.Read(record, sizeof record)) {
            return false;
        }
        std::uint8_t tagCount = 0;
        GraphBlockDefinition definition = GraphBlockDefinition::Parse(record, tagCount);
        definition.tags.resize(tagCount);
        for (GraphTagEntry& entry : definition.tags) {
            std::uint8_t bytes[8];
            if (!stream.Read(bytes, sizeof bytes)) {
                return false;
            }
            // Low byte first: hex 34 12 00 00 gives 0x1234. The top byte is made unsigned before
            // its shift, so that 0x80 and above do not run into the sign bit of int.
            entry.tagId = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                     static_cast<std::uint32_t>(bytes[3]) << 24);
            entry.labelTextId =
                static_cast<std::uint32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16 |
                                           static_cast<std::uint32_t>(bytes[7]) << 24);
        }
        // Tested only after the tag entries are read, so that skipping a duplicate leaves the
        // stream at the next record.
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

// Null when Find knows no block with this ID.
Tag::Value* GraphBlockManager::FindRunningStateTag(std::uint16_t id) const
{
    GraphBlock* block = Find(id);
    return block != nullptr ? &block->RunningStateTag() : nullptr;
}

} // namespace Graphs
