// Fuzzes the screen-file reader: the input is a whole screen file, read through the item list
// into a container with the control factory (stand-ins included) and tags 0 to 7 in the value
// pool. The read either succeeds or fails; it never builds more controls than the file has
// records, and the controls go with their container.
#include "FuzzSupport.h"

#include "support/FakeItemContainer.h"

#include <items/ControlFactory.h>
#include <items/ItemList.h>

#include <services/TextFile.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

using Tiller::Utility::TextFile;

namespace {

using Fuzz::Check;

const std::string& FilePath()
{
    static const std::string path = [] {
        auto* pool = Tag::ValueManager::Instance();
        pool->AddBucket(0, 8);
        for (uint32_t id = 0; id < 8; ++id)
            pool->SetValue(id, id % 2 == 0 ? Tag::Value::Create<int8_t>(0)
                                           : Tag::Value::Create<uint32_t>(0));
        return Fuzz::ScratchDirectory("screen-file-fuzz") + "/screen.mgf";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::remove(path.c_str());
    {
        // Offsets count after a byte-order mark, should the input start with one.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TextFile file;
    // The file reader refuses some byte-order marks; that is the opener's failure, not a read.
    if (!file.Open(path, TextFile::ModeRead))
        return 0;

    Halyard::Test::FakeItemContainer container;
    Items::ControlFactory factory;
    Items::ItemList list(container, factory, {}, "screen.mgf");
    const bool read = list.Read(file);
    const uint16_t records = list.GetHead().recordCount;
    Check(container.registered.size() <= records);
    Check(!read || list.GetRemainingCount() == 0);
    return 0;
}
