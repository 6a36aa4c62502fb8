// Diagnostic text of registered tags, value-proxy lists and lists of data-object pointers.
#pragma once

#include <core/tag/DirectTag.h>

#include <manager/CoreTypes.h>

#include <ostream>
#include <sstream>
#include <string>

namespace kc::Core::Print {

// "size=16 bit, offset=1600 bit, value list=(offset=1600 bit)"; "<empty>" without proxies.
template <class List> std::ostream& Value(std::ostream& out, const List& list)
{
    out << "size=" << list.GetSize() << " bit, "
        << "offset=" << list.GetOffset() << " bit, "
        << "value list=(";
    if (list.Empty()) {
        out << "<empty>";
    }
    const char* separator = "";
    for (const auto& entry : list.GetEntries()) {
        out << separator << "offset=" << entry.first << " bit";
        separator = ", ";
    }
    return out << ")";
}

// Size in whole bytes, rounded up.
inline int32_t SizeInBytes(int32_t bits)
{
    return (bits >> 3) + ((bits & 7) != 0 ? 1 : 0);
}

// The address goes through the address type's own printer, Address::Print(stream, address).
template <class Address, class ValueHandle>
std::ostream& Tag(std::ostream& out, const kc::Adapter::Direct::Tag<Address, ValueHandle>& tag)
{
    out << "TagBase: Address=(";
    if (tag.GetAddress()) {
        Address::Print(out, *tag.GetAddress());
    }
    out << ")"
        << ", Size=" << SizeInBytes(tag.GetSize()) << " B"
        << ", IOMode=" << static_cast<int32_t>(tag.GetIOMode())
        << ", CycleRate=" << static_cast<unsigned>(tag.GetCycleRate()) << " s"
        << ", Value=(";
    if (tag.GetValue()) {
        Value(out, *tag.GetValue());
    }
    return out << ")";
}

// The pointers in the stream's pointer notation, separated by ", "; hex switches the stream to
// hexadecimal first (the registry error line does).
inline std::string Pointers(const DataList& list, bool hex)
{
    std::ostringstream out;
    if (hex) {
        out << std::hex;
    }
    const char* separator = "";
    for (const auto* data : list) {
        out << separator << static_cast<const void*>(data);
        separator = ", ";
    }
    return out.str();
}

} // namespace kc::Core::Print
