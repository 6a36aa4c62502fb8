/*
 * Fills the pool's internal id range with bool values that start as false and hands out the data
 * objects of two id groups as lists. CreateInternalValues has to run before either list is made,
 * because MakeList looks the ids up at the moment of the call and keeps what it finds then.
 */
#include <tags/InternalValues.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>

#include <services/DateTime.h>

// The live clock sits below the tag model and names the clock flags' ids itself.
static_assert(Tiller::Utility::DateTime::SummerTimeValueId == Tag::InternalId::SummerTime);
static_assert(Tiller::Utility::DateTime::TwelveHourValueId == Tag::InternalId::UsTimeFormat);

namespace Tag::SystemValue {

namespace {

DataList MakeList(std::uint32_t first, std::uint32_t count)
{
    DataList list;
    list.reserve(count);
    ValueManager* pool = ValueManager::Instance();
    for (std::uint32_t id = first; id < first + count; ++id) {
        Value* value = pool->Find(id);
        // An id without a value still takes its place as null, so entry i stands for id first + i.
        list.push_back(value != nullptr ? value->GetData() : nullptr);
    }
    return list;
}

} // namespace

void CreateInternalValues()
{
    ValueManager* pool = ValueManager::Instance();
    pool->AddBucket(InternalId::First, InternalId::Count);
    for (std::uint32_t id = InternalId::First; id < InternalId::First + InternalId::Count; ++id)
        pool->SetValue(id, Value::Create<bool>(false));
}

DataList MakeInternalDataList()
{
    return MakeList(InternalId::First, InternalId::InternalGroupCount);
}

DataList MakeTouchDataList()
{
    return MakeList(InternalId::FirstTouch, InternalId::TouchGroupCount);
}

} // namespace Tag::SystemValue
