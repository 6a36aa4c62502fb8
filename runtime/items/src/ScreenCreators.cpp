// The creators of the screen button, the slider, the sub-screen container and the keyboard's
// scroll-navigation list, and those of the run mode's services: the image control, the help
// screen, and the services' parts of the container, the printer selection and the list.
#include "ScreenCreators.h"

#include "RecordReader.h"

#include <items/Appearance.h>

#include <controls/ControlServices.h>
#include <controls/Dialogs.h>
#include <controls/HelpScreen.h>
#include <controls/HtmlViewer.h>
#include <controls/ImageControl.h>
#include <controls/ScreenChangeRequest.h>
#include <controls/ScrollNavigationControl.h>
#include <controls/Slider.h>
#include <controls/SubScreenContainer.h>
#include <render/GraphicsFacade.h>
#include <screens/ItemFormats.h>
#include <screens/ScreenFileLayout.h>
#include <screens/ScreenRoot.h>
#include <tags/ValueManager.h>

#include <optional>
#include <span>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;

// Items built without a container get a null host.
Controls::SubscriptionHostAbs* HostOf(const BuildContext& context)
{
    return context.container ? context.container->GetSubscriptionHost() : nullptr;
}

// The row source used when CreateScrollNavigation gets none from its callback. It reports one
// column and no rows, so the control always receives a source.
class NoRows final : public Controls::ScrollNavigationRowsAbs
{
public:
    uint8_t GetColumnCount() const override { return 1; }
    uint32_t GetRowCount() const override { return 0; }
    std::string GetText(uint32_t, uint8_t) const override { return {}; }
    uint32_t GetTextColour(uint32_t) const override { return 0xFF000000u; }
    uint32_t GetBackgroundColour(uint32_t) const override { return 0; }
};

// Makes the bare button only. ItemList reads the state appearances next, and FinishScreenButton
// then sets the action and selects the state, which is why that choice is not made here.
Controls::ControlBase* CreateScreenButton(const ItemSettings& settings, const BuildContext& context)
{
    return new Controls::Button(context.kitParent, HostOf(context), settings.head, nullptr);
}

// Must be paired with CreateScreenButton: the cast to a Button reference throws for another kind
// of control, as std::get does for other settings.
void FinishScreenButton(Controls::ControlBase& control, const ItemSettings& settings,
                        const BuildContext& context)
{
    const auto& body = std::get<ScreenButtonSettings>(settings.details);
    auto& button = dynamic_cast<Controls::Button&>(control);
    const uint16_t target = body.targetScreen;
    const uint8_t change = body.changeFlag;
    // The action holds copies of the two numbers, because settings is a local of
    // ItemList::ReadItems and is gone by the time the button is released.
    button.SetReleaseAction(std::make_unique<Controls::CallbackAction>(
        [target, change] { ScreenChangeRequest(target, change).Execute(); }));
    // The button of the screen shown looks pressed: the root's current screen, or the project
    // screen that holds the button (it is current whenever the button is seen).
    std::optional<uint16_t> shown;
    // The container's screen is the first choice. The root's current screen replaces it below,
    // unless there is no root or the container is itself a project screen.
    if (context.container != nullptr)
        shown = context.container->GetScreenId();
    Screens::ScreenRootAbs* root = Screens::ScreenRootAbs::Instance();
    if (root != nullptr && (context.container == nullptr || !context.container->IsProjectScreen()))
        shown = root->GetCurrentScreenId();
    // An empty shown equals no target, so with neither container nor root the button stays in
    // state 0. With screen 12 shown, a button whose target is 12 gets state 1.
    button.SelectState(shown == target ? 1 : 0);
}

// Reads fixed offsets up to byte 23 without checking the length, so the caller has to do that
// first, as CreateSlider does. Tag and limits are signed: four bytes FF in the minimum give -1.
Controls::SliderSettings SliderOf(const SliderSettings& item)
{
    const uint8_t* b = item.body.data();
    Controls::SliderSettings slider;
    slider.tagId = static_cast<int32_t>(Get32(b));
    slider.orientation = b[4];
    slider.flags = b[5];
    slider.knobLength = Get16(b + 6);
    slider.frameColour = Get32(b + 8);
    slider.knobLook = b[13];
    slider.minimum = static_cast<int32_t>(Get32(b + 16));
    slider.maximum = static_cast<int32_t>(Get32(b + 20));
    return slider;
}

