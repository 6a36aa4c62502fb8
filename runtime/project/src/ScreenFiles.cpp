/*
 * Loads the screen file records and their names. The fixed-size records are read in one block,
 * then each name is fetched from the file position its record gives. The results are gathered in a
 * local list and appended only when all have been read, so a failure leaves the caller's list
 * unchanged. A count of 0 succeeds without a read.
 */
#include <project/ScreenFiles.h>

#include <project/SectionStream.h>

#include <iterator>

namespace Project {

bool ReadScreenFiles(SectionStream& stream, SectionRef section,
                     std::vector<ScreenFileRecord>& records)
{
    if (section.count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!stream.ReadRecords(section.offset, section.count, ScreenFileRecord::RecordSize, bytes)) {
        ReportWrongStructure("screen files");
        return false;
    }
    std::vector<ScreenFileRecord> read;
    read.reserve(section.count);
    for (uint32_t i = 0; i < section.count; ++i) {
        const uint8_t* p =
            bytes.data() + static_cast<std::size_t>(i) * ScreenFileRecord::RecordSize;
        ScreenFileRecord record;
        record.id = Le32(p);
        const uint16_t length = Le16(p + 8);
        record.links = Le16(p + 10);
        record.linkOffset = Le32(p + 12);
        // The length counts the terminating zero byte; 0 is an empty name like 1.
        record.name.resize(length == 0 ? 0 : length - 1u);
        // An empty name skips the read, so its stored position is not checked.
        if (!record.name.empty() &&
            !stream.ReadAt(Le32(p + 4), record.name.data(), record.name.size())) {
            ReportWrongStructure("screen files");
            return false;
        }
        read.push_back(std::move(record));
    }
    records.insert(records.end(), std::make_move_iterator(read.begin()),
                   std::make_move_iterator(read.end()));
    return true;
}

} // namespace Project
