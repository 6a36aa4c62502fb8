// What a data object calls on its observers; every call is made with the data object's lock held.
#pragma once

namespace DataModel {
class DataAbs;
}

namespace Tag {

class DataObserverAbs
{
public:
    virtual ~DataObserverAbs() = default;
    // The content changed; runs on the storing thread, which holds the data object's lock.
    virtual void Update(DataModel::DataAbs* data) = 0;
    virtual void SuspendRefresh(DataModel::DataAbs* data) = 0;
    virtual void ResumeRefresh(DataModel::DataAbs* data) = 0;
};

} // namespace Tag
