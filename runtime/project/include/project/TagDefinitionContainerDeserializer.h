// Reads the tag section of the project file, definition by definition, into the tag model.
#pragma once

#include <project/TagDefinition.h>

#include <cstdint>
#include <vector>

namespace Tiller::Utility {
class StringMap;
}

namespace Project {
class SectionStream;
}

namespace Tag {

class TagDefinitionSinkAbs;

class TagDefinitionContainerDeserializer
{
public:
    // count and offset from the project header; texts are the project texts for the initial
    // texts of string tags.
    TagDefinitionContainerDeserializer(uint32_t count, Project::SectionStream& stream,
                                       uint32_t offset, const Tiller::Utility::StringMap& texts,
                                       TagDefinitionSinkAbs& sink);

    // Reads every definition in order and then binds the limits of the numeric tags. A section
    // that cannot hold its count of records, a record or payload cut by the end of the file and
    // a type code the table does not list post "Wrong file structure (tag definitions ...)" with
    // the record number and give false; definitions handed over before stay, no limit is bound.
    // Throws std::runtime_error for a string encoding of 15 and a duration format other than 0.
    bool Deserialize();

private:
    bool ReadDefinition(uint32_t index);
    bool ReadPayload(TagDefinition& definition);

    uint32_t m_Count;
    Project::SectionStream& m_Stream;
    uint32_t m_Offset;
    const Tiller::Utility::StringMap& m_Texts;
    TagDefinitionSinkAbs& m_Sink;
    bool m_HaveAlarm = false;
    uint32_t m_FirstAlarm = 0;
    std::vector<TagDefinition> m_PendingLimits;
};

} // namespace Tag
