/*
 * Reads a run of variable-length tag records from a stream and hands each one to a sink. The type
 * code in the fixed part of a record selects, through the type table, the size and layout of the
 * payload right behind it. Records are therefore read strictly in sequence, and one that cannot be
 * read ends the load. Numeric definitions are also kept aside, and their limits are bound or reset
 * in a second pass after the last definition has reached the sink.
 */
#include "project/TagDefinitionContainerDeserializer.h"

#include "project/SectionStream.h"
#include "project/TagDefinitionSinkAbs.h"

#include <util/StringMap.h>

#include <stdexcept>
#include <string>

namespace Tag {

using Project::Le16;
using Project::Le32;

namespace {

// The highest value the four-bit encoding field can hold; a string payload that carries it throws.
constexpr uint8_t InvalidEncoding = 15;
// Termination code of the file to the termination kind of the data object.
constexpr uint8_t TerminationKinds[4] = {1, 4, 5, 0};

void ReportRecord(uint32_t index, const std::string& problem)
{
    Project::ReportWrongStructure("tag definitions: record " + std::to_string(index) + " " +
                                  problem);
}

} // namespace

TagDefinitionContainerDeserializer::TagDefinitionContainerDeserializer(
    uint32_t count, Project::SectionStream& stream, uint32_t offset,
    const Tiller::Utility::StringMap& texts, TagDefinitionSinkAbs& sink)
    : m_Count(count), m_Stream(stream), m_Offset(offset), m_Texts(texts), m_Sink(sink)
{}

bool TagDefinitionContainerDeserializer::Deserialize()
{
    // An empty section succeeds without touching the stream or the sink, whatever its offset.
    if (m_Count == 0) {
        return true;
    }
    // Every record is at least its 20 bytes; a count the file cannot hold is refused before
    // anything is reserved.
    if (!m_Stream.FitsRecords(m_Offset, m_Count, TagDefinition::RecordSize) ||
        !m_Stream.Seek(m_Offset)) {
        Project::ReportWrongStructure("tag definitions: " + std::to_string(m_Count) +
                                      " records do not fit in the file");
        return false;
    }
    m_Sink.InsertBucket(m_Count);
    // A failure part way returns at once: definitions already added stay in the sink, and the
    // limit pass below does not run.
    for (uint32_t i = 0; i < m_Count; ++i) {
        if (!ReadDefinition(i)) {
            return false;
        }
    }
    for (const TagDefinition& definition : m_PendingLimits) {
        if ((definition.numeric.limitFlags & LimitKeepRange) != 0) {
            m_Sink.ResetLimits(definition);
        } else {
            m_Sink.BindLimits(definition);
        }
    }
    m_PendingLimits.clear();
    return true;
}

bool TagDefinitionContainerDeserializer::ReadDefinition(uint32_t index)
{
    TagDefinition definition;
    // The id is not stored in the record; it is the record's position in the section.
    definition.id = index;
    if (!m_Stream.Read(definition.record.data(), definition.record.size())) {
        ReportRecord(index, "is cut off by the end of the file");
        return false;
    }
    const uint8_t* record = definition.record.data();
    // Bytes 0 to 3 and 8 to 15 are not decoded here but stay available in the raw record.
    definition.typeCode = record[4];
    definition.flags = record[5];
    definition.helpId = Le16(record + 6);
    definition.nameIndex = Le32(record + 16);
    // Counted before the lookup, so the sink also sees a code that is about to be refused.
    m_Sink.CountType(definition.typeCode, index);

    definition.type = FindTagType(definition.typeCode);
    if (definition.type == nullptr) {
        // Its payload size is unknown, so the records after it cannot be found.
        ReportRecord(index, "has the unknown type code " + std::to_string(definition.typeCode));
        return false;
    }
    if (!ReadPayload(definition)) {
        ReportRecord(index, "has a payload cut off by the end of the file");
        return false;
    }
    if (definition.type->kind == TagKind::Alarm) {
        // The ordinal is the distance from the first alarm record, not a count of alarms: alarms
        // at 40, 41 and 43 get 0, 1 and 3.
        if (!m_HaveAlarm) {
            m_HaveAlarm = true;
            m_FirstAlarm = index;
        }
        definition.alarm.alarmOrdinal = index - m_FirstAlarm;
    }
    m_Sink.AddDefinition(definition);
    if (definition.type->kind == TagKind::Numeric) {
        // The move must come after AddDefinition, which still needs the full definition.
        m_PendingLimits.push_back(std::move(definition));
    }
    return true;
}

bool TagDefinitionContainerDeserializer::ReadPayload(TagDefinition& definition)
{
    // 24 is the largest payload size in the type table; a larger type needs a larger buffer here.
    // Internal types have size 0 and read nothing.
    uint8_t payload[24] = {};
    if (!m_Stream.Read(payload, definition.type->payloadSize)) {
        return false;
    }
    switch (definition.type->kind) {
    case TagKind::Bool:
        definition.initialBool = (payload[0] & 1) != 0;
        break;
    case TagKind::Alarm:
        definition.alarm.alarmRef = Le32(payload);
        definition.alarm.alarmParam = Le32(payload + 4);
        definition.alarm.alarmNumber = Le32(payload + 8);
        definition.alarm.startupReadRef = Le32(payload + 12);
        definition.alarm.alarmFlags = payload[16] & 0x0F;
        definition.alarm.alarmCode = payload[17];
        break;
    case TagKind::Numeric:
        // The five values below are kept as raw 32-bit words for each numeric type, float
        // included; nothing is converted here.
        definition.numeric.limitFlags = payload[0];
        definition.numeric.maximum = Le32(payload + 4);
        definition.numeric.highLimit = Le32(payload + 8);
        definition.numeric.initial = Le32(payload + 12);
        definition.numeric.lowLimit = Le32(payload + 16);
        definition.numeric.minimum = Le32(payload + 20);
        break;
    case TagKind::String: {
        StringPayload& string = definition.string;
        // Bits 0 and 1 hold the termination code, bits 2 to 5 the encoding. 0x0A gives code 2,
        // hence kind 5, and encoding 2.
        string.terminationCode = payload[0] & 0x03;
        string.terminationKind = TerminationKinds[string.terminationCode];
        string.encoding = (payload[0] >> 2) & 0x0F;
        if (string.encoding == InvalidEncoding) {
            // Unlike a truncated record this leaves by exception, which neither ReadDefinition nor
            // Deserialize catches.
            throw std::runtime_error(
                "TagDefinitionContainerDeserializer::DeserializeString() internal error!");
        }
        string.bufferSize = Le16(payload + 2);
        string.textId = Le32(payload + 4);
        string.initialText = m_Texts.Get(string.textId);
        break;
    }
    case TagKind::Duration:
        if (payload[0] != 0) {
            throw std::runtime_error(
                "TagDefinitionContainerDeserializer::DeserializeDuration() invalid format");
        }
        break;
    case TagKind::SystemBool:
    case TagKind::SystemUInt32:
    case TagKind::SystemText:
        definition.systemValueId = Le32(payload);
        break;
    case TagKind::Internal:
        break;
    }
    return true;
}

} // namespace Tag
