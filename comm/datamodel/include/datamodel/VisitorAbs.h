// The visitor through which a driver reaches the concrete type of a data object.
#pragma once

#include <datamodel/DataFwd.h>
#include <datamodel/export.h>

#include <cstdint>
#include <vector>

namespace DataModel {

class Duration;
class String;

// Each Visit runs on the thread that called Accept. A visit that reads or writes the value takes
// the data object's lock around that access. A visitor meant for some types only gives the others
// empty bodies. The order of the pairs is fixed: the drivers are built against it.
class KC_DATAMODEL_EXPORT VisitorAbs
{
public:
    virtual ~VisitorAbs();

    virtual void Visit(const Data<std::vector<unsigned short>>& data) = 0;
    virtual void Visit(Data<std::vector<unsigned short>>& data) = 0;
    virtual void Visit(const Data<Duration>& data) = 0;
    virtual void Visit(Data<Duration>& data) = 0;
    virtual void Visit(const Data<String>& data) = 0;
    virtual void Visit(Data<String>& data) = 0;
    virtual void Visit(const Data<double>& data) = 0;
    virtual void Visit(Data<double>& data) = 0;
    virtual void Visit(const Data<float>& data) = 0;
    virtual void Visit(Data<float>& data) = 0;
    virtual void Visit(const Data<std::int64_t>& data) = 0;
    virtual void Visit(Data<std::int64_t>& data) = 0;
    virtual void Visit(const Data<int>& data) = 0;
    virtual void Visit(Data<int>& data) = 0;
    virtual void Visit(const Data<short>& data) = 0;
    virtual void Visit(Data<short>& data) = 0;
    virtual void Visit(const Data<signed char>& data) = 0;
    virtual void Visit(Data<signed char>& data) = 0;
    virtual void Visit(const Data<std::uint64_t>& data) = 0;
    virtual void Visit(Data<std::uint64_t>& data) = 0;
    virtual void Visit(const Data<unsigned int>& data) = 0;
    virtual void Visit(Data<unsigned int>& data) = 0;
    virtual void Visit(const Data<unsigned short>& data) = 0;
    virtual void Visit(Data<unsigned short>& data) = 0;
    virtual void Visit(const Data<unsigned char>& data) = 0;
    virtual void Visit(Data<unsigned char>& data) = 0;
    virtual void Visit(const Data<bool>& data) = 0;
    virtual void Visit(Data<bool>& data) = 0;

protected:
    VisitorAbs() = default;
    VisitorAbs(const VisitorAbs&) = default;
    VisitorAbs& operator=(const VisitorAbs&) = default;
};

} // namespace DataModel
