#include <linkpatchbay/Exception.h>

#include <cstdio>

namespace KCJ {

Exception::Exception(const std::string& text) : std::runtime_error(text) {}
Exception::~Exception() = default;

BadConversion::BadConversion(const std::string& message) : Exception("Conversion error: " + message)
{}
BadConversion::~BadConversion() = default;

namespace {

std::string CreatorText(uint32_t typeId)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned int>(typeId));
    return std::string("Cannot find creator with ID=") + hex;
}

} // namespace

CannotFindCreator::CannotFindCreator(uint32_t typeId) : Exception(CreatorText(typeId)) {}
CannotFindCreator::~CannotFindCreator() = default;

CannotResolveHostname::CannotResolveHostname(const std::string& host)
    : Exception("Cannot resolve hostname " + host)
{}
CannotResolveHostname::~CannotResolveHostname() = default;

namespace detail {

TableNotFound::TableNotFound() : Exception("Table look up not found") {}
TableNotFound::~TableNotFound() = default;

} // namespace detail

} // namespace KCJ
