// The abstract base of the typed data objects that tags and drivers exchange.
#pragma once

#include <datamodel/BitSize.h>
#include <datamodel/export.h>

namespace DataModel {

class VisitorAbs;

class KC_DATAMODEL_EXPORT DataAbs
{
public:
    virtual ~DataAbs();

    // The data type code: 2 bool, 3 to 6 signed 8 to 64 bits, 7 to 10 unsigned 8 to 64 bits,
    // 11 float, 12 double, 13 string, 14 duration.
    virtual int GetType() const = 0;
    // Size of the value's image in a PLC buffer, in bits.
    virtual BitSize GetBufferSize() const = 0;
    // Calls the visitor's Visit for this object's type, constant form; takes no lock.
    virtual void Accept(VisitorAbs& visitor) const = 0;
    // The same with the modifiable form, for visitors that store a value.
    virtual void Accept(VisitorAbs& visitor) = 0;

protected:
    DataAbs() = default;
    DataAbs(const DataAbs&) = default;
    DataAbs& operator=(const DataAbs&) = default;
};

}  // namespace DataModel
