// The tags that both sides of a tag-exchange test hold under the same ids, as two processes that
// load the same project do: five shared tags (SyncWrite) of different types and one local tag.
#pragma once

#include <tags/DurationValue.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueManager.h>

#include <cstdint>
#include <vector>

namespace Halyard::Test::SharedTags {

constexpr std::uint32_t Int16 = 0;
constexpr std::uint32_t Int32 = 1;
constexpr std::uint32_t Bool = 2;
// A string in a buffer of 8 bytes.
constexpr std::uint32_t Text = 3;
constexpr std::uint32_t Duration = 4;
// Without SyncWrite: each process's own.
constexpr std::uint32_t LocalInt16 = 5;
constexpr std::uint32_t Count = 6;
// No tag of the project.
constexpr std::uint32_t Unknown = 77;

inline void AddTo(Tag::ValueManager& pool)
{
    pool.AddBucket(0, Count);
    const auto shared = [](Tag::Value* value) {
        value->SetFlag(Tag::Value::SyncWrite, true);
        return Tag::Value::OwnedPtr(value);
    };
    pool.SetValue(Int16, shared(new Tag::NumericValueImpl<short>(0)));
    pool.SetValue(Int32, shared(new Tag::NumericValueImpl<int>(0)));
    pool.SetValue(Bool, shared(new Tag::NumericValueImpl<bool>(false)));
    pool.SetValue(Text, shared(new Tag::StringValue("", 8)));
    pool.SetValue(Duration, shared(new Tag::DurationValue(0, 0)));
    pool.SetValue(LocalInt16, Tag::Value::OwnedPtr(new Tag::NumericValueImpl<short>(0)));
}

// Every tag's data object in id order, as the project load lists them.
inline std::vector<DataModel::DataAbs*> AllData(Tag::ValueManager& pool)
{
    std::vector<DataModel::DataAbs*> data;
    for (std::uint32_t id = 0; id < Count; ++id) {
        data.push_back(pool.Find(id)->GetData());
    }
    return data;
}

} // namespace Halyard::Test::SharedTags
