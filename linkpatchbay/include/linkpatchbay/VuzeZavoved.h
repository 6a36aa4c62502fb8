// The runtime's entry to communication set-up: Comm.ini plus the creator registry.
#pragma once

#include <linkpatchbay/Builder.h>
#include <linkpatchbay/ConfigFile.h>
#include <linkpatchbay/export.h>

#include <cstdint>
#include <memory>
#include <string>

namespace KCJ {

// Every operation taking an index throws ConfigFile::ConfigFileIndexInvalid for an index at or
// beyond the end of the list.
class LINKPATCHBAY_EXPORT VuzeZavoved : public Builder
{
public:
    VuzeZavoved();
    // Throws the ConfigFile exceptions.
    explicit VuzeZavoved(const std::string& path);
    ~VuzeZavoved() override;

    // Reads another file into the list without clearing it first.
    void Open(const std::string& path);

    const ConfigFile::CommParameters& GetParameters(uint32_t index) const;
    // From Model, Group and Type, converted in that order; throws BadConversion.
    uint32_t GetCommTypeID(uint32_t index) const;
    // A new creator on every call; throws CannotFindCreator for an unregistered type.
    std::shared_ptr<CreatorAbs> GetCreator(uint32_t index) const;
    // Throws detail::Table<DateTimeCreatorRow>::NotFound for a type outside the table.
    const DateTimeCreatorRow& GetDateTimeCreator(uint32_t index) const;

private:
    ConfigFile::CommList m_Communications;
};

} // namespace KCJ
