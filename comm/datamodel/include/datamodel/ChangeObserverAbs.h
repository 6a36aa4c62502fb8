// Told of the changes of a data object's value.
#pragma once

#include <datamodel/export.h>

namespace DataModel {

class DataAbs;

// OnChanged runs on the thread that changed the value, while that thread holds the data
// object's lock: it must be short and must not wait for another thread that may take the lock.
class KC_DATAMODEL_EXPORT ChangeObserverAbs
{
public:
    virtual ~ChangeObserverAbs();
    virtual void OnChanged(DataAbs& data) = 0;

protected:
    ChangeObserverAbs() = default;
    ChangeObserverAbs(const ChangeObserverAbs&) = default;
    ChangeObserverAbs& operator=(const ChangeObserverAbs&) = default;
};

} // namespace DataModel
