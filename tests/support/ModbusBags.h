// The connection bag of a Modbus TCP communication on loopback and the address of a tag at a
// register or coil of unit 1, as the peer tests and peers give them to DRV.Modbus.
#pragma once

#include <core/tag/Tag.h>
#include <manager/CoreTypes.h>

#include <cstdint>
#include <string>

namespace Halyard::Test {

inline kc::Core::ConnectionProperties Bag(int port, int index)
{
    kc::Core::ConnectionProperties bag;
    bag.Set("CommunicationName", "PLC_" + std::to_string(index));
    bag.Set("IPAddress", std::string("127.0.0.1"));
    bag.Set("PortNumber", std::to_string(port));
    bag.Set("AddressOffset", std::string("0"));
    bag.Set("Twisted", std::string("0"));
    bag.Set("Endianness", std::string("Big"));
    bag.Set("StructElementAlignment", std::string("Word"));
    bag.Set("LibraryPath", std::string("DRV.Modbus.dll"));
    bag.Set("CommunicationID", 0x100301u);
    return bag;
}

// A tag at a register or coil of unit 1: type 'R' holding register, 'M' coil.
inline kc::Core::AddressedTag AddressedAt(char type, uint16_t word, DataModel::DataAbs* data,
                                          uint32_t ioMode = 1 | 2)
{
    kc::Core::TagAddressBag address;
    address.Set("Type", type);
    address.Set("RemoteIP3", static_cast<unsigned char>(1));
    address.Set("UnitID", static_cast<unsigned char>(1));
    address.Set("WordIdx", word);
    address.Set("BitIdx", static_cast<uint16_t>(0));
    return kc::Core::AddressedTag(address, data, ioMode, 0);
}

inline kc::Core::AddressedTag HoldingRegister(uint16_t word, DataModel::DataAbs* data,
                                              uint32_t ioMode = 1 | 2)
{
    return AddressedAt('R', word, data, ioMode);
}

} // namespace Halyard::Test
