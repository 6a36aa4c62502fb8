// What the item list reader needs of the container it fills (a screen, pop-up, keyboard or
// sub-screen content) and of the project around it.
#pragma once

#include <controls/ControlBase.h>

#include <cstdint>
#include <functional>
#include <string>

class ParameterList;
class PreviousScreenStack;
namespace Tiller::Utility {
class DeferredCallQueue;
}

class CGUICompositeObject;

namespace Tag {
class DisplayTextTokens;
class FormatTable;
class Value;
} // namespace Tag

namespace Controls {
class SubscriptionHostAbs;
}

namespace Items {

class ItemContainerAbs
{
public:
    virtual ~ItemContainerAbs() = default;

    // The kit object that receives the controls of the list's records.
    virtual CGUICompositeObject* GetKitObject() = 0;
    // Where the controls keep their tag subscriptions.
    virtual Controls::SubscriptionHostAbs* GetSubscriptionHost() = 0;
    // The container's screen id (the transition button compares its target with it).
    virtual uint16_t GetScreenId() const = 0;
    // A project screen is seen only as the current screen, so its own id is the current one
    // whenever its buttons are seen, also when it was read ahead of its change.
    virtual bool IsProjectScreen() const { return false; }

    // The list head's properties, stored as given.
    virtual void SetName(const std::string& name) = 0;
    virtual void SetListWord(uint32_t word) = 0;
    virtual void SetListFlag(bool flag) = 0;
    // index 1 to 4.
    virtual void SetPropertyWord(int index, uint16_t word) = 0;
    virtual void SetFirstTimeout(uint16_t minutes) = 0;
    virtual void SetSecondTimeout(uint16_t minutes) = 0;
    virtual void SetTimeoutScreen(uint16_t screenId) = 0;
    // The displayable text of the table entry at index.
    virtual void AddDisplayText(size_t index, Tag::DisplayTextTokens tokens) = 0;

    // Files a control built from a record under its item type (1004 and 1005 share an entry).
    virtual void RegisterControl(uint16_t itemType, Controls::ControlBase* control) = 0;
    // The control's bound value; the container notes whether it is the screen's own tag.
    virtual void NoteBoundValue(Tag::Value* value) = 0;
    // A command item of a keyboard file with its function and parameters, once it is built: a
    // keyboard takes its fields, keys and list from them; other containers ignore it.
    virtual void RegisterKeyboardItem(uint16_t /*function*/, Controls::ControlBase& /*control*/,
                                      uint32_t /*first*/, uint32_t /*second*/)
    {}
};

// The project's side: texts, formats and the settings that decide how controls apply their
// geometry tags. Everything may be left empty in tests.
struct ItemEnvironment
{
    const Tag::FormatTable* formats = nullptr;
    Controls::GeometryModes geometry;
    // The project text of a text id; empty without a lookup.
    std::function<std::string(uint32_t)> projectText;
    // The runner GUI's text of a displayable-text id; the runner GUI's own lookup when empty.
    std::function<std::string(uint32_t)> displayText;

    // What the parameter tables and their sort buttons reach; null: left out.
    ParameterList* parameters = nullptr;
    PreviousScreenStack* history = nullptr;
    Tiller::Utility::DeferredCallQueue* calls = nullptr;
    // The project's tag index of a value (0xFFFF for none), for the tables' help.
    std::function<uint16_t(const Tag::Value*)> tagIndex;
    // Reads the pop-up screen of the id (a kind-34 list) into the owner kit object for a pop-up
    // button; null when it cannot be had (the loader reports why). Without it pop-up buttons
    // open nothing.
    std::function<CGUICompositeObject*(uint16_t screenId, CGUICompositeObject& owner)> loadScreen;

    std::string ProjectText(uint32_t id) const { return projectText ? projectText(id) : ""; }
};

} // namespace Items
