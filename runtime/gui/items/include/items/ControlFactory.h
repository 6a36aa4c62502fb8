// The control factory of the item readers: per item type the creator that builds the control
// from the decoded settings. Types whose controls are not built yet get a stand-in: a screen
// item with the record's identity, drawn as the record says, that the screens can notify like
// any control. A later control takes over its type by registering its creator.
#pragma once

#include <items/ItemContainer.h>
#include <items/ItemSettings.h>

#include <controls/ObjectControl.h>

#include <functional>
#include <map>

namespace Alarm {
class ServiceAbs;
}

namespace Controls {
class AlarmListHostAbs;
class ListBoxServicesAbs;
} // namespace Controls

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
};
void RegisterListCreators(ControlFactory& factory, const ListServices& services);

// The kit object that takes a container control's children; null for other controls.
CGUICompositeObject* ChildKitObject(Controls::ControlBase* control);

} // namespace Items
