/*
 * Maps a tag type code or type name to a row of one constant table that holds the payload size and
 * kind. Both lookups scan that table and return a pointer into it, so the result stays valid for
 * the whole run, is not the caller's to free, and is null for an unknown code or name.
 */
#include "project/TagDefinition.h"

namespace Tag {
namespace {

// The third column is the number of payload bytes that follow the fixed record; a wrong value
// would shift every later record. Codes have gaps: 8, 9 and 11 find nothing.
constexpr TagTypeInfo Types[] = {
    {0, "bool", 4, TagKind::Bool},
    {1, "alarm", 20, TagKind::Alarm},
    {2, "uint8", 24, TagKind::Numeric},
    {3, "int8", 24, TagKind::Numeric},
    {4, "uint16", 24, TagKind::Numeric},
    {5, "int16", 24, TagKind::Numeric},
    {6, "uint32", 24, TagKind::Numeric},
    {7, "int32", 24, TagKind::Numeric},
    {10, "float", 24, TagKind::Numeric},
    {12, "string", 8, TagKind::String},
    {55, "string55", 8, TagKind::String},
    {13, "duration", 4, TagKind::Duration},
    {32, "systemBool", 4, TagKind::SystemBool},
    {33, "systemUInt32", 4, TagKind::SystemUInt32},
    {34, "systemText", 4, TagKind::SystemText},
    {50, "internalBool", 0, TagKind::Internal},
    {51, "internalUInt8", 0, TagKind::Internal},
    {52, "internalUInt16", 0, TagKind::Internal},
    {53, "internalInt32", 0, TagKind::Internal},
    {54, "internalDouble", 0, TagKind::Internal},
};

} // namespace

const TagTypeInfo* FindTagType(uint8_t code)
{
    for (const TagTypeInfo& type : Types) {
        if (type.code == code) {
            return &type;
        }
    }
    return nullptr;
}

const TagTypeInfo* FindTagType(std::string_view name)
{
    for (const TagTypeInfo& type : Types) {
        if (type.name == name) {
            return &type;
        }
    }
    return nullptr;
}

} // namespace Tag
