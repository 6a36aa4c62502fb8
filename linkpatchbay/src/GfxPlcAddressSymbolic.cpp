#include <linkpatchbay/GfxPlcAddressSymbolic.h>

namespace KCJ {

GfxPlcAddressSymbolic::GfxPlcAddressSymbolic() : m_ArrayIndex(NoArrayIndex) {}

GfxPlcAddressSymbolic::GfxPlcAddressSymbolic(boost::string_ref tagName, Validated<int> arrayIndex)
    : m_TagName(tagName), m_ArrayIndex(arrayIndex)
{
    Init();
}

GfxPlcAddressSymbolic::GfxPlcAddressSymbolic(boost::string_ref deviceName,
                                             boost::string_ref programName,
                                             boost::string_ref structureName,
                                             boost::string_ref tagName, Validated<int> arrayIndex)
    : m_DeviceName(deviceName), m_ProgramName(programName), m_StructureName(structureName),
      m_TagName(tagName), m_ArrayIndex(arrayIndex)
{
    Init();
}

GfxPlcAddressSymbolic::~GfxPlcAddressSymbolic() = default;

void GfxPlcAddressSymbolic::Init()
{
    if (m_ArrayIndex.Get() == NoIndexGiven) {
        m_ArrayIndex = NoArrayIndex;
    }
}

} // namespace KCJ
