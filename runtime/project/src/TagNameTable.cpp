/*
 * Loads fixed-size name records and builds dotted tag names from them by following parent indexes.
 * A record holds only a text id, and the text itself is looked up in the string map when a name is
 * asked for. An index outside the table yields empty strings.
 */
#include <project/TagNameTable.h>

#include <project/SectionStream.h>
#include <util/StringMap.h>

namespace Project {

bool TagNameTable::Read(SectionStream& stream, uint32_t offset, uint32_t count)
{
    if (count == 0) {
        return true;
    }
    if (!stream.FitsRecords(offset, count, RecordSize) || !stream.Seek(offset)) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * RecordSize);
    if (!stream.Read(bytes.data(), bytes.size())) {
        return false;
    }
    // Replaced only after the whole block was read, so a failed read keeps the previous records.
    m_Records.assign(count, TagNameRecord{});
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = bytes.data() + static_cast<std::size_t>(i) * RecordSize;
        m_Records[i].elementNumber = static_cast<int32_t>(Le32(record));
        m_Records[i].textId = static_cast<int32_t>(Le32(record + 4));
        m_Records[i].parent = Le32(record + 8);
    }
    return true;
}

std::string TagNameTable::GetName(uint32_t index) const
{
    if (index >= m_Records.size() || m_Records[index].textId == -1) {
        return {};
    }
    return m_Texts.Get(static_cast<uint32_t>(m_Records[index].textId));
}

std::string TagNameTable::GetPath(uint32_t index) const
{
    if (index >= m_Records.size()) {
        return {};
    }
    std::string result;
    uint32_t parent = m_Records[index].parent;
    // A parent outside the table ends the chain. The step limit ends it too when parents form a
    // cycle.
    for (std::size_t steps = 0; parent < m_Records.size() && steps < m_Records.size(); ++steps) {
        std::string name = GetName(parent);
        // An unnamed ancestor adds no dot. Ancestors "Line" and "Motor" give "Line.Motor.", ready
        // for the tag's own name.
        if (!name.empty()) {
            name += ".";
        }
        result = name + result;
        parent = m_Records[parent].parent;
    }
    return result;
}

std::string TagNameTable::GetIndexSuffix(bool withIndex, uint32_t index) const
{
    if (!withIndex || index >= m_Records.size()) {
        return {};
    }
    return "[" + std::to_string(m_Records[index].elementNumber) + "]";
}

std::string TagNameTable::GetDisplayName(uint32_t index, bool withIndex) const
{
    if (index == 0xFFFFFFFF) {
        return {};
    }
    // With the name "Speed" and element number 3 this gives "Line.Motor.Speed[3]".
    return GetPath(index) + GetName(index) + GetIndexSuffix(withIndex, index);
}

} // namespace Project
