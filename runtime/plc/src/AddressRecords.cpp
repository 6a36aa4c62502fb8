/*
 * Fetches the project's address table in one read and decodes every record in two ways, as a
 * numeric and as a symbolic address, leaving the choice of form to whoever uses the record.
 */
#include <plc/AddressRecords.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

namespace Plc {

AddressRecord DecodeAddressRecord(const std::uint8_t* bytes)
{
    AddressRecord record;
    NumericAddress& numeric = record.numeric;
    for (std::size_t k = 0; k < numeric.words.size(); ++k) {
        numeric.words[k] = Project::Le16(bytes + 2 * k);
    }
    numeric.bit = bytes[8];
    numeric.area = bytes[9];
    numeric.textId = Project::Le32(bytes + 12);
    numeric.active = Project::Le32(bytes + 16);
    // These are the same bytes again, not further ones: offset 16 holds the numeric active word
    // and also the array index, so a symbolic record with index 3 passes as active when asked for
    // its numeric form.
    SymbolicAddress& symbolic = record.symbolic;
    symbolic.deviceId = Project::Le32(bytes);
    symbolic.programId = Project::Le32(bytes + 4);
    symbolic.structureId = Project::Le32(bytes + 8);
    symbolic.tagId = Project::Le32(bytes + 12);
    symbolic.arrayIndex = static_cast<std::int32_t>(Project::Le32(bytes + 16));
    symbolic.active = Project::Le32(bytes + 20);
    return record;
}

bool ReadProjectAddresses(Project::SectionStream& stream, const Project::ProjectHeader& header,
                          std::vector<AddressRecord>& records)
{
    records.clear();
    const std::uint32_t count = header.U32(280);
    if (count == 0) {
        // Without records the offset is not even looked at, and the load goes on.
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!stream.ReadRecords(header.U32(284), count, AddressRecordSize, bytes)) {
        Project::ReportWrongStructure("tag addresses");
        return false;
    }
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        records.push_back(DecodeAddressRecord(bytes.data() + std::size_t{i} * AddressRecordSize));
    }
    return true;
}

} // namespace Plc
