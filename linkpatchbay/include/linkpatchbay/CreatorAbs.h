// Creator of one communication type: connection properties and tag addresses for its driver.
#pragma once

#include <linkpatchbay/ConfigFile.h>
#include <linkpatchbay/export.h>
#include <manager/CoreTypes.h>

#include <manager/PropertyBag.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace KCJ {

class GfxPlcAddressSymbolic;
struct NumericTagAddress;

using ConnectionProperties = kc::Utility::PropertyBag<std::string, std::less<std::string>>;
using TagAddressProperties =
    kc::Utility::PropertyBag<const char*, kc::Core::TagAddress::detail::Less>;

// Expected order of use: the three setters as far as the runtime has values, then
// CreateConnectionProperties once, then one tag-address call per tag.
class LINKPATCHBAY_EXPORT CreatorAbs
{
public:
    virtual ~CreatorAbs();

    // A new bag for the driver; throws BadConversion or CannotResolveHostname, and then no bag
    // exists. Remembers the defaults that the tag addresses use.
    virtual std::shared_ptr<ConnectionProperties>
    CreateConnectionProperties(const ConfigFile::CommParameters& parameters) = 0;
    // Empty where the type does not use that form. Never fails: what does not fit becomes zeros.
    virtual std::shared_ptr<TagAddressProperties>
    CreateSymbolicTagAddress(const GfxPlcAddressSymbolic& address) const;
    virtual std::shared_ptr<TagAddressProperties>
    CreateNumericTagAddress(const NumericTagAddress& address) const;
    virtual bool IsNumericAddressing() const = 0;
    virtual bool IsSymbolicAddressing() const;
    // n is one-based; 0 changes nothing and gives 0, otherwise the stored n - 1 is returned.
    virtual uint8_t SetSerialInterfaceOverride(uint8_t n) = 0;
    virtual void SetBuildCount(uint32_t buildCount) = 0;
    virtual void SetStoragePath(const char* path) = 0;
};

} // namespace KCJ
