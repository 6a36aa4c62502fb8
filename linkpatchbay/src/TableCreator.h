// The creator of every communication type, driven by the type's row of the type table.
#pragma once

#include "CreatorBase.h"
#include "ModbusBase.h"
#include "TypeTable.h"

#include <span>

namespace KCJ::detail {

class TableCreator final : public CreatorBase
{
public:
    explicit TableCreator(const TypeRow& row) : m_Row(row) {}

    std::shared_ptr<ConnectionProperties>
    CreateConnectionProperties(const ConfigFile::CommParameters& parameters) override;
    std::shared_ptr<TagAddressProperties>
    CreateSymbolicTagAddress(const GfxPlcAddressSymbolic& address) const override;
    std::shared_ptr<TagAddressProperties>
    CreateNumericTagAddress(const NumericTagAddress& address) const override;
    bool IsNumericAddressing() const override { return IsNumeric(m_Row.Form); }

private:
    void Write(std::span<const KeyStep> steps, const ConfigFile::CommParameters& parameters,
               ConnectionProperties& bag);
    std::string ComPort(const ConfigFile::CommParameters& parameters) const;
    std::string StorageFile() const;

    const TypeRow& m_Row;
    Modbus::Base m_Modbus;
    uint8_t m_DefaultStation = 0;
};

} // namespace KCJ::detail
