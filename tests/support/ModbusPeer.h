// Peer-test helpers: a libmodbus client on the test server's own registers, with the bags of
// ModbusBags.h.
#pragma once

#include <support/ModbusBags.h>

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

} // namespace Halyard::Test
