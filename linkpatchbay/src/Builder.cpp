#include <linkpatchbay/Builder.h>

#include "TableCreator.h"
#include "TypeTable.h"

#include <array>
#include <iostream>
#include <utility>

namespace KCJ {

namespace {

template <std::size_t Index> std::shared_ptr<CreatorAbs> CreateType()
{
    return std::make_shared<detail::TableCreator>(detail::TypeRows()[Index]);
}

template <std::size_t... Index>
constexpr std::array<Builder::Creator, sizeof...(Index)>
CreationFunctions(std::index_sequence<Index...>)
{
    return {&CreateType<Index>...};
}

constexpr auto kCreationFunctions =
    CreationFunctions(std::make_index_sequence<detail::kTypeCount>());

} // namespace

Builder::Builder()
{
    RegisterAllCreators();
    BuildDateTimeTable();
}

Builder::~Builder() = default;

uint32_t Builder::ConstructID(uint8_t type, uint8_t group, uint8_t model)
{
    return static_cast<uint32_t>(type) << 16 | static_cast<uint32_t>(group) << 8 | model;
}

bool Builder::Register(unsigned int typeId, Creator creator)
{
    m_TypeIds.insert(typeId);
    return FactoryBase::Register(typeId, creator);
}

bool Builder::Unregister(unsigned int typeId)
{
    m_TypeIds.erase(typeId);
    return FactoryBase::Unregister(typeId);
}

void Builder::Print() const
{
    std::cout << "FactoryBase<"
              << "class KCJ::CreatorAbs"
              << ">::Print: Print "
              << "all registerd object defintion creators\n";
    bool any = false;
    for (unsigned int typeId : m_TypeIds) {
        // The registrar can also be cleared past this class.
        if (IsRegistered(typeId)) {
            std::cout << "   " << typeId << "\n";
            any = true;
        }
    }
    if (!any) {
        std::cout << "   No classes registered!!\n";
    }
}

void Builder::RegisterAllCreators()
{
    const auto rows = detail::TypeRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Builder::Register(rows[i].Type.Id, kCreationFunctions[i]);
    }
}

void Builder::BuildDateTimeTable()
{
    for (const detail::TypeRow& row : detail::TypeRows()) {
        m_DateTimeTable.Insert(row.Type.Id,
                               DateTimeCreatorRow{row.Type.Id, row.NativeDateTime, row.WordCount});
    }
}

} // namespace KCJ
