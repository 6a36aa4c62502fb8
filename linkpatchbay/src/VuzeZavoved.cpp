#include <linkpatchbay/VuzeZavoved.h>

#include "Conversion.h"

namespace KCJ {

VuzeZavoved::VuzeZavoved() = default;

VuzeZavoved::VuzeZavoved(const std::string& path)
{
    Open(path);
}

VuzeZavoved::~VuzeZavoved() = default;

void VuzeZavoved::Open(const std::string& path)
{
    ConfigFile::Read(path, m_Communications);
}

const ConfigFile::CommParameters& VuzeZavoved::GetParameters(uint32_t index) const
{
    return ConfigFile::At(m_Communications, index);
}

uint32_t VuzeZavoved::GetCommTypeID(uint32_t index) const
{
    const ConfigFile::CommParameters& parameters = GetParameters(index);
    const uint8_t model = detail::ToUInt8(parameters.Model);
    const uint8_t group = detail::ToUInt8(parameters.Group);
    const uint8_t type = detail::ToUInt8(parameters.Type);
    return ConstructID(type, group, model);
}

std::shared_ptr<CreatorAbs> VuzeZavoved::GetCreator(uint32_t index) const
{
    const uint32_t typeId = GetCommTypeID(index);
    if (!IsRegistered(typeId)) {
        throw CannotFindCreator(typeId);
    }
    return Create(typeId);
}

const DateTimeCreatorRow& VuzeZavoved::GetDateTimeCreator(uint32_t index) const
{
    return DateTimeRows().Find(GetCommTypeID(index));
}

} // namespace KCJ
