// Fuzzes the PLC side of the tag step: tag rows (with element descriptions), tag address records
// and the registrations of a project go through the readers, the registration plan and the
// registration on three communications (numeric, symbolic, numeric), and end in the documented
// messages, a failed load step (inconsistent structure levels, members beyond their row), or one
// mask per tag, never in a crash or a read past the rows or the plan.
//
// Input: byte 0 the number of tag rows, byte 1 the number of address records, then the rows as
// in the project file, then the address records, then one byte per registration choosing the
// element (the rest of the bytes).
#include "../tests/runtime/plc/PlcFixture.h"
#include "FuzzSupport.h"

#include <plc/AddressRecords.h>
#include <plc/TagRegistration.h>
#include <plc/TagRegistrationPlan.h>
#include <plc/TagRowReader.h>
#include <project/SectionStream.h>
#include <services/TextFile.h>
#include <support/SystemMessageRecorder.h>

#include <datamodel/Data.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string& FilePath()
{
    static const std::string path = Fuzz::ScratchDirectory("plc-tags-fuzz") + "/project";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    {
        std::ofstream file(FilePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Tiller::Utility::TextFile file;
    if (!file.Open(FilePath(), Tiller::Utility::TextFile::ModeRead,
                   Tiller::Utility::TextFile::NoMark)) {
        return 0;
    }
    Project::SectionStream stream(file);
    Halyard::Test::PlcFixture fixture(3);
    fixture.creators[1]->numeric = false;
    Plc::TagRowReader reader(stream, 2, data[0]);
    reader.ReadAll(fixture.rows);
    // The records follow the rows; each one that lies inside the input is taken.
    std::uint64_t at = stream.Position();
    for (std::uint8_t k = 0; k < data[1] && at + Plc::AddressRecordSize <= size; ++k) {
        fixture.addresses.push_back(Plc::DecodeAddressRecord(data + at));
        at += Plc::AddressRecordSize;
    }
    std::deque<DataModel::Data<std::uint16_t>> objects;
    std::vector<Plc::TagRegistration> registrations;
    for (; at < size; ++at) {
        const std::uint8_t choice = data[at];
        objects.emplace_back(0);
        const std::uint32_t row =
            fixture.rows.empty() ? Plc::NoIndex : choice % fixture.rows.size();
        registrations.push_back(Halyard::Test::Registration(
            choice == 0xFF ? Plc::NoIndex : row, static_cast<std::int32_t>(choice >> 3) - 1,
            &objects.back()));
    }

    Halyard::Test::SystemMessageRecorder messages;
    const Plc::CommunicationTable& table = fixture.Table();
    Plc::TagRegistrationPlan plan;
    std::vector<std::uint8_t> masks;
    try {
        Plc::TagRegistrationPlan::Build(table, plan, registrations);
        Plc::TagRegistrar(table).RegisterAll(plan, masks);
        if (masks.size() != plan.TagCount()) {
            __builtin_trap();
        }
    } catch (const std::out_of_range&) {
    } catch (const std::logic_error& error) {
        if (std::string(error.what()) != Plc::TagRegistrar::LevelError) {
            throw;
        }
    }
    return 0;
}
