// The parameter table of a screen file's table record.
#include <items/Appearance.h>
#include <items/ControlFactory.h>

#include <controls/ItemActions.h>
#include <controls/TableControl.h>
#include <screens/ScreenFileLayout.h>

namespace Items {

namespace {

// Builds the table control from a parsed record, and FinishTable, registered beside it, then
// attaches it and gives it its value-change action. The result is a raw owning pointer, or null
// when the record is too short.
Controls::ControlBase* CreateTable(const ItemSettings& settings, const BuildContext& context)
{
    const auto& table = std::get<TableSettings>(settings.details);
    // Parse gets a bare pointer without a length, so a short body has to be turned away here; a
    // longer one passes.
    if (table.body.size() < Controls::TableRecord::Size)
        return nullptr;
    Controls::TableEnvironment environment;
    // Without an environment the table is still built, with these members left at their defaults.
    if (const ItemEnvironment* items = context.environment) {
        environment.parameters = items->parameters;
        environment.history = items->history;
        environment.calls = items->calls;
        environment.tagIndex = items->tagIndex;
    }
    return new Controls::TableControl(
        context.kitParent, context.container ? context.container->GetSubscriptionHost() : nullptr,
        settings.head, Controls::TableRecord::Parse(table.body.data()),
        {ToFormatRecord(table.formats[0]), ToFormatRecord(table.formats[1])}, table.ids,
        std::move(environment));
}

void FinishTable(Controls::ControlBase& control, const ItemSettings&, const BuildContext&)
{
    // The reference cast throws std::bad_cast if the control is not a table.
    auto& table = dynamic_cast<Controls::TableControl&>(control);
    table.Attach();
    table.SetValueChangeAction(std::make_unique<Controls::InvalidateAction>(&table));
}

} // namespace

void RegisterTableCreator(ControlFactory& factory)
{
    factory.Register(ScreenFile::Type::Table, CreateTable, FinishTable);
}

} // namespace Items
