// Connection-property and tag-address bags of Modbus communications for the plug-in suites.
#pragma once

#include <core/tag/Tag.h>

#include <datamodel/String.h>
#include <datamodel/StringConcept.h>
#include <manager/CoreTypes.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace Halyard::Test {

inline kc::Core::ConnectionProperties TcpBag(const std::string& name, int port,
                                             const std::string& endianness = "Big")
{
    kc::Core::ConnectionProperties bag;
    bag.Set("CommunicationName", name);
    bag.Set("IPAddress", std::string("127.0.0.1"));
    bag.Set("PortNumber", std::to_string(port));
    bag.Set("AddressOffset", std::string("0"));
    bag.Set("Twisted", std::string("0"));
    bag.Set("Endianness", endianness);
    bag.Set("StructElementAlignment", std::string("Word"));
    return bag;
}

// The communication types of the serial variants.
constexpr uint32_t RtuType = 0x076E01u;
constexpr uint32_t AsciiType = 0x076E0Fu;

// A serial communication on COM1 at 19200 baud, 8 data bits, even parity, one stop bit.
inline kc::Core::ConnectionProperties SerialBag(const std::string& name, int readTimeoutMs = 1000)
{
    kc::Core::ConnectionProperties bag;
    bag.Set("CommunicationName", name);
    bag.Set("StopBits", std::string("1"));
    bag.Set("Parity", std::string("0"));
    bag.Set("Baudrate", std::string("19200"));
    bag.Set("BitMode", std::string("8"));
    bag.Set("COM", std::string("0"));
    bag.Set("ReadTimeout", std::to_string(readTimeoutMs));
    bag.Set("AddressOffset", std::string("0"));
    bag.Set("Twisted", std::string("0"));
    bag.Set("Endianness", std::string("Big"));
    bag.Set("StructElementAlignment", std::string("Word"));
    return bag;
}

// RemoteIP3 1: the station 127.0.0.1 of the communication's 127.0.0.x.
inline kc::Core::TagAddressBag Address(char type, uint16_t word, uint16_t bit = 0, uint8_t unit = 1)
{
    kc::Core::TagAddressBag bag;
    bag.Set("Type", type);
    bag.Set("RemoteIP3", static_cast<unsigned char>(1));
    bag.Set("UnitID", static_cast<unsigned char>(unit));
    bag.Set("WordIdx", word);
    bag.Set("BitIdx", bit);
    return bag;
}

inline kc::Core::AddressedTag Simple(char type, uint16_t word, DataModel::DataAbs* data,
                                     uint16_t bit = 0, uint32_t ioMode = 1 | 2 | 4)
{
    return kc::Core::AddressedTag(Address(type, word, bit), data, ioMode, 0);
}

// A text of size characters that fills its place in the PLC exactly.
inline DataModel::String FixedText(unsigned size, const std::string& text = "")
{
    DataModel::String value(DataModel::StrEncoding::Utf8, size, text);
    value.GetConcept().SetTermination(DataModel::StrTermination::FixedSize);
    return value;
}

// Waits for a condition that another thread makes true; false after the limit.
template <class Condition> bool Eventually(Condition condition, int seconds = 20)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace Halyard::Test
