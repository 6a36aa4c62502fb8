// Fuzzes the item format records of screen files: a stream of text, image, fill and polygon
// records, chosen by the bytes themselves, is read until a record fails. A record either comes
// whole or leaves its target as it was; a polygon holds exactly the points it announced.
#include "FuzzSupport.h"

#include <screens/ItemFormats.h>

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
    static const std::string path = Fuzz::ScratchDirectory("item-records-fuzz") + "/items.bin";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::remove(FilePath().c_str());
    {
        // A leading zero byte keeps the reader from taking the records for a byte-order mark.
        std::ofstream out(FilePath(), std::ios::binary);
        out.put(0);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TextFile file;
    Check(file.Open(FilePath(), TextFile::ModeRead));
    uint8_t skip = 0;
    Check(file.Read(&skip, 1));

    for (int records = 0; records < 10000; ++records) {
        uint8_t kind = 0;
        if (!file.Read(&kind, 1))
            break;
        bool ok = false;
        switch (kind % 4) {
        case 0: {
            TextFormat format;
            format.textId = 0x5EED;
            ok = format.Read(file);
            Check(ok || format.textId == 0x5EED);
            break;
        }
        case 1: {
            ImageFormat image;
            ok = image.Read(file);
            Check(ok || image.attribute32 == 0xFFFFFFFF);
            break;
        }
        case 2: {
            FillFormat fill;
            ok = fill.Read(file);
            Check(fill.useSecondColour <= 1);
            break;
        }
        default: {
            PolygonHeader polygon;
            ok = polygon.Read(file);
            Check(polygon.points.size() == polygon.pointCount);
            Check(ok || polygon.pointCount == 0);
            break;
        }
        }
        if (!ok)
            break;
    }
    return 0;
}
