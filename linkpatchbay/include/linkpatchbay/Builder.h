// Registry of the creators of every communication type, and the date/time table of the types.
#pragma once

#include <linkpatchbay/CreatorAbs.h>
#include <linkpatchbay/DateTimeCreatorRow.h>
#include <linkpatchbay/Table.h>
#include <linkpatchbay/export.h>

#include <manager/FactoryBase.h>

#include <cstdint>
#include <set>

namespace KCJ {

// Not locked: used on the thread that reads the project.
class LINKPATCHBAY_EXPORT Builder : public kc::Utility::FactoryBase<CreatorAbs>
{
public:
    using DateTimeTable = detail::Table<DateTimeCreatorRow>;

    Builder();
    ~Builder() override;

    static uint32_t ConstructID(uint8_t type, uint8_t group, uint8_t model);

    bool Register(unsigned int typeId, Creator creator) override;
    bool Unregister(unsigned int typeId) override;
    // Same text as the registrar of the drivers, with the registry's type named as
    // "class KCJ::CreatorAbs".
    void Print() const override;

protected:
    const DateTimeTable& DateTimeRows() const { return m_DateTimeTable; }

private:
    void RegisterAllCreators();
    void BuildDateTimeTable();

    // The registrar keeps its map to itself; Print needs the IDs.
    std::set<unsigned int> m_TypeIds;
    DateTimeTable m_DateTimeTable;
};

} // namespace KCJ
