#include "AddressBags.h"

#include <linkpatchbay/GfxPlcAddressSymbolic.h>
#include <linkpatchbay/NumericTagAddress.h>

#include <optional>

namespace KCJ::detail {

namespace {

using Bag = TagAddressProperties;

std::shared_ptr<Bag> NewBag(std::size_t keys)
{
    auto bag = std::make_shared<Bag>();
    bag->Reserve(keys);
    return bag;
}

bool SingleLetter(const NumericTagAddress& address)
{
    return address.AreaName.size() == 1;
}

struct S7Area
{
    uint8_t MemoryAreaId;
    uint16_t BlockNumber;
};

// Letters compare case-sensitively; PPI has no data blocks and no timers.
std::optional<S7Area> MapS7Area(char letter, bool ppi, uint16_t thirdWord)
{
    switch (letter) {
    case 'A':
        return S7Area{0x82, 0};
    case 'E':
        return S7Area{0x81, 0};
    case 'M':
        return S7Area{0x83, 0};
    case 'V':
        return S7Area{0x84, 1};
    case 'D':
        return ppi ? std::nullopt : std::optional<S7Area>(S7Area{0x84, thirdWord});
    case 'T':
        return ppi ? std::nullopt : std::optional<S7Area>(S7Area{0x1D, thirdWord});
    default:
        return std::nullopt;
    }
}

std::shared_ptr<Bag> Siemens(const NumericTagAddress& address, bool ppi, uint8_t defaultStation)
{
    auto bag = NewBag(5);
    std::optional<S7Area> area;
    if (SingleLetter(address)) {
        area = MapS7Area(address.AreaName[0], ppi, address.Word3);
    }
    uint8_t station = 0;
    if (area) {
        station =
            address.Word2 == 0xFFFF ? defaultStation : static_cast<uint8_t>(address.Word2 & 0xFF);
    }
    (*bag)["BitIdx"] = static_cast<unsigned short>(area ? address.Bit : 0);
    (*bag)["BlockNumber"] = static_cast<unsigned short>(area ? area->BlockNumber : 0);
    (*bag)["Idx"] = static_cast<unsigned short>(area ? address.Word4 : 0);
    (*bag)["MemoryAreaID"] = static_cast<unsigned char>(area ? area->MemoryAreaId : 0);
    (*bag)["StationNumber"] = static_cast<unsigned char>(station);
    return bag;
}

std::shared_ptr<Bag> AllenBradley(const NumericTagAddress& address)
{
    auto bag = NewBag(3);
    const bool fits = SingleLetter(address) && address.Word3 <= 255 && address.Word4 <= 255;
    (*bag)["ElementID"] = static_cast<unsigned char>(fits ? address.Word4 : 0);
    (*bag)["FileID"] = static_cast<unsigned char>(fits ? address.Word3 : 0);
    (*bag)["Type"] = fits ? address.AreaName[0] : '\0';
    return bag;
}

std::shared_ptr<Bag> ModbusAddress(const NumericTagAddress& address, bool tcp,
                                   const Modbus::Base& defaults)
{
    auto bag = NewBag(5);
    const uint8_t remote =
        tcp ? static_cast<uint8_t>(address.Word2 & 0xFF) : Modbus::Base::NotGivenRemote;
    const uint16_t unit = tcp ? address.Word3 : address.Word2;
    (*bag)["BitIdx"] = static_cast<unsigned short>(address.Bit);
    (*bag)["RemoteIP3"] = static_cast<unsigned char>(defaults.RemoteByte(remote));
    (*bag)["Type"] = address.AreaName.empty() ? '\0' : address.AreaName[0];
    (*bag)["UnitID"] = static_cast<unsigned char>(defaults.UnitId(unit));
    (*bag)["WordIdx"] = static_cast<unsigned short>(address.Word4);
    return bag;
}

std::shared_ptr<Bag> Pandar(const NumericTagAddress& address)
{
    auto bag = NewBag(3);
    (*bag)["BitIndex"] = static_cast<unsigned char>(0);
    (*bag)["Index"] = static_cast<unsigned short>(address.Word4);
    (*bag)["Type"] = static_cast<unsigned short>(address.Word3);
    return bag;
}

// RW5 and Tavrin A: a bit and one index, no room reserved.
std::shared_ptr<Bag> BitAndIndex(const NumericTagAddress& address, const char* indexKey)
{
    auto bag = std::make_shared<Bag>();
    (*bag)["BitIdx"] = static_cast<unsigned char>(address.Bit);
    (*bag)[indexKey] = static_cast<unsigned short>(address.Word4);
    return bag;
}

std::shared_ptr<Bag> Bc9000(const NumericTagAddress& address)
{
    auto bag = NewBag(2);
    const bool fits = SingleLetter(address);
    (*bag)["IndexGroup"] = static_cast<unsigned short>(fits ? address.Word4 : 0);
    (*bag)["Type"] = fits ? address.AreaName[0] : '\0';
    return bag;
}

std::shared_ptr<Bag> Omron(const NumericTagAddress& address)
{
    auto bag = NewBag(3);
    const bool fits = SingleLetter(address);
    (*bag)["BitIndex"] = static_cast<unsigned char>(fits ? address.Bit : 0);
    (*bag)["Type"] = fits ? address.AreaName[0] : '\0';
    (*bag)["WordIndex"] = static_cast<unsigned short>(fits ? address.Word4 : 0);
    return bag;
}

} // namespace

std::shared_ptr<TagAddressProperties>
NumericAddress(Addressing form, const NumericTagAddress& address, const AddressDefaults& defaults)
{
    switch (form) {
    case Addressing::AllenBradley:
        return AllenBradley(address);
    case Addressing::Siemens:
        return Siemens(address, false, defaults.Station);
    case Addressing::SiemensPpi:
        return Siemens(address, true, defaults.Station);
    case Addressing::ModbusTcp:
        return ModbusAddress(address, true, defaults.ModbusDefaults);
    case Addressing::ModbusSerial:
        return ModbusAddress(address, false, defaults.ModbusDefaults);
    case Addressing::Pandar:
        return Pandar(address);
    case Addressing::Rw5:
        return BitAndIndex(address, "WordIdx");
    case Addressing::Bc9000:
        return Bc9000(address);
    case Addressing::Tavrin:
        return BitAndIndex(address, "ByteIdx");
    case Addressing::Omron:
        return Omron(address);
    case Addressing::Symbolic:
    case Addressing::SymbolicShort:
        break;
    }
    return {};
}

std::shared_ptr<TagAddressProperties> SymbolicAddress(Addressing form,
                                                      const GfxPlcAddressSymbolic& address)
{
    if (form == Addressing::Symbolic) {
        auto bag = NewBag(5);
        (*bag)["ArrayIndex"] = address.ArrayIndex();
        (*bag)["DeviceName"] = address.DeviceName();
        (*bag)["ProgName"] = address.ProgramName();
        (*bag)["StructName"] = address.StructureName();
        (*bag)["TagName"] = address.TagName();
        return bag;
    }
    if (form == Addressing::SymbolicShort) {
        auto bag = NewBag(3);
        (*bag)["ArrayIndex"] = address.ArrayIndex();
        (*bag)["StructName"] = address.StructureName();
        (*bag)["TagName"] = address.TagName();
        return bag;
    }
    return {};
}

} // namespace KCJ::detail
