// One tag read or write as the client gets it: size, address and the data objects of its image.
#pragma once

#include <modbus/TagAddress.h>

#include <core/value/ProxyList.h>
#include <datamodel/BitSize.h>

#include <cstdint>
#include <span>
#include <string>

namespace kc::Driver::Modbus {

struct RequestItem
{
    DataModel::BitSize Bits = 0;
    TagAddress Address;
    // The tag's value proxies; bit 0 of the tag's image is the list's lowest offset.
    const kc::Core::Value::DefaultProxyList* Proxies = nullptr;
    // A read of neighbouring tags in one request, in place of Proxies: the tags' own lists,
    // their offsets absolute; bit 0 of the image is PartsOffset.
    std::span<const kc::Core::Value::DefaultProxyList* const> Parts;
    DataModel::BitSize PartsOffset = 0;
    // What the statistics count for this item.
    int32_t Count = 1;
};

// " UI#1 R100.0 (2 B)" for registers, " UI#3 M7 (1 bit)" for bit memory: the tag in messages.
std::string DescribeTag(const RequestItem& item);

} // namespace kc::Driver::Modbus
