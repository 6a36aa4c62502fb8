// All graph blocks of the project: read from the project file's graph block section, their
// files prepared after the project is read, their workers started and stopped by the GUI.
#pragma once

#include <graphs/GraphBlock.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace Graphs {

// Where the definitions are read from: positioned once, then read in order.
class GraphSectionReader
{
public:
    virtual ~GraphSectionReader() = default;
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual bool Read(void* destination, std::size_t size) = 0;
};

class GraphBlockManager
{
public:
    GraphBlockManager(GraphBlockHost& host, bool remote) : m_Host(host), m_Remote(remote) {}
    // The manager keeps the host (the runtime's adapter) for as long as its blocks live.
    GraphBlockManager(std::unique_ptr<GraphBlockHost> host, bool remote)
        : m_OwnedHost(std::move(host)), m_Host(*m_OwnedHost), m_Remote(remote)
    {}
    ~GraphBlockManager();
    GraphBlockManager(const GraphBlockManager&) = delete;
    GraphBlockManager& operator=(const GraphBlockManager&) = delete;

    // Reads count definitions from the offset on. False when a record or its tag entries
    // cannot be read; a block that cannot be made throws (Exception) to the project reader. A
    // duplicate id is refused with its message and the rest are read.
    bool CreateFromProject(std::istream& stream, std::uint32_t offset, std::uint16_t count);
    bool CreateFromProject(GraphSectionReader& reader, std::uint32_t offset, std::uint16_t count);
    // InitFiles of every block with the directory the host resolves for it.
    void PrepareFiles(const std::function<std::string(const GraphBlock&)>& directoryOf);
    void StartThreads();
    void StopThreads();

    GraphBlock* Find(std::uint16_t id) const;
    // The running-state tag of the block with that id, or null.
    Tag::Value* FindRunningStateTag(std::uint16_t id) const;
    std::size_t Count() const { return m_Blocks.size(); }
    GraphBlock& At(std::size_t i) const { return *m_Blocks[i]; }
    GraphBlockHost& Host() const { return m_Host; }
    bool IsRemote() const { return m_Remote; }

private:
    std::unique_ptr<GraphBlockHost> m_OwnedHost;
    GraphBlockHost& m_Host;
    bool m_Remote;
    std::vector<std::unique_ptr<GraphBlock>> m_Blocks;
};

} // namespace Graphs
