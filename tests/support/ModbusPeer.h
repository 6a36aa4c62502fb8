// Peer-test helpers: a libmodbus client on the test server's own registers, the connection bag
// of a Modbus TCP communication on loopback, and a holding-register tag.
#pragma once

#include <core/tag/Tag.h>
#include <manager/Manager.h>

#include <modbus/modbus.h>

#include <cstdint>
#include <string>

namespace Halyard::Test {

// The server's own view of its registers.
class ServerClient
{
public:
    explicit ServerClient(int port) : m_Context(modbus_new_tcp("127.0.0.1", port))
    {
        m_Connected = m_Context != nullptr && modbus_connect(m_Context) == 0;
    }
    ~ServerClient()
    {
        if (m_Context != nullptr) {
            modbus_close(m_Context);
            modbus_free(m_Context);
        }
    }
    bool IsConnected() const { return m_Connected; }
    int Read(int address)
    {
        uint16_t word = 0;
        return modbus_read_registers(m_Context, address, 1, &word) == 1 ? word : -1;
    }
    int ReadInput(int address)
    {
        uint16_t word = 0;
        return modbus_read_input_registers(m_Context, address, 1, &word) == 1 ? word : -1;
    }
    bool Write(int address, uint16_t word)
    {
        return modbus_write_register(m_Context, address, word) == 1;
    }
    int ReadCoil(int address)
    {
        uint8_t bit = 0;
        return modbus_read_bits(m_Context, address, 1, &bit) == 1 ? bit : -1;
    }
    bool WriteCoil(int address, bool on)
    {
        return modbus_write_bit(m_Context, address, on ? 1 : 0) == 1;
    }

private:
    modbus_t* m_Context;
    bool m_Connected = false;
};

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
