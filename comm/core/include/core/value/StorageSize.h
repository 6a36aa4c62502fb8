// Size of a data object's image in a tag, in bits, including a string's termination or prefix.
#pragma once

#include <datamodel/Data.h>

#include <stdexcept>

namespace kc::Core {

namespace detail {

// Strings whose termination the PLC defines cannot be laid out by the driver.
struct StorageSizeAdapterForPlcTerminationInvalid
{
    [[noreturn]] static DataModel::BitSize Bits(const DataModel::String&)
    {
        throw std::runtime_error("PLC termination invalid");
    }
};

} // namespace detail

// The object's own size, plus for strings the bits their termination kind adds. Throws
// std::runtime_error for a termination the driver cannot lay out.
template <class PlcTerminationPolicy> struct StorageSizeAdapterDynamicString
{
    static DataModel::BitSize Get(const DataModel::DataAbs* data)
    {
        if (data == nullptr) {
            return 0;
        }
        const auto* text = dynamic_cast<const DataModel::Data<DataModel::String>*>(data);
        if (text == nullptr) {
            return data->GetBufferSize();
        }
        const DataModel::String copy = text->GetValue();
        const auto& model = copy.GetConcept();
        const auto unitBits = static_cast<DataModel::BitSize>(8 * model.GetUnitBytes());
        const DataModel::BitSize own = DataModel::detail::GetBufferSize(copy);
        switch (static_cast<int>(model.GetTermination())) {
        case 0:
            return PlcTerminationPolicy::Bits(copy);
        case 1:
        case 4:
            return own + unitBits;
        case 2:
            return own + 8;
        case 3:
            return own + 16;
        case 5:
            return own;
        default:
            throw std::runtime_error("StorageSizeAdapterDynamicString: unsupported termination");
        }
    }
};

// Storage policy of a value proxy: the proxy refers to its data object by pointer.
template <class SizeAdapter> struct StorageByPtr
{
    using Storage = DataModel::DataAbs*;
    static DataModel::BitSize Size(Storage data) { return SizeAdapter::Get(data); }
};

using DefaultStorage = StorageByPtr<
    StorageSizeAdapterDynamicString<detail::StorageSizeAdapterForPlcTerminationInvalid>>;

} // namespace kc::Core
