// Fuzzes the screen link table reader: the first six bytes are the link count and the table's
// offset as the screen file table gives them, the rest is the screen prefetch file. Nothing may
// crash, read beyond the file or keep more links than asked for.
#include "FuzzSupport.h"

#include <resources/Prefetch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

const std::string& File()
{
    static const std::string path = Fuzz::ScratchDirectory("link-table-fuzz") + "/screens.spf";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const uint16_t count = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const uint32_t offset = uint32_t{data[2]} | (uint32_t{data[3]} << 8) |
                            (uint32_t{data[4]} << 16) | (uint32_t{data[5]} << 24);
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 6), static_cast<std::streamsize>(size - 6));
    }
    for (uint32_t limit : {0u, 50u, 0xFFFFFFFFu}) {
        Resource::LinkTable table;
        if (Resource::ReadLinkTable(File(), count, offset, limit, table))
            Fuzz::Check(table.links.size() <= std::min<size_t>({count, limit, 255}));
        else
            Fuzz::Check(table.links.empty());
    }
    return 0;
}
