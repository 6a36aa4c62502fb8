// What the tag definition reader hands to the tag model: the bucket of project tag ids, every
// definition read, and the limit bindings once all definitions exist.
#pragma once

#include <project/TagDefinition.h>

#include <cstdint>

namespace Tag {

class TagDefinitionSinkAbs
{
public:
    virtual ~TagDefinitionSinkAbs() = default;

    // Once, before the first definition: the project's tag ids are 0 to count - 1.
    virtual void InsertBucket(uint32_t count) = 0;
    // For every record, known type code or not, before its payload is read: the first tag of
    // each type code is remembered and the tags of each code are counted.
    virtual void CountType(uint8_t typeCode, uint32_t tagId) = 0;
    // A definition of a listed type: create its value under its id, give it its definition and
    // list it; an alarm with a start-up-read reference enters the start-up-read map, a system
    // value is added to the runtime's system values.
    virtual void AddDefinition(const TagDefinition& definition) = 0;
    // After all definitions, once per numeric tag in tag-id order: the type's own range for all
    // four limits (limit flag bit 0) or the four sources bound to constants or tags.
    virtual void ResetLimits(const TagDefinition& definition) = 0;
    virtual void BindLimits(const TagDefinition& definition) = 0;
};

} // namespace Tag
