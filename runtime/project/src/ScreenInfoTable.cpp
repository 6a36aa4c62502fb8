/*
 * Replaces the table's entries with the file's screen info records, each expanded from 44 raw
 * bytes into a typed entry. Entries keep the file order, and GetEntry finds them by that index. A
 * failed read leaves the table empty, while a count of 0 leaves it as it was.
 */
#include "project/ScreenInfoTable.h"

#include "project/SectionStream.h"

namespace Project {
namespace {

ScreenInfoEntry Expand(const uint8_t* record)
{
    auto number = [record](std::size_t offset) {
        return static_cast<float>(Le16(record + offset));
    };
    ScreenInfoEntry entry;
    entry.fieldA = Le32(record);
    entry.fieldB = Le32(record + 4);
    // Bytes 8 and 9 of the record are passed over.
    entry.fieldC = Le16(record + 10);
    entry.screenId = Le16(record + 12);
    entry.fontId = Le16(record + 14);
    entry.x = number(16);
    entry.y = number(18);
    entry.fieldE = Le32(record + 20);
    entry.colour = Le32(record + 24);
    entry.fieldG = record[28];
    entry.fieldH = record[29];
    entry.fieldI = record[30];
    entry.fieldJ = static_cast<float>(record[31]);
    entry.fieldK = Le32(record + 32);
    entry.fieldL = number(36);
    entry.fieldM = number(38);
    entry.fieldN = number(40);
    entry.fieldO = number(42);
    return entry;
}

} // namespace

bool ScreenInfoTable::Read(SectionStream& stream, SectionRef section)
{
    if (section.count == 0) {
        return true;
    }
    std::vector<uint8_t> records;
    // The fit is checked before the buffer grows, so a count larger than the file can hold
    // allocates nothing. The buffer then stays empty, which the next test takes as the failure.
    if (stream.FitsRecords(section.offset, section.count, RecordSize)) {
        records.resize(static_cast<std::size_t>(section.count) * RecordSize);
    }
    if (records.empty() || !stream.ReadAt(section.offset, records.data(), records.size())) {
        m_Entries.clear();
        ReportWrongStructure("screen info");
        return false;
    }
    m_Entries.clear();
    m_Entries.reserve(section.count);
    for (uint32_t i = 0; i < section.count; ++i) {
        m_Entries.push_back(Expand(records.data() + static_cast<std::size_t>(i) * RecordSize));
    }
    return true;
}

// The pointer leads into the vector, so it must not be kept across a Read that replaces the
// entries.
const ScreenInfoEntry* ScreenInfoTable::GetEntry(uint16_t index) const
{
    return index < m_Entries.size() ? &m_Entries[index] : nullptr;
}

} // namespace Project
