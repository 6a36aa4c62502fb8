// One tag definition of the project file's tag section as read, and the table of type codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tag {

enum class TagKind
{
    Bool,
    Alarm,
    Numeric,
    String,
    Duration,
    SystemBool,
    SystemUInt32,
    SystemText,
    Internal,
};

// A type code of record offset 4, its name in descriptions and the size of its payload.
struct TagTypeInfo
{
    uint8_t code;
    std::string_view name;
    uint8_t payloadSize;
    TagKind kind;
};

// Null for a code the table does not list.
const TagTypeInfo* FindTagType(uint8_t code);
const TagTypeInfo* FindTagType(std::string_view name);

// Definition flags of record offset 5.
constexpr uint8_t FlagArray = 0x01;
constexpr uint8_t FlagLogChanges = 0x02;
constexpr uint8_t FlagShared = 0x04;

// Limit flags of a numeric payload: bit 0 keeps the type's own range, bits 1 to 4 mark the
// minimum, low-limit, high-limit and maximum sources as tag ids.
constexpr uint8_t LimitKeepRange = 0x01;
constexpr uint8_t LimitMinimumIsTag = 0x02;
constexpr uint8_t LimitLowIsTag = 0x04;
constexpr uint8_t LimitHighIsTag = 0x08;
constexpr uint8_t LimitMaximumIsTag = 0x10;

// Each source is a tag id or a constant in its low-order bytes (a float as its IEEE bits).
struct NumericPayload
{
    uint8_t limitFlags = 0;
    uint32_t maximum = 0;
    uint32_t highLimit = 0;
    uint32_t initial = 0;
    uint32_t lowLimit = 0;
    uint32_t minimum = 0;
};

struct AlarmPayload
{
    uint32_t alarmRef = 0;
    uint32_t alarmParam = 0;
    uint32_t alarmNumber = 0;
    uint32_t startupReadRef = 0xFFFFFFFF; // 0xFFFFFFFF: none
    uint8_t alarmFlags = 0;               // alarmFlag0 to alarmFlag3 in bits 0 to 3
    uint8_t alarmCode = 0;
    uint32_t alarmOrdinal =
        0; // tag id minus the first alarm tag's id: stored alarm ids map back by adding it
};

struct StringPayload
{
    uint8_t terminationCode = 0; // as stored, 0 to 3
    uint8_t terminationKind = 1; // the data object's kind: 0 -> 1, 1 -> 4, 2 -> 5, 3 -> 0
    uint8_t encoding = 0;        // 0 to 14
    uint16_t bufferSize = 0;
    uint32_t textId = 0;
    std::string initialText; // the project text of textId, empty when there is none
};

struct TagDefinition
{
    static constexpr std::size_t RecordSize = 20;

    uint32_t id = 0;
    std::array<uint8_t, RecordSize> record{}; // carried to the users of the tag list
    uint8_t typeCode = 0;
    uint8_t flags = 0;
    uint16_t helpId = 0xFFFF;
    uint32_t nameIndex = 0xFFFFFFFF;
    const TagTypeInfo* type = nullptr;

    bool initialBool = false; // bool tags: bit 0 of the payload's first byte
    NumericPayload numeric;
    AlarmPayload alarm;
    StringPayload string;
    uint32_t systemValueId = 0;
};

} // namespace Tag
