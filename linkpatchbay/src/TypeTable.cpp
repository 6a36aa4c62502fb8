#include "TypeTable.h"

#include <array>

namespace KCJ::detail {

namespace {

using P = ConfigFile::CommParameters;

constexpr KeyStep Library()
{
    return {Step::LibraryText, "LibraryPath"};
}
constexpr KeyStep LibraryString()
{
    return {Step::LibraryString, "LibraryPath"};
}
constexpr KeyStep Id()
{
    return {Step::TypeId, "CommunicationID"};
}
constexpr KeyStep Text(const char* key, const char* text)
{
    return {Step::Text, key, text};
}
constexpr KeyStep From(const char* key, ParameterMember member)
{
    return {Step::Member, key, nullptr, member};
}
constexpr KeyStep UShort(const char* key, unsigned value)
{
    return {Step::UShort, key, nullptr, nullptr, value};
}
constexpr KeyStep UChar(const char* key, unsigned value)
{
    return {Step::UChar, key, nullptr, nullptr, value};
}
constexpr KeyStep Do(Step step, const char* key = nullptr)
{
    return {step, key};
}
constexpr KeyStep Group(std::span<const KeyStep> entries)
{
    return {Step::Group, nullptr, nullptr, nullptr, 0, entries};
}

// Shared key groups.
constexpr KeyStep kAlignment[] = {From("StructElementAlignment", &P::Alignment)};
constexpr KeyStep kEndianness[] = {From("Endianness", &P::Endianness)};
constexpr KeyStep kSerialPort[] = {From("BaudRate", &P::BaudRate), Do(Step::ComPort, "COM")};
constexpr KeyStep kModbusSerial[] = {From("Parity", &P::Parameter2),
                                     From("StopBits", &P::Parameter3),
                                     From("Baudrate", &P::BaudRate), Do(Step::ComPort, "COM")};
constexpr KeyStep kTcp[] = {From("IPAddress", &P::String1), From("PortNumber", &P::Parameter2)};
constexpr KeyStep kModbusCommon[] = {Library(),
                                     From("AddressOffset", &P::Parameter1),
                                     From("Twisted", &P::TwistedOrder),
                                     Group(kEndianness),
                                     Group(kAlignment),
                                     Do(Step::DefaultUnit)};
constexpr KeyStep kPandarCommon[] = {Library(), From("Twisted", &P::TwistedOrder),
                                     From("UnitID", &P::Parameter4), Group(kEndianness),
                                     Group(kAlignment)};
// The station default is converted before any key of the type is written.
constexpr KeyStep kSiemensHead[] = {Do(Step::DefaultStation), Id(), LibraryString(),
                                    Group(kAlignment)};

// The keys of each type, in the order they are written.
constexpr KeyStep kAbEnip[] = {Library(),
                               Group(kAlignment),
                               Id(),
                               From("IPAddress", &P::String1),
                               UShort("TCPPort", 200),
                               Text("THCServerName", "Altrona.AB.MicroLogix.EIP.TagServer"),
                               Text("THCLibName", "Tobrix.AB.MicroLogix.dll")};
constexpr KeyStep kAbDf1[] = {Library(),
                              Group(kAlignment),
                              Id(),
                              Group(kSerialPort),
                              Text("THCServerName", "Altrona.SLC 5/03.DF1.TagServer"),
                              Text("THCLibName", "Tobrix.AB.SLC.dll")};
constexpr KeyStep kLogixEnip[] = {Library(),
                                  Text("THCLibName", "Tobrix.AB.Logix.dll"),
                                  Id(),
                                  From("IPAddress", &P::String1),
                                  From("CPUSlot", &P::Parameter2),
                                  Text("THCServerName", "Altrona.EtherNetIP.TagServer")};
constexpr KeyStep kLogixDf1[] = {Library(), Text("THCLibName", "Tobrix.AB.Logix.dll"), Id(),
                                 Group(kSerialPort),
                                 Text("THCServerName", "Altrona.DF1.TagServer")};
constexpr KeyStep kCoDeSys2[] = {Id(),
                                 Library(),
                                 From("ServerAddress", &P::String1),
                                 From("ServerPort", &P::Parameter1),
                                 Text("THCServerName", "Altrona.CoDeSys.TagServer"),
                                 Text("THCLibName", "Tobrix.CoDeSys2.dll"),
                                 Group(kEndianness),
                                 Do(Step::Login, "Login"),
                                 From("Level", &P::Parameter4)};
constexpr KeyStep kPlcHandler[] = {Id(),
                                   Library(),
                                   Text("THCServerName", "Vossberg.CoDeSysPlcHandler.TagServer"),
                                   Text("THCLibName", "Tobrix.CoDeSysPlcHandler.dll"),
                                   Do(Step::NodeSplit),
                                   Do(Step::UserSplit)};
constexpr KeyStep kPlcHandlerVls[] = {
    Id(),
    Library(),
    Text("THCServerName", "Vossberg.CoDeSysPlcHandlerVLS.TagServer"),
    Text("THCLibName", "Tobrix.CoDeSysPlcHandlerVLS.dll"),
    Do(Step::NodeSplit),
    Do(Step::UserSplit)};
constexpr KeyStep kSiemensEthernet[] = {
    Group(kSiemensHead), From("IPAddress", &P::String1), From("MPIProfibusS7SubnetID", &P::String2),
    From("DefaultSlot", &P::Parameter2), From("MPIProfibusStationNumber", &P::Parameter3)};
constexpr KeyStep kSiemensProfibus[] = {Group(kSiemensHead),
                                        From("HighestStationNumber", &P::Parameter1),
                                        From("DefaultSlot", &P::Parameter2),
                                        From("StationNumberHMI", &P::Parameter3),
                                        From("BaudRate", &P::BaudRate),
                                        From("TTR", &P::String2)};
constexpr KeyStep kSiemensMpi[] = {
    Group(kSiemensHead), From("HighestStationNumber", &P::Parameter1),
    From("DefaultSlot", &P::Parameter2), From("StationNumberHMI", &P::Parameter3),
    From("BaudRate", &P::BaudRate)};
constexpr KeyStep kSiemensPpi[] = {
    Group(kSiemensHead), From("HighestStationNumber", &P::Parameter1),
    From("StationNumberHMI", &P::Parameter3), From("BaudRate", &P::BaudRate)};
constexpr KeyStep kModbusTcp[] = {Group(kModbusCommon), Group(kTcp), Id(), Do(Step::RemoteAddress)};
constexpr KeyStep kModbusRtu[] = {Group(kModbusCommon), Group(kModbusSerial), UChar("BitMode", 8),
                                  Id()};
constexpr KeyStep kModbusAscii[] = {Group(kModbusCommon), Group(kModbusSerial),
                                    Do(Step::BitMode, "BitMode"), Id()};
constexpr KeyStep kPandarTcp[] = {Group(kPandarCommon), Group(kTcp), Id()};
constexpr KeyStep kPandarRtu[] = {Group(kPandarCommon), Group(kModbusSerial), UChar("BitMode", 8),
                                  Id()};
constexpr KeyStep kPandarAscii[] = {Group(kPandarCommon), Group(kModbusSerial),
                                    Do(Step::BitMode, "BitMode"), Id()};
constexpr KeyStep kRw5[] = {Id(),
                            LibraryString(),
                            Group(kSerialPort),
                            From("Twisted", &P::TwistedOrder),
                            Group(kAlignment),
                            Group(kEndianness)};
constexpr KeyStep kOrveta[] = {Id(), Library(), Do(Step::StorageFile, "Filename"),
                               Do(Step::BuildCount, "BuildCount")};
constexpr KeyStep kLocal[] = {Id(), Library()};
constexpr KeyStep kBc9000[] = {Library(),
                               Text("THCLibName", "Tobrix.BeckhoffADS.dll"),
                               Text("THCServerName", "Altrona.ADSImage.TagServer"),
                               Group(kAlignment),
                               Id(),
                               From("IPAddress", &P::String1),
                               From("TCPPort", &P::Parameter1),
                               From("AMSPort", &P::Parameter2)};
constexpr KeyStep kTwinCat[] = {Library(),
                                Text("THCLibName", "Tobrix.BeckhoffADS.dll"),
                                Text("THCServerName", "Altrona.ADS.TagServer"),
                                Id(),
                                From("IPAddress", &P::String1),
                                From("TCPPort", &P::Parameter1),
                                From("AMSPort", &P::Parameter2),
                                From("AMSNetID", &P::String2)};
constexpr KeyStep kTavrin[] = {Id(), LibraryString(), Group(kSerialPort),
                               From("StopBits", &P::Parameter3), Group(kAlignment)};
constexpr KeyStep kAzure[] = {Id(),
                              Library(),
                              From("ConnectionString", &P::String1),
                              From("Protocol", &P::String2),
                              From("OnErrorMsgBufferSize", &P::Parameter2),
                              From("KeepAlive", &P::Parameter1)};
constexpr KeyStep kOmron[] = {Library(),
                              Id(),
                              Text("THCServerName", "Altrona.SYSMAC.TagServer"),
                              Text("THCLibName", "Tobrix.Omron.HostLink.dll"),
                              Group(kAlignment),
                              Group(kSerialPort),
                              From("DefaultUnitNo", &P::Parameter4)};

using A = Addressing;

// clang-format off
constexpr std::array<TypeRow, kTypeCount> kRows = {{
    {{0x10040F, "AB - MicroLogix ENIP", "DRV.ABSlcMicroLogix.dll"}, 0, 0, A::AllenBradley, kAbEnip},
    {{0x076E03, "AB - Slc/MicroLogix - DF1", "DRV.ABSlcMicroLogix.dll"}, 0, 0, A::AllenBradley, kAbDf1},
    {{0x100406, "ABLogix - ENIP", "DRV.ABLogix.dll"}, 0, 0, A::Symbolic, kLogixEnip},
    {{0x076E02, "ABLogix - DF1", "DRV.ABLogix.dll"}, 0, 0, A::Symbolic, kLogixDf1},
    {{0x100101, "CoDeSys2", "DRV.CoDeSys2.dll"}, 1, 2, A::Symbolic, kCoDeSys2},
    {{0x100104, "CoDeSys - PlcHandler", "DRV.CoDeSysPlcHandler.dll"}, 1, 2, A::Symbolic, kPlcHandler},
    {{0x100105, "CoDeSys - PlcHandler", "DRV.CoDeSysPlcHandlerVLS.dll"}, 1, 2, A::Symbolic, kPlcHandlerVls},
    {{0x100501, "Siemens - Industrial Ethernet", "DRV.SiemensS7.dll"}, 0, 0, A::Siemens, kSiemensEthernet},
    {{0x0B6B02, "Siemens - Profibus Standard Profile", "DRV.SiemensS7.dll"}, 0, 0, A::Siemens, kSiemensProfibus},
    {{0x0B6B01, "Siemens - MPI", "DRV.SiemensS7.dll"}, 0, 0, A::Siemens, kSiemensMpi},
    {{0x0B6B03, "Siemens - PPI", "DRV.SiemensS7.dll"}, 0, 0, A::SiemensPpi, kSiemensPpi},
    {{0x100301, "Modbus - TCP", "DRV.Modbus.dll"}, 0, 0, A::ModbusTcp, kModbusTcp},
    {{0x076E01, "Modbus - RTU", "DRV.Modbus.dll"}, 0, 0, A::ModbusSerial, kModbusRtu},
    {{0x076E0F, "Modbus - ASCII", "DRV.Modbus.dll"}, 0, 0, A::ModbusSerial, kModbusAscii},
    {{0x100304, "Modbus Lyra-K2", "DRV.Modbus.dll"}, 0, 0, A::ModbusTcp, kModbusTcp},
    {{0x100302, "Pandar-RX - TCP", "DRV.Pandar.dll"}, 0, 0, A::Pandar, kPandarTcp},
    {{0x076E11, "Pandar-RX - RTU", "DRV.Pandar.dll"}, 0, 0, A::Pandar, kPandarRtu},
    {{0x076E10, "Pandar-RX - ASCII", "DRV.Pandar.dll"}, 0, 0, A::Pandar, kPandarAscii},
    {{0x100303, "Pandar Generic - TCP", "DRV.Pandar.dll"}, 0, 0, A::Pandar, kPandarTcp},
    {{0x076E13, "Pandar Generic - RTU", "DRV.Pandar.dll"}, 0, 0, A::Pandar, kPandarRtu},
    {{0x076E12, "Pandar Generic - ASCII", "DRV.Pandar.dll"}, 0, 0, A::Pandar, kPandarAscii},
    {{0x076801, "Universal protocol - RW5", "DRV.RW5.dll"}, 0, 0, A::Rw5, kRw5},
    {{0x0E0402, "ORVETA", "DRV.ORVETA.dll"}, 0, 0, A::Symbolic, kOrveta},
    {{0x0E0403, "Local", "DRV.Local.dll"}, 0, 0, A::Symbolic, kLocal},
    {{0x10040D, "Beckhoff - BC9000", "DRV.BeckhoffADS.BC9000.dll"}, 1, 2, A::Bc9000, kBc9000},
    {{0x100407, "Beckhoff - TwinCAT", "DRV.BeckhoffADS.TwinCAT.dll"}, 1, 2, A::Symbolic, kTwinCat},
    {{0x076601, "Tavrin A", "DRV.TavrinA.dll"}, 0, 0, A::Tavrin, kTavrin},
    {{0x10A101, "Azure IoTHub", "DRV.Azure.dll"}, 0, 0, A::SymbolicShort, kAzure},
    {{0x076E04, "Omron HostLink", "DRV.OmronHostLink.dll"}, 0, 0, A::Omron, kOmron},
}};
// clang-format on

constexpr std::array<CommType, kTypeCount> MakeCommTypes()
{
    std::array<CommType, kTypeCount> types{};
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        types[i] = kRows[i].Type;
    }
    return types;
}

constexpr std::array<CommType, kTypeCount> kCommTypes = MakeCommTypes();

} // namespace

std::span<const TypeRow, kTypeCount> TypeRows()
{
    return kRows;
}

const TypeRow* FindTypeRow(uint32_t typeId)
{
    for (const TypeRow& row : kRows) {
        if (row.Type.Id == typeId) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace KCJ::detail

namespace KCJ {

std::span<const CommType> CommTypes()
{
    return detail::kCommTypes;
}

const CommType* FindCommType(uint32_t typeId)
{
    const detail::TypeRow* row = detail::FindTypeRow(typeId);
    return row != nullptr ? &row->Type : nullptr;
}

} // namespace KCJ
