// The abstract base of the typed data objects that tags and drivers exchange.
#pragma once

#include <datamodel/BitSize.h>
#include <datamodel/export.h>

#include <memory>

namespace DataModel {

class ChangeObserverAbs;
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
    // Adds an observer of the value's changes at the end of the list; an empty one is ignored.
    // The data object keeps a weak reference: an observer is told while it lives, and its entry
    // goes once it has gone, so either side may be destroyed first.
    virtual void AttachObserver(const std::shared_ptr<ChangeObserverAbs>& observer) = 0;
    // Removes every entry of that observer, keeping the others in order; null is ignored.
    virtual void DetachObserver(const ChangeObserverAbs* observer) = 0;
    // For code that has changed the value itself while holding the object's lock: tells the
    // observers, in list order, on this thread.
    virtual void NotifyChanged() = 0;

protected:
    DataAbs() = default;
    DataAbs(const DataAbs&) = default;
    DataAbs& operator=(const DataAbs&) = default;
};

} // namespace DataModel
