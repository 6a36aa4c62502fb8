#include <items/ControlFactory.h>

#include <items/Appearance.h>
#include <items/GraphItems.h>

#include <controls/Shapes.h>
#include <screens/ScreenFileLayout.h>

namespace Items {

namespace {

namespace Type = ScreenFile::Type;

Controls::SubscriptionHostAbs* HostOf(const BuildContext& context)
{
    return context.container ? context.container->GetSubscriptionHost() : nullptr;
}

// The look the record already gives a stand-in that has no state appearances.
void AddRecordLook(Controls::ControlBase& control, const ItemSettings& settings)
{
    if (const auto* text = std::get_if<TextSettings>(&settings.details)) {
        control.AddFixedElement(MakeTextElement(control, text->format));
    } else if (const auto* image = std::get_if<ImageItemSettings>(&settings.details)) {
        control.AddFixedElement(MakeImageElement(control, image->image));
    } else if (const auto* help = std::get_if<HelpScreenSettings>(&settings.details)) {
        control.AddFixedElement(MakeTextElement(control, help->format));
    } else if (const auto* button = std::get_if<StateButtonSettings>(&settings.details)) {
        AddStateButtonLook(control, button->formats);
    }
}

Controls::ControlBase* CreateLine(const ItemSettings& settings, const BuildContext& context)
{
    const auto& line = std::get<LineSettings>(settings.details);
    auto* shape = new Controls::LineShape(context.kitParent, HostOf(context), line.x1, line.y1,
                                          line.x2, line.y2);
    shape->SetLineWidth(line.width);
    shape->Style().lineColour = line.colour;
    return shape;
}

Controls::ControlBase* CreateRectangle(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<ShapeSettings>(settings.details);
    auto* shape = new Controls::RectangleShape(context.kitParent, HostOf(context),
                                               Controls::RectOfHead(settings.head));
    shape->Style() = {static_cast<float>(body.width), body.lineColour, body.fillColour,
                      body.filled};
    shape->SetCornerValues(body.cornerX, body.cornerY);
    return shape;
}

Controls::ControlBase* CreateEllipse(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<ShapeSettings>(settings.details);
    auto* shape = new Controls::EllipseShape(context.kitParent, HostOf(context),
                                             Controls::RectOfHead(settings.head));
    shape->Style() = {static_cast<float>(body.width), body.lineColour, body.fillColour,
                      body.filled};
    shape->SetLineWidth(static_cast<float>(body.width));
    shape->InvalidateArea();
    return shape;
}

Controls::ControlBase* CreatePolygon(const ItemSettings& settings, const BuildContext& context)
{
    const auto& body = std::get<PolygonSettings>(settings.details);
    auto* shape = new Controls::PolygonShape(context.kitParent, HostOf(context),
                                             Controls::RectOfHead(settings.head));
    std::vector<Rnd::Point> points;
    points.reserve(body.points.size());
    for (const auto& point : body.points)
        points.push_back({static_cast<float>(point.x), static_cast<float>(point.y)});
    shape->SetPoints(points);
    shape->Style() = {static_cast<float>(body.width), body.lineColour, body.fillColour,
                      body.filled};
    shape->SetLineWidth(body.width);
    return shape;
}

bool IsContainer(uint16_t type)
{
    return type == Type::Group || type == Type::SubScreen;
}

} // namespace

void AddStateButtonLook(Controls::ControlBase& control, const std::array<TextBlock, 3>& formats)
{
    control.SetStateSize(2);
    for (const TextBlock& format : formats) {
        control.AddStateElement(MakeTextBorder(control, format));
        TextBlock text = format;
        text[22] |= 0x04;
        control.AddStateElement(MakeTextElement(control, text));
    }
}

StandInControl::StandInControl(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                               const ItemSettings& settings)
    : ObjectControl(parent, host, Controls::RectOfHead(settings.head), false, false, false),
      m_Settings(settings)
{
    AddRecordLook(*this, m_Settings);
}

StandInContainer::StandInContainer(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                                   const ItemSettings& settings)
    : CompositeControl(parent, host, Controls::RectOfHead(settings.head)), m_Settings(settings)
{}

const ItemSettings* StandInSettings(const Controls::ControlBase* control)
{
    if (const auto* plain = dynamic_cast<const StandInControl*>(control))
        return &plain->GetSettings();
    if (const auto* container = dynamic_cast<const StandInContainer*>(control))
        return &container->GetSettings();
    return nullptr;
}

Controls::ControlBase* CreateStandIn(const ItemSettings& settings, const BuildContext& context)
{
    if (IsContainer(settings.head.itemType))
        return new StandInContainer(context.kitParent, HostOf(context), settings);
    return new StandInControl(context.kitParent, HostOf(context), settings);
}

ControlFactory::ControlFactory()
{
    Register(Type::Line, CreateLine);
    Register(Type::Rectangle, CreateRectangle);
    Register(Type::RoundRectangle, CreateRectangle);
    Register(Type::Ellipse, CreateEllipse);
    Register(Type::Polygon, CreatePolygon);
    RegisterButtonCreators(*this);
    RegisterScreenCreators(*this);
    RegisterValueDisplayCreators(*this);
    RegisterGraphCreator(*this);
    RegisterTableCreator(*this);
}

void ControlFactory::Register(uint16_t itemType, ControlCreator creator, ControlFinisher finisher)
{
    m_Creators[itemType] = {std::move(creator), std::move(finisher)};
}

Controls::ControlBase* ControlFactory::Create(const ItemSettings& settings,
                                              const BuildContext& context)
{
    const auto found = m_Creators.find(settings.head.itemType);
    return found != m_Creators.end() ? found->second.create(settings, context)
                                     : CreateStandIn(settings, context);
}

void ControlFactory::Finish(Controls::ControlBase& control, const ItemSettings& settings,
                            const BuildContext& context)
{
    const auto found = m_Creators.find(settings.head.itemType);
    if (found != m_Creators.end() && found->second.finish)
        found->second.finish(control, settings, context);
}

CGUICompositeObject* ChildKitObject(Controls::ControlBase* control)
{
    return control ? dynamic_cast<CGUICompositeObject*>(control->GetOwner()) : nullptr;
}

} // namespace Items
