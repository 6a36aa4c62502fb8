// Fuzzes the graph block file readers: the input is read as a continuous-saving file and as a
// text archive. Neither may crash, loop without end or read beyond the file; what a sound TDB
// file resumes must be in its ring's bounds.
#include "FuzzSupport.h"

#include <graphs/GraphArchive.h>
#include <graphs/GraphBuffers.h>
#include <graphs/TdbFile.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Fuzz::Check;

const std::string& Directory()
{
    return Fuzz::ScratchDirectory("graph-file-fuzz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string path = Directory() + "/input";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<Graphs::TagSpec> specs = {{1, 0, Graphs::ElementKind::Float},
                                          {2, 0, Graphs::ElementKind::UInt8}};
    for (std::uint32_t capacity : {1u, 5u, 64u}) {
        Graphs::TdbFile file(path, 2, {1, 2}, capacity);
        if (auto contents = file.Read()) {
            Check(contents->records.size() < contents->capacity);
        }
        Graphs::GraphRing ring(capacity, specs, true, true);
        if (file.LoadIntoRing(ring)) {
            Check(ring.Count() < capacity);
            Check(ring.Indices().write.load() < capacity);
        }
        Graphs::GraphRing archiveRing(capacity, specs, true, true);
        Graphs::LoadArchive(path, 2, {"A", "B"}, archiveRing);
        Check(archiveRing.Count() < capacity);
    }
    unlink(path.c_str());
    return 0;
}
