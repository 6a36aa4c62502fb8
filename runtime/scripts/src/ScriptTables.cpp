/*
 * Reads the script tables of a project from its section stream, using counts and file offsets
 * taken from the project header. Read comes first: it fills m_Layout, from which LoadScript and
 * ReadNameId later compute where to read. Cyclic and resident code is kept in memory, while main
 * and alternate scripts are fetched from the stream at each LoadScript call. Tables are addressed
 * by position, and MapScriptId turns an external id into the mapped number.
 */
#include <scripts/ScriptTables.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <services/SystemMessages.h>

namespace Scripting {

namespace {

constexpr std::uint32_t EntrySize = 8;

// Records of a uint32 each, read in one checked read.
bool ReadU32List(Project::SectionStream& stream, std::uint64_t offset, std::uint64_t count,
                 std::vector<std::uint32_t>& values)
{
    std::vector<std::uint8_t> bytes;
    if (!stream.ReadRecords(offset, count, 4, bytes)) {
        return false;
    }
    values.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        values[i] = Project::Le32(bytes.data() + 4 * i);
    }
    return true;
}

} // namespace

// The arguments are byte positions within the header. Counts are 16 bits wide, table positions 32
// bits.
ScriptTables::Layout ScriptTables::FromHeader(const Project::ProjectHeader& header)
{
    Layout layout;
    layout.cyclicTagCount = header.U16(158);
    layout.cyclicTagList = header.U32(160);
    layout.cyclicCount = header.U16(400);
    layout.residentCount = header.U16(402);
    layout.cyclicTable = header.U32(404);
    layout.cyclicNames = header.U32(408);
    layout.residentTable = header.U32(412);
    layout.residentNames = header.U32(416);
    layout.mainCount = header.U16(420);
    layout.alternateCount = header.U16(422);
    layout.mainTable = header.U32(424);
    layout.mainNames = header.U32(428);
    layout.alternateTable = header.U32(432);
    layout.alternateNames = header.U32(436);
    layout.mainTagLists = header.U32(444);
    layout.alternateTagLists = header.U32(448);
    layout.idMap = header.U32(452);
    layout.idMapCount = header.U16(456);
    layout.parameterListCount = header.U16(458);
    layout.parameterIndex = header.U32(460);
    layout.slotCount = header.U16(468);
    return layout;
}

// Without withCode the cyclic tags and both in-memory code tables are skipped, but the layout, id
// map and parameters are still read. The first failure stops the later reads and posts a single
// message; whatever was loaded before it stays in the members.
bool ScriptTables::Read(Project::SectionStream& stream, const Project::ProjectHeader& header,
                        const std::string& fileName, bool withCode)
{
    m_Layout = FromHeader(header);
    bool ok = true;
    if (withCode) {
        if (m_Layout.cyclicTagCount != 0) {
            ok = ReadU32List(stream, m_Layout.cyclicTagList, m_Layout.cyclicTagCount,
                             m_CyclicTagIds);
        }
        ok = ok &&
             ReadInMemoryTable(stream, m_Layout.cyclicTable, m_Layout.cyclicCount, m_CyclicCode);
        ok = ok && ReadInMemoryTable(stream, m_Layout.residentTable, m_Layout.residentCount,
                                     m_ResidentCode);
    }
    if (ok && m_Layout.idMapCount != 0) {
        std::vector<std::uint32_t> entries;
        ok = ReadU32List(stream, m_Layout.idMap, m_Layout.idMapCount, entries);
        // The high half is the external id, the low half its target: 0x00070003 maps 7 to 3. A
        // repeated id takes the last entry. After a failed read the list is empty and nothing is
        // added.
        for (std::uint32_t entry : entries) {
            m_IdMap[static_cast<std::uint16_t>(entry >> 16)] = static_cast<std::uint16_t>(entry);
        }
    }
    ok = ok && ReadParameters(stream);
    if (!ok) {
        SystemMessage::PostFileReadError(fileName);
    }
    return ok;
}

bool ScriptTables::ReadInMemoryTable(Project::SectionStream& stream, std::uint32_t table,
                                     std::uint16_t count,
                                     std::vector<std::vector<std::uint8_t>>& codes)
{
    codes.clear();
    if (count == 0) {
        return true;
    }
    std::vector<std::uint8_t> entries;
    if (!stream.ReadRecords(table, count, EntrySize, entries)) {
        return false;
    }
    // The code of the scripts follows the table, one script behind the other.
    std::uint64_t offset = std::uint64_t{table} + std::uint64_t{EntrySize} * count;
    // One element per table entry, so a script of length 0 still keeps its index.
    codes.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Only the length is used from an entry; positions come from adding up lengths. With table
        // 1000 and 3 entries the code starts at 1024, and lengths 10 and 20 put the next scripts
        // at 1034 and 1054.
        const std::uint32_t length = Project::Le32(entries.data() + EntrySize * i);
        if (!stream.ReadRecords(offset, length, 1, codes[i])) {
            return false;
        }
        offset += length;
    }
    return true;
}

