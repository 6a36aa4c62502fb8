// graphfile: the graph block files for people and tests.
//   graphfile dump FILE.TDB          header and valid samples, oldest first
//   graphfile check FILE.TDB         exit 0 when the file is sound
//   graphfile export FILE.TDB OUT    writes the samples as a graph archive
//   graphfile archive FILE.GDB       header and samples of an archive
#include <graphs/GraphArchive.h>
#include <graphs/TdbFile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Returns 2 so that callers can tell a wrong command line from a file that failed, which gives 1.
int Usage()
{
    std::cerr << "usage: graphfile dump|check FILE.TDB | export FILE.TDB OUT.GDB | archive "
                 "FILE.GDB\n";
    return 2;
}

// Works out from the file itself what the TdbFile constructor wants: block, tag ids and capacity.
// The result is empty when the file cannot be opened, ends inside its header or tag list, or is
// refused by TdbFile::Read.
std::optional<Graphs::TdbContents> ReadTdb(const std::string& path)
{
    // The file's own block and tags are not known yet: read the header for them first.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[Graphs::TdbFile::HeaderFixed];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return std::nullopt;
    }
    // The block id is stored low byte first: bytes 0x34 0x12 give 0x1234, block 4660.
    auto id = static_cast<std::uint16_t>(header[4] | header[5] << 8);
    // The tag count is a single byte, so there are at most 255 ids; with none, the read below is
    // skipped.
    std::vector<std::uint32_t> ids(header[6]);
    if (!ids.empty() && !in.read(reinterpret_cast<char*>(ids.data()),
                                 static_cast<std::streamsize>(4 * ids.size()))) {
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    auto size = static_cast<std::uint64_t>(in.tellg());
    // Header and record each grow by four bytes per tag: with 2 tags, each is its fixed part plus
    // 8.
    std::uint64_t record = Graphs::TdbFile::RecordFixed + 4 * ids.size();
    std::uint64_t head = Graphs::TdbFile::HeaderFixed + 4 * ids.size();
    // The first test must come first, as the unsigned subtraction would wrap for a file shorter
    // than its head. The second keeps the cast to 32 bits below from cutting the capacity.
    if (size < head || (size - head) / record > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    Graphs::TdbFile file(path, id, ids, static_cast<std::uint32_t>((size - head) / record));
    return file.Read();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    std::string command = argv[1];
    std::string path = argv[2];
    // Handled before ReadTdb because its argument is an archive and not a TDB file.
    if (command == "archive") {
        std::ifstream in(path, std::ios::binary);
        Graphs::ArchiveInfo info;
        if (!in || !Graphs::ReadArchiveHeader(in, info)) {
            std::cerr << "graphfile: cannot read the archive header of " << path << "\n";
            return 1;
        }
        std::cout << "layout " << (info.currentLayout ? "current" : "older") << "\nblock "
                  << info.blockId << "\ntags " << info.tagCount << "\nsamples " << info.sampleCount
                  << "\nstart " << info.startTimeText << "\n";
        std::string line;
        while (Graphs::ReadArchiveLine(in, line)) {
            auto fields = Graphs::SplitColumns(line);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                std::cout << (i ? " | " : "") << fields[i];
            }
            std::cout << "\n";
        }
        // The loop ends the same way at the end of the data and on a stream error; only bad()
        // tells them apart here.
        return in.bad() ? 1 : 0;
    }
    // Runs before the command word is looked at, so an unknown command with an unsound file
    // returns 1 and reaches Usage only with a sound one.
    auto contents = ReadTdb(path);
    if (!contents) {
        std::cerr << "graphfile: " << path << " is not a sound TDB file\n";
        return 1;
    }
    if (command == "check") {
        std::cout << "sound: block " << contents->blockId << ", " << contents->tagIds.size()
                  << " tags, capacity " << contents->capacity << ", " << contents->records.size()
                  << " samples\n";
        return 0;
    }
    if (command == "dump") {
        std::cout << "block " << contents->blockId << "\ncapacity " << contents->capacity
                  << "\noldest slot " << contents->oldestSlot << "\ntags";
        for (auto id : contents->tagIds) {
            std::cout << " " << id;
        }
        std::cout << "\n";
        for (const auto& record : contents->records) {
            std::cout << Graphs::FormatArchiveTime(record.time);
            for (float value : record.values) {
                std::cout << "\t" << Graphs::FormatGeneralNumber(value);
            }
            std::cout << "\n";
        }
        return 0;
    }
    if (command == "export" && argc == 4) {
        // front() and back() below are undefined on an empty vector.
        if (contents->records.empty()) {
            std::cerr << "graphfile: no samples to export\n";
            return 1;
        }
        Graphs::ArchiveHeader header;
        header.fileName = argv[3];
        header.blockId = contents->blockId;
        // The contents carry ids but no names, so id 17 becomes "Tag17".
        for (auto id : contents->tagIds) {
            header.tagNames.push_back("Tag" + std::to_string(id));
        }
        // Position of the callback below, kept outside it so that it advances from one call to the
        // next.
        std::size_t next = 0;
        bool written = Graphs::WriteArchive(
            argv[3], header, contents->records.size(), contents->records.front().time,
            contents->records.back().time, [&](Graphs::ArchiveSample& out) {
                if (next >= contents->records.size()) {
                    return false;
                }
                out.time = contents->records[next].time;
                // The increment sits in the last use, so time and values come from the same
                // record.
                out.values = contents->records[next++].values;
                return true;
            });
        if (!written) {
            std::cerr << "graphfile: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    // Also reached by export without exactly one output name.
    return Usage();
}
