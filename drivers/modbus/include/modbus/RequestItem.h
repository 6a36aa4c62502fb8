// One tag read or write as the client gets it: size, address and the data objects of its image.
#pragma once

#include <modbus/TagAddress.h>

#include <datamodel/BitSize.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace kc::Driver::Modbus {

// These mirror the registration records of the driver framework as far as the client needs them.
struct ValueProxy
{
    DataModel::DataAbs* Data = nullptr;
    DataModel::BitSize Size = 0;
    // While above zero, received data is not passed to the data object.
    uint32_t HoldCount = 0;
};

struct ValueProxyEntry
{
    // On the scale of ValueProxyList::Start.
    DataModel::BitSize Position = 0;
    ValueProxy Proxy;
};

// The image of one tag: bit 0 of the image is the bit at Start of the memory area.
struct ValueProxyList
{
    DataModel::BitSize Start = 0;
    DataModel::BitSize Size = 0;
    std::vector<ValueProxyEntry> Elements;
};

struct RequestItem
{
    DataModel::BitSize Bits = 0;
    TagAddress Address;
    const ValueProxyList* Proxies = nullptr;
    // What the statistics count for this item.
    int32_t Count = 1;
};

// " UI#1 R100.0 (2 B)" for registers, " UI#3 M7 (1 bit)" for bit memory: the tag in messages.
std::string DescribeTag(const RequestItem& item);

} // namespace kc::Driver::Modbus