bool ScriptTables::ReadParameters(Project::SectionStream& stream)
{
    const std::uint16_t count = m_Layout.parameterListCount;
    if (count == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!stream.ReadRecords(m_Layout.parameterIndex, count, 2, bytes)) {
        return false;
    }
    m_ParameterIndex.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        m_ParameterIndex[i] = Project::Le16(bytes.data() + 2 * i);
    }
    // The index of 16-bit values is padded to an even count, so 3 entries take 8 bytes, just as 4
    // do. Without the rounding, an odd count would start the lists 2 bytes early.
    std::uint64_t offset = std::uint64_t{m_Layout.parameterIndex} + 2ULL * ((count + 1U) & ~1U);
    m_ParameterLists.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t head[4];
        if (!stream.ReadAt(offset, head, sizeof head)) {
            return false;
        }
        // Each list is its entry count followed by 12-byte records, so the next list can only be
        // found after this count is known.
        const std::uint32_t entries = Project::Le32(head);
        offset += 4;
        if (!stream.ReadRecords(offset, entries, 12, bytes)) {
            return false;
        }
        offset += 12ULL * entries;
        std::vector<ScriptParameterEntry>& list = m_ParameterLists[i];
        list.resize(entries);
        for (std::uint32_t e = 0; e < entries; ++e) {
            const std::uint8_t* record = bytes.data() + 12ULL * e;
            list[e] = {Project::Le32(record), Project::Le32(record + 4), Project::Le32(record + 8)};
        }
    }
    return true;
}

bool ScriptTables::LoadScript(Project::SectionStream& stream, bool alternate, std::uint16_t n,
                              const std::string& fileName, LoadedScript& script) const
{
    const std::uint32_t table = alternate ? m_Layout.alternateTable : m_Layout.mainTable;
    const std::uint32_t tagLists = alternate ? m_Layout.alternateTagLists : m_Layout.mainTagLists;
    const std::uint16_t count = alternate ? m_Layout.alternateCount : m_Layout.mainCount;
    std::uint8_t entry[EntrySize];
    // The bound is tested before the read, so a number past the table never reaches the stream.
    bool ok = n < count && stream.ReadAt(std::uint64_t{table} + EntrySize * n, entry, EntrySize);
    // Cleared up front because a script without tags skips the list read and would otherwise keep
    // the ids of an earlier load.
    script.tagIds.clear();
    if (ok) {
        std::uint8_t list[EntrySize];
        ok = stream.ReadAt(std::uint64_t{tagLists} + EntrySize * n, list, EntrySize);
        const std::uint32_t tagCount = ok ? Project::Le32(list) : 0;
        if (ok && tagCount != 0) {
            // Tag list positions count from the end of the tag table: with tagLists 2000, 5
            // scripts and a stored 12, the ids start at 2052.
            const std::uint64_t at = std::uint64_t{tagLists} + std::uint64_t{EntrySize} * count +
                                     Project::Le32(list + 4);
            ok = ReadU32List(stream, at, tagCount, script.tagIds);
        }
    }
    // The code position, unlike that of the tags, is used as it stands, with no table base added.
    ok = ok && stream.ReadRecords(Project::Le32(entry + 4), Project::Le32(entry), 1, script.code);
    if (!ok) {
        SystemMessage::PostFileReadError(fileName);
    }
    return ok;
}

// With resident set, alternate chooses between the resident and the cyclic names; otherwise
// between alternate and main. Failure posts no message and leaves textId untouched.
bool ScriptTables::ReadNameId(Project::SectionStream& stream, bool resident, bool alternate,
                              std::uint16_t n, std::uint32_t& textId) const
{
    std::uint32_t table = 0;
    std::uint16_t count = 0;
    if (resident) {
        table = alternate ? m_Layout.residentNames : m_Layout.cyclicNames;
        count = alternate ? m_Layout.residentCount : m_Layout.cyclicCount;
    } else {
        table = alternate ? m_Layout.alternateNames : m_Layout.mainNames;
        count = alternate ? m_Layout.alternateCount : m_Layout.mainCount;
    }
    std::uint8_t bytes[4];
    if (n >= count || !stream.ReadAt(std::uint64_t{table} + 4ULL * n, bytes, sizeof bytes)) {
        return false;
    }
    textId = Project::Le32(bytes);
    return true;
}

// An id without an entry gives NoScript, so callers need to test for it before using the result as
// a script number.
std::uint16_t ScriptTables::MapScriptId(std::uint16_t externalId) const
{
    auto found = m_IdMap.find(externalId);
    return found == m_IdMap.end() ? NoScript : found->second;
}

} // namespace Scripting
