// Fuzzes the recipe file readers: the input is read as a column definition (.ref and .act) and as
// a data base, line by line and entry by entry. Nothing may crash or read beyond the file; a
// definition that loads has its columns' names inside the file.
#include "FuzzSupport.h"

#include <recipes/RecipeDataBase.h>
#include <recipes/RecipeDefinition.h>

#include <services/RuntimeExceptions.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueManagerImpl.h>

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
    return Fuzz::ScratchDirectory("recipe-file-fuzz");
}

Tag::ValueManagerImpl& Values()
{
    static Tag::ValueManagerImpl* values = [] {
        auto* pool = new Tag::ValueManagerImpl;
        pool->AddBucket(0, 3);
        pool->SetValue(0, Tag::Value::Create<std::int16_t>(0));
        pool->SetValue(1, Tag::Value::Create<float>(0.0f));
        pool->SetValue(2, Tag::Value::CreateString(std::string(), 12));
        return pool;
    }();
    return *values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Directory() + "/Input.ref";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const int type : {RecipeDefinition::Reference, RecipeDefinition::Active}) {
        RecipeDefinition definition(Values());
        try {
            if (definition.Load(path, type)) {
                std::size_t names = 0;
                for (const RecipeColumn& column : definition.Columns()) {
                    names += column.name.size();
                }
                Check(names <= size);
                definition.BuildFields(true);
                definition.ExpectedSize();
            }
        } catch (const ShutDownError&) {
            // A refused file header ends the runtime; the reader stopped there.
        }
    }
    RecipeDefinition row(Values());
    row.SetLayout(4, 10, 6, "Input");
    RecipeColumn temp;
    temp.name = "Temp";
    temp.tagId = 0;
    RecipeColumn speed = temp;
    speed.tagId = 1;
    RecipeColumn note = temp;
    note.tagId = 2;
    row.Columns() = {temp, speed, note};
    row.BuildFields(true);
    RecipeDataBase file;
    if (file.Open(path)) {
        std::u16string line;
        for (std::int32_t i = 0; file.ReadLine(line) && i < 100000; ++i) {
            row.CheckLineLayout(i, line);
            row.ParseLine(line, RecipeDefinition::AllFields);
        }
        for (std::int32_t i = 0; i < 8 && row.ReadEntryFields(file, i, 2); ++i) {
        }
        std::u16string rewritten = row.EntryLine();
        Check(static_cast<std::int32_t>(rewritten.size()) == row.DataLength());
    }
    return 0;
}
