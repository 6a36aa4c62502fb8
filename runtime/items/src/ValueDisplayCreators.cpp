// The creators of the value displays beside the trend graph: the bargraph (item 1006) and the
// gauge (item 1017).
#include <items/Appearance.h>
#include <items/ControlFactory.h>

#include <bargraph/Bargraph.h>
#include <controls/ItemActions.h>
#include <controls/KeyboardActions.h>
#include <gauge/Gauge.h>
#include <screens/ScreenFileLayout.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>
#include <tags/ValueManager.h>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;

// Null when the item is built outside a container; both creators pass that on to their factory
// unchanged.
Controls::SubscriptionHostAbs* HostOf(const BuildContext& context)
{
    return context.container ? context.container->GetSubscriptionHost() : nullptr;
}

const Tag::FormatTable* FormatsOf(const BuildContext& context)
{
    return context.environment ? context.environment->formats : nullptr;
}

// Logs before throwing, so the text is recorded even if a caller swallows the exception. Since it
// never returns, code after a failed check can rely on the pointer being set.
[[noreturn]] void Refuse(const std::string& text)
{
    HALYARD_LOG(kc::Logger::Log::Error, "SerializedItems") << text << std::endl;
    throw Exception(text);
}

// Resolves the record's tag first, then lets the bargraph factory pick the control for it. An
// unknown tag and a null from the factory end in the same exception, so this creator never returns
// null.
Controls::ControlBase* CreateBargraph(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<BargraphSettings>(settings.details);
    const auto record = Controls::BargraphRecord::Parse(body.body);
    // The value stays owned elsewhere: it is only borrowed below, which is why null must be
    // refused before the formatter is made.
    Tag::Value* value = Tag::ValueManager::Instance()->Find(record.tag);
    if (value == nullptr)
        Refuse("SerializedBargraph::Deserialize: Unsupported data type");
    // The formatter only binds the tag: a bargraph draws no text.
    auto binding = std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(value), 0,
                                                         FormatsOf(context), record.formatEntry);
    auto bar = Controls::BargraphFactory::Create(context.kitParent, HostOf(context), settings.head,
                                                 std::move(binding), record);
    if (!bar)
        Refuse("SerializedBargraph::Deserialize: Unsupported data type");
    // Until here the unique_ptr would delete the bar on an exception; from here the caller holds
    // the raw pointer.
    return bar.release();
}

void FinishBargraph(Controls::ControlBase& control, const ItemSettings& settings,
                    const BuildContext&)
{
    auto& bar = dynamic_cast<Controls::BargraphBase&>(control);
    // The record is parsed afresh from the settings, as nothing is carried over from
    // CreateBargraph except the control.
    const auto record =
        Controls::BargraphRecord::Parse(std::get<BargraphSettings>(settings.details).body);
    // With the NoKeyboard marker the bar gets no release action, while the refresh on a value
    // change is set either way.
    if (record.keyboard != Controls::BargraphRecord::NoKeyboard)
        bar.SetReleaseAction(std::make_unique<Controls::KeyboardAction>(&bar, record.keyboard));
    bar.SetValueChangeAction(std::make_unique<Controls::RefreshAction>(&bar));
}

// Unlike the bargraph, no tag is looked up here: the gauge factory gets the whole record and the
// format table, and its null result is what leads to the refusal.
Controls::ControlBase* CreateGauge(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<GaugeSettings>(settings.details);
    const auto record = Controls::GaugeRecord::Parse(body.body);
    Controls::GaugeLooks looks;
    looks.labelFormat = ToFormatRecord(record.labelFormat);
    looks.valueTextFormat = ToFormatRecord(record.valueTextFormat);
    std::unique_ptr<Controls::GaugeBase> gauge;
    // Only kind 2 takes the picture path; any other value, such as 1 or 3, gives a gauge without
    // one.
    if (body.kind == 2) {
        // The callback captures its own copy of the image block, so it does not refer to the local
        // record, which is gone when this function returns.
        const ImageBlock image = record.image;
        looks.picture = [image](Controls::ControlBase& owner) {
            return MakeImageElement(owner, image);
        };
        gauge = Controls::GaugeFactory::CreateWithImage(
            context.kitParent, HostOf(context), FormatsOf(context), settings.head, record, looks);
    } else {
        gauge = Controls::GaugeFactory::Create(context.kitParent, HostOf(context),
                                               FormatsOf(context), settings.head, record, looks);
    }
    if (!gauge)
        Refuse("SerializedGauge::Deserialize: Unsupported data type");
    return gauge.release();
}

} // namespace

void RegisterValueDisplayCreators(ControlFactory& factory)
{
    factory.Register(Type::Bargraph, CreateBargraph, FinishBargraph);
    // Registered without a finish step, so no actions are attached to a gauge here.
    factory.Register(Type::Gauge, CreateGauge);
}

} // namespace Items