Controls::ControlBase* CreateSlider(const ItemSettings& settings, const BuildContext& context)
{
    const auto& item = std::get<SliderSettings>(settings.details);
    if (item.body.size() < ScreenFile::Body::Slider)
        return nullptr;
    // An unknown tag does not stop the slider from being built; its formatter then has no value
    // behind it.
    Tag::Value* value = Tag::ValueManager::Instance()->Find(item.tag);
    auto binding = std::make_unique<Tag::ValueFormatter>(
        value ? Tag::Value::OwnedPtr::Borrow(value) : Tag::Value::OwnedPtr(), 0, nullptr, 0, 4);
    return Controls::CreateSlider(context.kitParent, HostOf(context), settings.head,
                                  std::move(binding), SliderOf(item),
                                  Controls::GetAppearanceSettings());
}

// Decodes the image block through ImageFormat and sorts its fields into the picture record that
// ImageControl::Create takes.
Controls::PictureRecord PictureOf(const ImageBlock& block)
{
    ImageFormat image;
    image.FromItemBlock(block.data());
    Controls::PictureRecord picture;
    // An animation is identified by the first 16 bits of the block itself, a still image by the
    // decoded kitImage.
    picture.imageId = image.IsAnimation() ? Get16(block.data()) : image.kitImage;
    picture.secondImageId = image.secondKitImage;
    picture.flags = image.attributeA;
    picture.background = image.firstColour;
    picture.secondBackground = image.secondColour;
    picture.placement = image.attributeB;
    picture.animationFlags = image.imageFlags;
    picture.repeatCount = image.firstValue;
    picture.startStopTag = static_cast<int32_t>(image.attribute32);
    return picture;
}

// Bit 0 of the first body byte allows the scroll bar, and bytes 2 and 3 hold the kind. Without an
// environment the size counts as not relative.
Controls::HelpScreenItem HelpItemOf(const ItemSettings& settings, const BuildContext& context)
{
    const auto& help = std::get<HelpScreenSettings>(settings.details);
    Controls::HelpScreenItem item;
    item.head = settings.head;
    item.scrollBarAllowed = (help.body[0] & 0x01) != 0;
    item.kind = Get16(help.body.data() + 2);
    item.format = ToFormatRecord(help.format);
    item.relativeSize =
        context.environment != nullptr && context.environment->geometry.relativeSize;
    return item;
}

} // namespace

// Builds the control even when the optional parts are absent: no format gives a default record, no
// row source gives NoRows, and no environment gives a null history. The row callback runs at each
// creation, so every control gets a source of its own and takes ownership of it.
Controls::ControlBase* CreateScrollNavigation(const ItemSettings& settings,
                                              const BuildContext& context,
                                              const NavigationRows& rows)
{
    const auto& item = std::get<CommandItemSettings>(settings.details);
    const Controls::TextFormatRecord format = item.navigationFormat
                                                  ? ToFormatRecord(*item.navigationFormat)
                                                  : Controls::TextFormatRecord{};
    std::unique_ptr<Controls::ScrollNavigationRowsAbs> source = rows ? rows() : nullptr;
    if (!source)
        source = std::make_unique<NoRows>();
    // Stays 0 when no graphics facade is installed, because the font's line height can only be
    // asked for through it.
    float fontLineHeight = 0;
    if (Rnd::GraphicsFacade::IsInstalled())
        fontLineHeight =
            Rnd::GraphicsFacade::Fnt().GetLineHeight(static_cast<FontResource_t>(format.fontId));
    return new Controls::ScrollNavigationControl(
        context.kitParent, HostOf(context), Controls::RectOfHead(settings.head), std::move(source),
        1, format, settings.head.appearanceKind, 0, fontLineHeight,
        context.environment ? context.environment->history : nullptr);
}

