// The control factory of the item readers: per item type the creator that builds the control
// from the decoded settings. Types whose controls are not built yet get a stand-in: a screen
// item with the record's identity, drawn as the record says, that the screens can notify like
// any control. A later control takes over its type by registering its creator.
#pragma once

#include <items/ItemSettings.h>
#include <screens/ItemContainer.h>

#include <controls/ObjectControl.h>

#include <functional>
#include <map>
#include <memory>

namespace Alarm {
class ServiceAbs;
}

namespace Alarm {
class Alarm;
}

namespace Controls {
class AlarmListHostAbs;
class HelpSourcesAbs;
class ListBoxServicesAbs;
class PrinterSelectionAbs;
class RecipeControlServicesAbs;
class ScrollNavigationRowsAbs;
class SubScreenPositionsAbs;
} // namespace Controls

class Runtime;

namespace Items {

struct BuildContext
{
    // The kit object that receives the control's kit object (and owns it).
    CGUICompositeObject* kitParent = nullptr;
    ItemContainerAbs* container = nullptr;
    const ItemEnvironment* environment = nullptr;
};

class ControlFactoryAbs
{
public:
    virtual ~ControlFactoryAbs() = default;
    // The control of the record, its kit object made under context.kitParent; null: no
    // control (the record is skipped, the list read goes on).
    virtual Controls::ControlBase* Create(const ItemSettings& settings,
                                          const BuildContext& context) = 0;
    // After the state appearances and the binding block: the control's actions.
    virtual void Finish(Controls::ControlBase& /*control*/, const ItemSettings& /*settings*/,
                        const BuildContext& /*context*/)
    {}
};

using ControlCreator =
    std::function<Controls::ControlBase*(const ItemSettings&, const BuildContext&)>;
using ControlFinisher =
    std::function<void(Controls::ControlBase&, const ItemSettings&, const BuildContext&)>;

// The stand-in of a control that does not exist yet: it keeps the decoded settings.
class StandInControl final : public Controls::ObjectControl
{
public:
    StandInControl(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                   const ItemSettings& settings);
    const ItemSettings& GetSettings() const { return m_Settings; }

private:
    ItemSettings m_Settings;
};

// The stand-in of a container (group, sub-screen container): its kit object takes the children.
class StandInContainer final : public Controls::CompositeControl
{
public:
    StandInContainer(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                     const ItemSettings& settings);
    const ItemSettings& GetSettings() const { return m_Settings; }

private:
    ItemSettings m_Settings;
};

// The settings of a stand-in, null for a real control.
const ItemSettings* StandInSettings(const Controls::ControlBase* control);

Controls::ControlBase* CreateStandIn(const ItemSettings& settings, const BuildContext& context);

class ControlFactory final : public ControlFactoryAbs
{
public:
    // The drawing items, texts, groups, the date/time display and the buttons and state
    // controls are built; the rest stand in.
    ControlFactory();

    void Register(uint16_t itemType, ControlCreator creator, ControlFinisher finisher = {});
    bool IsStandIn(uint16_t itemType) const
    {
        return m_Creators.find(itemType) == m_Creators.end();
    }
    Controls::ControlBase* Create(const ItemSettings& settings,
                                  const BuildContext& context) override;
    void Finish(Controls::ControlBase& control, const ItemSettings& settings,
                const BuildContext& context) override;

private:
    struct Creator
    {
        ControlCreator create;
        ControlFinisher finish;
    };
    std::map<uint16_t, Creator> m_Creators;
};

// The creators of the buttons (bit, switch, state indicator, state, value, command, pop-up and
// transition buttons, command items), the text, the group and the date/time display.
void RegisterButtonCreators(ControlFactory& factory);
// The command item's finisher; the printer (may be null) serves the printer selection (800), the
// runtime (may be null) the state values and the language of the buttons bound to them.
ControlFinisher CommandItemFinisher(Controls::PrinterSelectionAbs* printer,
                                    Runtime* runtime = nullptr);
// The screen button, the slider, the sub-screen container (without remembered positions) and the
// keyboard's scroll-navigation list (without rows).
void RegisterScreenCreators(ControlFactory& factory);

// The help number (or tag index) and the alarm that the opener of a help pop-up set.
struct HelpRequest
{
    uint16_t help = 0xFFFF;
    const Alarm::Alarm* alarm = nullptr;
};

// What the controls of a running project reach beyond their screen. A service left out keeps
// the controls that need it as stand-ins (the runtime, the help sources) or leaves the feature
// out (positions, printer, navigation rows).
struct RunServices
{
    Runtime* runtime = nullptr;
    Controls::HelpSourcesAbs* help = nullptr;
    std::function<HelpRequest()> helpRequest;
    Controls::SubScreenPositionsAbs* subScreenPositions = nullptr;
    Controls::PrinterSelectionAbs* printer = nullptr;
    // The rows of a keyboard's scroll-navigation list.
    std::function<std::unique_ptr<Controls::ScrollNavigationRowsAbs>()> navigationRows;
    // False in a web-server process: HTML viewers draw without their page.
    bool nativeHtmlViewer = true;
};
// The image control, the HTML viewer and the help screen, and the services' parts of the sub-screen
// container, the printer selection and the scroll-navigation list.
void RegisterRunCreators(ControlFactory& factory, const RunServices& services);
// The creators of the bargraph and the gauge.
void RegisterValueDisplayCreators(ControlFactory& factory);
// The parameter table (item type 1014) on the environment's parameter list.
void RegisterTableCreator(ControlFactory& factory);
// The border and text element per state of a state button's three text formats.
void AddStateButtonLook(Controls::ControlBase& control, const std::array<TextBlock, 3>& formats);

// What the list controls reach beyond their screen; without an alarm list host the alarm list
// stays a stand-in.
struct ListServices
{
    std::function<Alarm::ServiceAbs*()> alarmService;
    Controls::AlarmListHostAbs* alarmHost = nullptr;
    // Without them the list box stays a stand-in.
    Controls::ListBoxServicesAbs* listBoxServices = nullptr;
    // Without them the recipe control stays a stand-in.
    Controls::RecipeControlServicesAbs* recipeServices = nullptr;
};
void RegisterListCreators(ControlFactory& factory, const ListServices& services);

// The kit object that takes a container control's children; null for other controls.
CGUICompositeObject* ChildKitObject(Controls::ControlBase* control);

} // namespace Items
