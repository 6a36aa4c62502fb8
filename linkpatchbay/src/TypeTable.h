// The communication type table: per type its name, library, date/time row, the connection keys
// its creator writes and the form of its tag addresses.
#pragma once

#include "ParameterKeys.h"

#include <linkpatchbay/CommTypes.h>

#include <cstdint>
#include <span>

namespace KCJ::detail {

// What one entry of a type's key list writes into the connection bag.
enum class Step : uint8_t
{
    LibraryText,    // the row's library as const char*
    LibraryString,  // the row's library as std::string
    Text,           // const char* constant
    Member,         // std::string copy of a parameter
    TypeId,         // unsigned int, the row's type ID
    UShort,         // unsigned short constant
    UChar,          // unsigned char constant
    ComPort,        // the serial interface override as text, else SlotOrCom
    BitMode,        // String1 as unsigned char
    Login,          // unsigned int 1 when Parameter4 is "1", "3" or "5"
    NodeSplit,      // String1 "node/application"
    UserSplit,      // String2 "user/password"
    StorageFile,    // the storage path joined with "ORVETA"
    BuildCount,     // unsigned int, the project build count
    DefaultUnit,    // Parameter4 as 8 bits, kept for the Modbus tag addresses
    DefaultStation, // Parameter4 as 8 bits, kept for the S7 tag addresses
    RemoteAddress,  // String1 checked as address or host; its last byte is kept
    Group,          // a shared list of entries
};

struct KeyStep
{
    Step Kind;
    const char* Key = nullptr;
    const char* Text = nullptr;
    ParameterMember Member = nullptr;
    unsigned Value = 0;
    std::span<const KeyStep> Entries = {};
};

enum class Addressing : uint8_t
{
    Symbolic,      // device, program, structure and tag name
    SymbolicShort, // structure and tag name only
    AllenBradley,
    Siemens,
    SiemensPpi,
    ModbusTcp,
    ModbusSerial,
    Pandar,
    Rw5,
    Bc9000,
    Tavrin,
    Omron,
};

struct TypeRow
{
    CommType Type;
    uint8_t NativeDateTime;
    int32_t WordCount;
    Addressing Form;
    std::span<const KeyStep> Keys;
};

inline constexpr std::size_t kTypeCount = 29;

// In registration order.
std::span<const TypeRow, kTypeCount> TypeRows();
const TypeRow* FindTypeRow(uint32_t typeId);

inline bool IsNumeric(Addressing form)
{
    return form != Addressing::Symbolic && form != Addressing::SymbolicShort;
}

} // namespace KCJ::detail
