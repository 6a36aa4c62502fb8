#include <linkpatchbay/CreatorAbs.h>

namespace KCJ {

CreatorAbs::~CreatorAbs() = default;

std::shared_ptr<TagAddressProperties>
CreatorAbs::CreateSymbolicTagAddress(const GfxPlcAddressSymbolic&) const
{
    return {};
}

std::shared_ptr<TagAddressProperties>
CreatorAbs::CreateNumericTagAddress(const NumericTagAddress&) const
{
    return {};
}

bool CreatorAbs::IsSymbolicAddressing() const
{
    return !IsNumericAddressing();
}

} // namespace KCJ
