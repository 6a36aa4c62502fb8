// Fuzzes the buffered text file reader with arbitrary file contents: lines, delimited parts,
// fixed-width records and seeks must never crash, and every byte read back must be the file's.
#include "FuzzSupport.h"

#include <services/TextFile.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using Tiller::Utility::TextFile;

namespace {

using Fuzz::Check;

const std::string& FilePath()
{
    static const std::string path = Fuzz::ScratchDirectory("text-file-fuzz") + "/input.txt";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A new file each time: emptying one in place makes some file systems flush it on close.
    std::remove(FilePath().c_str());
    std::ofstream(FilePath(), std::ios::binary) << bytes;

    TextFile file;
    if (!file.Open(FilePath(), TextFile::ModeRead)) {
        Check(size >= 2 && data[0] == 0xFE && data[1] == 0xFF);
        return 0;
    }
    const uint32_t mark = file.GetBomLength();
    std::string line;
    for (size_t lines = 0; file.ReadLine(line); ++lines) {
        Check(lines <= size);
    }
    Check(file.Seek(0) == (size > mark));
    for (size_t parts = 0; file.ReadUntil(line, ';'); ++parts) {
        Check(parts <= size);
    }
    Check(file.Seek(0) == (size > mark));
    line.clear();
    Check(file.ReadCount(line, size));

    // Seeks and reads at positions taken from the input itself.
    for (size_t i = 0; i + 2 < size && i < 64; i += 3) {
        const uint32_t position = (static_cast<uint32_t>(data[i]) << 8 | data[i + 1]) % (size + 4);
        const size_t length = data[i + 2] % 40;
        char buffer[40];
        std::memset(buffer, 0x5A, sizeof buffer);
        if (!file.Seek(position)) {
            Check(position + mark >= size);
            continue;
        }
        size_t count = 0;
        const bool whole = file.Read(buffer, length, &count);
        Check(count <= length && whole == (count == length));
        Check(std::memcmp(buffer, bytes.data() + mark + position, count) == 0);
        Check(count == length || mark + position + count == size);
    }
    return 0;
}
