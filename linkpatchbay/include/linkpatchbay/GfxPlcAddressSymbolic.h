// A tag's PLC address in symbolic form: names that point into the caller's storage.
#pragma once

#include <linkpatchbay/Validated.h>
#include <linkpatchbay/export.h>

#include <boost/utility/string_ref.hpp>

namespace KCJ {

// The caller keeps the texts alive as long as the address and every bag built from it.
class LINKPATCHBAY_EXPORT GfxPlcAddressSymbolic
{
public:
    // In the bag INT_MIN stands for "no array index"; callers pass INT_MAX for the same.
    static constexpr int NoArrayIndex = static_cast<int>(0x80000000u);
    static constexpr int NoIndexGiven = 0x7FFFFFFF;

    GfxPlcAddressSymbolic();
    GfxPlcAddressSymbolic(boost::string_ref tagName, Validated<int> arrayIndex);
    GfxPlcAddressSymbolic(boost::string_ref deviceName, boost::string_ref programName,
                          boost::string_ref structureName, boost::string_ref tagName,
                          Validated<int> arrayIndex);
    ~GfxPlcAddressSymbolic();

    boost::string_ref DeviceName() const { return m_DeviceName; }
    boost::string_ref ProgramName() const { return m_ProgramName; }
    boost::string_ref StructureName() const { return m_StructureName; }
    boost::string_ref TagName() const { return m_TagName; }
    Validated<int> ArrayIndex() const { return m_ArrayIndex; }

private:
    void Init();

    boost::string_ref m_DeviceName;
    boost::string_ref m_ProgramName;
    boost::string_ref m_StructureName;
    boost::string_ref m_TagName;
    Validated<int> m_ArrayIndex;
};

} // namespace KCJ
