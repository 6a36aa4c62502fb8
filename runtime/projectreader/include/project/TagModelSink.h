// Turns the tag definitions of the project file into values of the tag model: one value per
// definition in the value pool, the tag list, the start-up-read map and the bound limits.
#pragma once

#include <project/TagDefinitionSinkAbs.h>

#include <tags/Value.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class Runtime;

namespace DataModel {
class DataAbs;
}

namespace Tag {

class ValueManager;

// What the tag definitions need of the system-value factory of the run mode: a new value of the
// system value id, owned by the caller.
class SystemValueCreatorAbs
{
public:
    virtual ~SystemValueCreatorAbs() = default;

    virtual Value::OwnedPtr CreateBool(uint32_t id) = 0;
    virtual Value::OwnedPtr CreateUInt32(uint32_t id) = 0;
    virtual Value::OwnedPtr CreateText(uint32_t id) = 0;
};

// One created tag as the PLC binding and the tag exchange see it.
struct TagListEntry
{
    std::array<uint8_t, TagDefinition::RecordSize> record{};
    Value* value = nullptr;
    DataModel::DataAbs* data = nullptr;
};

class TagModelSink final : public TagDefinitionSinkAbs
{
public:
    // The pool owns every value made here; system values also go to the runtime under their id.
    // Without a system-value creator the system-value tags stay empty.
    TagModelSink(ValueManager& values, Runtime& runtime, SystemValueCreatorAbs* systemValues);

    void InsertBucket(uint32_t count) override;
    void CountType(uint8_t typeCode, uint32_t tagId) override;
    void AddDefinition(const TagDefinition& definition) override;
    void ResetLimits(const TagDefinition& definition) override;
    // A limit source naming a tag of the project's range that has no value gets a new value of
    // the limit's type with content 0 there. A source tag of another numeric type cannot follow
    // the limit's type, so its current content, converted, becomes the constant. Throws
    // std::logic_error from the pool for a source outside every bucket.
    void BindLimits(const TagDefinition& definition) override;

    const std::vector<TagListEntry>& GetTagList() const { return m_TagList; }
    // Start-up-read reference of an alarm tag -> the alarm's value.
    const std::multimap<uint32_t, Value*>& GetStartupReadMap() const { return m_StartupRead; }

private:
    Value::OwnedPtr CreateValue(const TagDefinition& definition);

    ValueManager& m_Values;
    Runtime& m_Runtime;
    SystemValueCreatorAbs* m_SystemValues;
    std::vector<TagListEntry> m_TagList;
    std::multimap<uint32_t, Value*> m_StartupRead;
};

} // namespace Tag
