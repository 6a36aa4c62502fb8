// The value types that cross the communication interface, as far as the interface relies on them.
#pragma once

#include <manager/PropertyBag.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace kc::Plugin {
class Manager;
}

namespace kc::Core {

// Data objects registered with the communication; the list does not own them.
using DataList = std::vector<DataModel::DataAbs*>;

// Called exactly once with the outcome of an asynchronous request: on the communication's own
// thread, or on the caller's before the call returns.
using Completion = std::function<void(bool)>;

// The connection properties of one communication ("CommunicationID", "LibraryPath", driver keys).
using ConnectionProperties = kc::Utility::PropertyBag<std::string, std::less<std::string>>;

namespace TagAddress::detail {
// Orders the driver's constant key texts byte by byte.
struct Less
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
} // namespace TagAddress::detail

// The address of one tag: the driver's constant key texts to typed values.
using TagAddressBag = kc::Utility::PropertyBag<const char*, TagAddress::detail::Less>;

namespace Tag {
// The registration record of one addressed tag: its address and the data object of its value.
template <class Address, class Data> class Base;

namespace Special {
// Base of a communication's special tags (connection state, PLC date and time).
class Base;
} // namespace Special
} // namespace Tag

using AddressedTag = Tag::Base<TagAddressBag, DataModel::DataAbs*>;

namespace Command {

// The driver's visitor with one operation per command kind.
class Executor;

// A command that a communication runs through its executor.
class Abs
{
public:
    virtual ~Abs() = default;
    // Calls the executor's operation of this command's kind and returns its result.
    virtual bool Accept(Executor& executor) const = 0;
};

} // namespace Command

} // namespace kc::Core
