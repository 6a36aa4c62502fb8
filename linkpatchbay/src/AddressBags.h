// Tag-address bags of every addressing form of the type table.
#pragma once

#include "ModbusBase.h"
#include "TypeTable.h"

#include <linkpatchbay/CreatorAbs.h>

#include <memory>

namespace KCJ::detail {

// What the connection properties left in the creator for its addresses.
struct AddressDefaults
{
    const Modbus::Base& ModbusDefaults;
    uint8_t Station; // Siemens S7
};

// Empty for a symbolic form.
std::shared_ptr<TagAddressProperties>
NumericAddress(Addressing form, const NumericTagAddress& address, const AddressDefaults& defaults);
// Empty for a numeric form.
std::shared_ptr<TagAddressProperties> SymbolicAddress(Addressing form,
                                                      const GfxPlcAddressSymbolic& address);

} // namespace KCJ::detail
