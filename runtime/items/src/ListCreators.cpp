/*
 * Builds alarm lists, recipe controls and list boxes from item settings whose bodies are still raw
 * bytes. RegisterListCreators hands the factory one creator for each service it is given. Each
 * creator takes its settings out of the details variant, checks the body's length, parses it into
 * a record and returns a new control. A body that is too short gives null, which
 * ItemList::CreateItem treats as an item without a control.
 */
#include <items/Appearance.h>
#include <items/ControlFactory.h>

#include <controls/AlarmList.h>
#include <controls/ListBox.h>
#include <controls/RecipeControl.h>
#include <screens/ItemFormats.h>
#include <screens/ScreenFileLayout.h>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;

// Without a container the host is null, and the controls are built with that.
Controls::SubscriptionHostAbs* HostOf(const BuildContext& context)
{
    return context.container ? context.container->GetSubscriptionHost() : nullptr;
}

// std::get throws when details holds another alternative, so this creator fits only an item type
// whose body is read into AlarmListSettings. ItemList::CreateItem catches the exception and
// reports a file read error.
Controls::ControlBase* CreateAlarmList(const ItemSettings& settings, const BuildContext& context,
                                       const ListServices& services)
{
    const auto& list = std::get<AlarmListSettings>(settings.details);
    // The fixed-size span below needs at least Size bytes behind it. A longer body is accepted and
    // its tail is not parsed.
    if (list.body.size() < Controls::AlarmListRecord::Size)
        return nullptr;
    const auto record =
        Controls::AlarmListRecord::Parse(std::span<const uint8_t, Controls::AlarmListRecord::Size>(
            list.body.data(), Controls::AlarmListRecord::Size));
    std::array<Controls::TextFormatRecord, 4> formats;
    for (std::size_t i = 0; i < formats.size(); ++i)
        formats[i] = ToFormatRecord(record.formats[i]);
    // The alarm service is asked for at each creation and may be null. The host is dereferenced,
    // which relies on RegisterListCreators registering this creator only when alarmHost is set.
    return new Controls::AlarmList(
        context.kitParent, HostOf(context), settings.head, record, list.columnWords, formats,
        services.alarmService ? services.alarmService() : nullptr, *services.alarmHost);
}

Controls::ControlBase* CreateRecipeControl(const ItemSettings& settings,
                                           const BuildContext& context,
                                           Controls::RecipeControlServicesAbs& services)
{
    const auto& recipe = std::get<RecipeSettings>(settings.details);
    if (recipe.body.size() < Controls::RecipeControlRecord::Size)
        return nullptr;
    const auto record = Controls::RecipeControlRecord::Parse(
        std::span<const uint8_t, Controls::RecipeControlRecord::Size>(
            recipe.body.data(), Controls::RecipeControlRecord::Size));
    return new Controls::RecipeControl(context.kitParent, HostOf(context), settings.head, record,
                                       ToFormatRecord(record.format), services);
}

// The text format block is read twice, once as the format record and once for the font size alone.
// Without an image block, style.image keeps its default.
Controls::ListBoxStyle StyleOf(const ListBoxSettings::Appearance& appearance)
{
    Controls::ListBoxStyle style;
    style.format = ToFormatRecord(appearance.format);
    TextFormat format;
    format.FromItemBlock(appearance.format.data());
    style.fontSize = format.fontSize;
    if (appearance.image) {
        ImageFormat image;
        image.FromItemBlock(appearance.image->data());
        style.image = static_cast<uint32_t>(image.kitImage);
    }
    return style;
}

Controls::ControlBase* CreateListBox(const ItemSettings& settings, const BuildContext& context,
                                     Controls::ListBoxServicesAbs& services)
{
    const auto& list = std::get<ListBoxSettings>(settings.details);
    // Two appearances are the least that works, since indexes 0 and 1 are read in either layout.
    if (list.body.size() < Controls::ListBoxRecord::Size || list.appearances.size() < 2)
        return nullptr;
    const auto record =
        Controls::ListBoxRecord::Parse(std::span<const uint8_t, Controls::ListBoxRecord::Size>(
            list.body.data(), Controls::ListBoxRecord::Size));
    // Plain boxes carry the lines and the selected line, drop-down boxes also both frames.
    Controls::ListBoxStyles styles;
    // With four appearances the order is lines, frame, selected line, open frame. With two it is
    // lines and selected line, and both frames reuse the style of the lines. Three are handled
    // like two, and the third is not used.
    const bool frames = list.appearances.size() >= 4;
    styles.lines = StyleOf(list.appearances[0]);
    styles.frame = frames ? StyleOf(list.appearances[1]) : styles.lines;
    styles.selected = StyleOf(list.appearances[frames ? 2 : 1]);
    styles.openFrame = frames ? StyleOf(list.appearances[3]) : styles.lines;
    auto* box = new Controls::ListBox(context.kitParent, HostOf(context), settings.head, record,
                                      styles, services);
    // The values become lines in their stored order, and Finish is called once the last one is in.
    for (double value : list.values)
        box->AddItem(value);
    box->Finish();
    return box;
}

} // namespace

// A service left null means that its item type is not registered here. The creators keep the
// service pointers, so the services must live as long as the factory can create items.
void RegisterListCreators(ControlFactory& factory, const ListServices& services)
{
    if (services.alarmHost != nullptr) {
        factory.Register(Type::AlarmList,
                         [services](const ItemSettings& settings, const BuildContext& context) {
                             return CreateAlarmList(settings, context, services);
                         });
    }
    if (Controls::RecipeControlServicesAbs* recipes = services.recipeServices) {
        factory.Register(Type::RecipeTable,
                         [recipes](const ItemSettings& settings, const BuildContext& context) {
                             return CreateRecipeControl(settings, context, *recipes);
                         });
    }
    if (Controls::ListBoxServicesAbs* listBoxes = services.listBoxServices) {
        factory.Register(Type::ListBox,
                         [listBoxes](const ItemSettings& settings, const BuildContext& context) {
                             return CreateListBox(settings, context, *listBoxes);
                         });
    }
}

} // namespace Items
