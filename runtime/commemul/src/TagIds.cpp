/*
 * Translates between tag ids and data objects by asking the shared ValueManager on each call, and
 * tells whether a tag has the SyncWrite flag; an id without a value gives null or false, unknown
 * data gives nullopt.
 */
#include <commemul/TagIds.h>

#include <tags/ValueManager.h>

namespace CommEmulH2H {

std::optional<std::uint32_t> ValuePoolTagIds::GetTagId(const DataModel::DataAbs* data) const
{
    const auto [found, id] = Tag::ValueManager::Instance()->GetTagId(data);
    if (!found) {
        return std::nullopt;
    }
    return id;
}

DataModel::DataAbs* ValuePoolTagIds::GetData(std::uint32_t id) const
{
    Tag::Value* value = Tag::ValueManager::Instance()->Find(id);
    return value != nullptr ? value->GetData() : nullptr;
}

bool ValuePoolTagIds::IsShared(std::uint32_t id) const
{
    const Tag::Value* value = Tag::ValueManager::Instance()->Find(id);
    return value != nullptr && value->HasFlag(Tag::Value::SyncWrite);
}

} // namespace CommEmulH2H