// Returns a creator that keeps the positions pointer, which may be null; if set, it must stay
// valid as long as the creator is used.
ControlCreator SubScreenCreator(Controls::SubScreenPositionsAbs* positions)
{
    return [positions](const ItemSettings& settings, const BuildContext& context) {
        const auto& body = std::get<SubScreenSettings>(settings.details);
        // Too short a body gives no control. The casts here and below give both returns the same
        // type, which the lambda needs because its return type is deduced.
        if (body.body.size() < Controls::SubScreenRecord::Size)
            return static_cast<Controls::ControlBase*>(nullptr);
        const auto record = Controls::SubScreenRecord::Parse(
            std::span<const uint8_t, Controls::SubScreenRecord::Size>(
                body.body.data(), Controls::SubScreenRecord::Size));
        return static_cast<Controls::ControlBase*>(new Controls::SubScreenContainer(
            HostOf(context), context.kitParent,
            context.environment ? context.environment->calls : nullptr, positions, settings.head,
            record));
    };
}

// Registers the creators that need no services. The sub-screen container gets null positions here,
// while RegisterRunCreators registers the same type with the positions of the run services.
void RegisterScreenCreators(ControlFactory& factory)
{
    factory.Register(Type::ScreenButton, CreateScreenButton, FinishScreenButton);
    factory.Register(Type::Slider, CreateSlider);
    factory.Register(Type::SubScreen, SubScreenCreator(nullptr));
}

// Registers in stages by what is at hand: the container and the command item in any case, the
// image and the HTML viewer only with a runtime, and the help screen only with both a runtime and
// help sources. The creators keep these pointers, so the services must outlive their use.
void RegisterRunCreators(ControlFactory& factory, const RunServices& services)
{
    factory.Register(Type::SubScreen, SubScreenCreator(services.subScreenPositions));
    factory.Register(Type::CommandItem, CommandItemCreator(services.navigationRows),
                     CommandItemFinisher(services.printer, services.runtime));
    // The creators below dereference the runtime, so without one none of them is registered.
    Runtime* runtime = services.runtime;
    if (runtime == nullptr)
        return;
    factory.Register(
        Type::Image, [runtime](const ItemSettings& settings, const BuildContext& context) {
            const auto& body = std::get<ImageItemSettings>(settings.details);
            auto* image = new Controls::ImageControl(context.kitParent, HostOf(context), *runtime,
                                                     settings.head, body.option);
            // The picture is not part of the constructor's arguments; it is handed over in this
            // second step, before the control is returned.
            image->Create(PictureOf(body.image), Controls::GetAppearanceSettings());
            return static_cast<Controls::ControlBase*>(image);
        });
    factory.Register(
        Type::HtmlViewer, [runtime, native = services.nativeHtmlViewer](
                              const ItemSettings& settings, const BuildContext& context) {
            const auto& body = std::get<MediaSettings>(settings.details).body;
            // The first four body bytes are the number passed on as urlText. A shorter body gives
            // 0 instead of a read past its end.
            const uint32_t urlText = body.size() >= 4 ? Get32(body.data()) : 0;
            return static_cast<Controls::ControlBase*>(new Controls::HtmlViewer(
                context.kitParent, HostOf(context), *runtime, settings.head, urlText, native));
        });
    Controls::HelpSourcesAbs* help = services.help;
    if (help == nullptr)
        return;
    factory.Register(Type::HelpScreen,
                     [runtime, help, request = services.helpRequest](const ItemSettings& settings,
                                                                     const BuildContext& context) {
                         // The request is made when the control is created, not at registration,
                         // so each help screen gets the help and alarm valid at that moment.
                         // Without a callback, a default HelpRequest is used.
                         const HelpRequest opened = request ? request() : HelpRequest{};
                         return static_cast<Controls::ControlBase*>(new Controls::HelpScreen(
                             context.kitParent, HostOf(context), *runtime, *help,
                             HelpItemOf(settings, context), opened.help, opened.alarm));
                     });
}

} // namespace Items
