#include "modbus/TagAddress.h"

#include <ostream>

namespace kc::Driver::Modbus {

namespace {

struct MemoryTypeRow
{
    MemoryType::Type code;
    char letter;
    const char* name;
};

constexpr MemoryTypeRow MemoryTypes[] = {
    {MemoryType::HoldingRegister, 'R', "HoldingRegister"},
    {MemoryType::InputRegister, 'W', "InputRegister"},
    {MemoryType::Coil, 'M', "Coil"},
    {MemoryType::DiscreteInput, 'X', "DiscreteInput"},
};

const MemoryTypeRow* RowOf(uint8_t code)
{
    for (const auto& row : MemoryTypes) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

MemoryType::Type MemoryType::FromLetter(char letter)
{
    for (const auto& row : MemoryTypes) {
        if (row.letter == letter) {
            return row.code;
        }
    }
    return Invalid;
}

char MemoryType::ToLetter(uint8_t code)
{
    const MemoryTypeRow* row = RowOf(code);
    return row != nullptr ? row->letter : '\0';
}

const char* MemoryType::Name(uint8_t code)
{
    const MemoryTypeRow* row = RowOf(code);
    return row != nullptr ? row->name : "Invalid";
}

std::ostream& TagAddress::Print(std::ostream& stream, const TagAddress& address)
{
    stream << "MemoryType=" << MemoryType::Name(address.MemoryType)
           << ", RemoteIP3=" << std::showbase << std::hex << unsigned(address.RemoteIP3)
           << ", UnitID=" << unsigned(address.UnitId) << std::noshowbase << std::dec
           << ", WordIdx=" << address.WordIdx << ", BitIdx=" << address.BitIdx;
    return stream;
}

} // namespace kc::Driver::Modbus

#include "modbus/RequestItem.h"

namespace kc::Driver::Modbus {

std::string DescribeTag(const RequestItem& item)
{
    const TagAddress& address = item.Address;
    std::string text = " UI#" + std::to_string(address.UnitId) + " ";
    const char letter = MemoryType::ToLetter(address.MemoryType);
    if (letter != '\0') {
        text += letter;
    }
    text += std::to_string(address.WordIdx);
    if (MemoryType::IsRegister(address.MemoryType)) {
        const long long bytes = (static_cast<long long>(item.Bits) + 7) / 8;
        text += "." + std::to_string(address.BitIdx) + " (" + std::to_string(bytes) + " B)";
    } else {
        text += " (" + std::to_string(item.Bits) + " bit)";
    }
    return text;
}

} // namespace kc::Driver::Modbus
