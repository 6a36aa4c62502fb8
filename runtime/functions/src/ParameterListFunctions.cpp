#include <sf/FrontScreen.h>
#include <sf/ParameterListFunctions.h>

#include <controls/ParameterList.h>
#include <controls/TableControl.h>

namespace SF {

namespace {

constexpr std::uint16_t FirstScroll = 3584;
constexpr std::uint16_t LastScroll = 3589;

Controls::TableControl* TableOf(FrontScreenAbs* finder, const Param& first)
{
    return finder != nullptr ? finder->FindParameterList(first.number) : nullptr;
}

// Runs the sort on the table's list when the table is there.
template <typename Sort> bool SortTable(FrontScreenAbs* finder, const Param& first, Sort sort)
{
    Controls::TableControl* table = TableOf(finder, first);
    if (table != nullptr && table->GetParameters() != nullptr) {
        sort(*table->GetParameters(), *table, static_cast<std::uint16_t>(first.number & 0xFFFFu));
    }
    return true;
}

} // namespace

bool ParameterListScroll::operator()(std::uint16_t id, const Param& first, const Param&,
                                     std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Controls::TableControl* table = TableOf(finder, first);
    if (table == nullptr || id < FirstScroll || id > LastScroll) {
        return false;
    }
    table->Scroll(id);
    return true;
}

bool ParameterListSortById::operator()(std::uint16_t, const Param& first, const Param&,
                                       std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    return SortTable(finder, first,
                     [](ParameterList& list, ParameterList::TableAbs& table, std::uint16_t id) {
                         list.SortById(table, id);
                     });
}

bool ParameterListSortByDescription::operator()(std::uint16_t, const Param& first, const Param&,
                                                std::uint16_t, Caller,
                                                SpecialFunctions::Completion&) const
{
    return SortTable(finder, first,
                     [](ParameterList& list, ParameterList::TableAbs& table, std::uint16_t id) {
                         list.SortByDescription(table, id);
                     });
}

bool ParameterListSortDescend::operator()(std::uint16_t, const Param& first, const Param&,
                                          std::uint16_t value, Caller,
                                          SpecialFunctions::Completion&) const
{
    return SortTable(finder, first,
                     [value](ParameterList& list, ParameterList::TableAbs& table,
                             std::uint16_t id) { list.SortDescend(table, id, value); });
}

bool ParameterListHelp::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                   Caller, SpecialFunctions::Completion&) const
{
    if (Controls::TableControl* table = TableOf(finder, first)) {
        table->ShowHelp();
    }
    return true;
}

} // namespace SF
