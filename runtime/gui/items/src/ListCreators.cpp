#include <items/Appearance.h>
#include <items/ControlFactory.h>

#include <controls/AlarmList.h>
#include <screens/ScreenFileLayout.h>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;

// A context without a container gives a null host.
Controls::SubscriptionHostAbs* HostOf(const BuildContext& context)
{
    return context.container ? context.container->GetSubscriptionHost() : nullptr;
}

} // namespace

void RegisterListCreators(ControlFactory& factory, const ListServices& services)
{
    if (services.alarmHost != nullptr) {
        // The services are captured by value because the creator outlives this call; the alarm
        // host itself is still a pointer and must live as long as the creator may run.
        factory.Register(Type::AlarmList,
                         [services](const ItemSettings& settings,
                                    const BuildContext& context) -> Controls::ControlBase* {
                             const auto& list = std::get<AlarmListSettings>(settings.details);
                             // Parse takes a span of fixed size, so a shorter body must be refused
                             // first. Null skips the record.
                             if (list.body.size() < Controls::AlarmListRecord::Size)
                                 return nullptr;
                             const auto record = Controls::AlarmListRecord::Parse(
                                 std::span<const uint8_t, Controls::AlarmListRecord::Size>(
                                     list.body.data(), Controls::AlarmListRecord::Size));
                             std::array<Controls::TextFormatRecord, 4> formats;
                             for (std::size_t i = 0; i < formats.size(); ++i)
                                 formats[i] = ToFormatRecord(record.formats[i]);
                             // The alarm service is asked for at each creation, not at
                             // registration.
                             return new Controls::AlarmList(
                                 context.kitParent, HostOf(context), settings.head, record,
                                 list.columnWords, formats,
                                 services.alarmService ? services.alarmService() : nullptr,
                                 *services.alarmHost);
                         });
    }
}

} // namespace Items
