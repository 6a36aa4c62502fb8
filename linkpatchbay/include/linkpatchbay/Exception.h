// Exceptions of the communication set-up library; every failure of the library is one of these.
#pragma once

#include <linkpatchbay/export.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace KCJ {

class LINKPATCHBAY_EXPORT Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& text);
    ~Exception() override;
};

// A text that should hold a number does not.
class LINKPATCHBAY_EXPORT BadConversion : public Exception
{
public:
    explicit BadConversion(const std::string& message);
    ~BadConversion() override;
};

// No creation function is registered for a communication's type ID.
class LINKPATCHBAY_EXPORT CannotFindCreator : public Exception
{
public:
    explicit CannotFindCreator(uint32_t typeId);
    ~CannotFindCreator() override;
};

// The host of a TCP communication is neither a dotted address nor a name the resolver knows.
class LINKPATCHBAY_EXPORT CannotResolveHostname : public Exception
{
public:
    explicit CannotResolveHostname(const std::string& host);
    ~CannotResolveHostname() override;
};

namespace detail {

// Shared by every table so that one type can be caught whatever the row type.
class LINKPATCHBAY_EXPORT TableNotFound : public Exception
{
public:
    TableNotFound();
    ~TableNotFound() override;
};

} // namespace detail

} // namespace KCJ
