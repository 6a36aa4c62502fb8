// The interface of every screen object: project screens, scroll and popup screens, keyboards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Callers work with a screen through one abstract class and need not know whether it is a project
// screen, a popup or a keyboard. The interface holds no data; ScreenBase supplies the state, and
// the popups override parts of its behaviour. Controls are registered under an item type, and the
// Find and Collect calls look them up. Tag values reach their observers through Subscribe, while
// Activate and Deactivate follow the show and hide sequence. TagGroup records pass shared
// resources to the screen, which keeps them by index.
class CGUICompositeObject;
class Runtime;

namespace Controls {
class ControlBase;
class ValueControlBase;
} // namespace Controls

namespace Tag {
class UpdateObserver;
class Value;
} // namespace Tag

namespace Tiller::Controls {
class ActivateRestrictedDataModelAccess;
}

namespace Screens {

// A link from one screen to a screen or keyboard that the operator can reach from it.
struct ScreenReference
{
    uint16_t id = 0;
    uint8_t kind = 0;
    uint8_t weight = 0;
};

// Empty on purpose: the virtual destructor lets a TagGroup own objects of unrelated classes and
// destroy each one correctly through a pointer to this base.
struct TagGroupObject
{
    virtual ~TagGroupObject() = default;
};

// The tags, buffers and objects that the controls of one tag group share; released together.
struct TagGroup
{
    // Shared ownership: a tag that something else also holds lives on after the group is gone.
    // Members are destroyed in reverse order, so the objects go first, then the buffers, then
    // these tags; an object may therefore still use both in its destructor. Keep the order of the
    // three fields.
    std::vector<std::shared_ptr<Tag::Value>> tags;
    std::vector<std::vector<uint8_t>> buffers;
    // The unique pointers make a TagGroup movable but not copyable.
    std::vector<std::unique_ptr<TagGroupObject>> objects;
};

class ScreenAbs
{
public:
    // Script number 0 is not the empty value: a screen without a script reports 0xFFFF, which is
    // also what ScreenBase starts with for both scripts.
    static constexpr uint16_t NoScript = 0xFFFF;

    // GetKind returns a plain uint16_t, so the type does not limit a kind to these names. In
    // ScreenBase, 0 makes IsProjectScreen true and 1 makes IsPassive true; for 33, 34 and 35 both
    // are false.
    enum Kind : uint16_t
    {
        KindProject = 0,
        KindLoaded = 1,
        KindKeyboard = 33,
        KindContent = 34,
        KindPopupWindow = 35,
    };

    virtual ~ScreenAbs() = default;

    // Identity as a screen item.
    virtual bool GetItemFlag() const = 0;
    virtual uint16_t GetItemType() const = 0;
    virtual uint32_t GetItemNumber() const = 0;

    // Gives the kit's side of the screen without a cast, as this interface does not derive from a
    // kit class. The reference is valid only as long as the screen.
    virtual CGUICompositeObject& GetObject() = 0;
    virtual Runtime* GetRuntime() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual bool HasBackgroundColor() const = 0;
    // A plain pointer that conveys no ownership; ScreenBase starts with null, so check it before
    // use.
    virtual Controls::ControlBase* GetOwnerControl() const = 0;
    virtual bool IsModal() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsPassive() const = 0;
    virtual bool IsMovable() const = 0;
    virtual uint16_t GetAttributeA() const = 0;
    virtual uint16_t GetOpenScript() const = 0;
    virtual uint16_t GetCloseScript() const = 0;
    virtual uint16_t GetKind() const = 0;
    virtual uint16_t GetId() const = 0;
    virtual uint16_t GetAttributeB() const = 0;
    virtual bool GetShownFlag() const = 0;
    virtual bool HasPrefetchKind() const = 0;
    virtual uint8_t GetPrefetchKind() const = 0;
    virtual uint32_t GetScreenTimeout() const = 0;
    virtual uint16_t GetTimeoutScreen() const = 0;
    virtual uint32_t GetSecondTimeout() const = 0;
    virtual const std::vector<ScreenReference>& GetReferences() const = 0;
    // Points at the screen's own entry, so the caller can fill it in place. Do not keep the
    // pointer across ResizeReferences, which may move the entries.
    virtual ScreenReference* GetReference(uint8_t index) = 0;
    virtual uint8_t GetBackWeight() const = 0;

    virtual void SetName(const std::string& name) = 0;
    virtual void SetBackgroundColor(uint32_t colour) = 0;
    virtual void SetOwnerControl(Controls::ControlBase* control) = 0;
    virtual void SetItemFlag(bool flag) = 0;
    virtual void SetAttributeA(uint16_t value) = 0;
    virtual void SetOpenScript(uint16_t script) = 0;
    virtual void SetCloseScript(uint16_t script) = 0;
    virtual void SetId(uint16_t id) = 0;
    virtual void SetAttributeB(uint16_t value) = 0;
    virtual void SetShownFlag(bool shown) = 0;
    virtual void SetPrefetchKind(uint8_t kind) = 0;
    virtual void ResizeReferences(uint8_t count) = 0;
    virtual void SetBackWeight(uint8_t weight) = 0;
    virtual void NoteScreenTag(uint32_t tagId) = 0;
    virtual void SetRootFlag(bool flag) = 0;
    virtual void ArmScreenTimeout() = 0;
    virtual void ArmSecondTimeout() = 0;
    // Minutes.
    virtual void SetScreenTimeout(uint16_t minutes) = 0;
    virtual void SetSecondTimeout(uint16_t minutes) = 0;
    virtual void SetTimeoutScreen(uint16_t id) = 0;

    // Control lookups; null when no control matches.
    virtual Controls::ControlBase* FindTable(uint32_t id) = 0;
    virtual Controls::ControlBase* FindListBox(uint32_t number) = 0;
    virtual Controls::ControlBase* FindHtmlViewer(uint32_t number) = 0;
    virtual Controls::ControlBase* FindControl1015(uint32_t number) = 0;
    virtual Controls::ControlBase* FindControl1021(uint32_t number) = 0;
    virtual Controls::ControlBase* FindImage(uint32_t id) = 0;
    virtual Controls::ControlBase* FindRecipe(uint16_t id) = 0;
    virtual Controls::ControlBase* FindGraph(uint32_t number) = 0;
    virtual Controls::ValueControlBase* FindStateButton(uint32_t tagId, bool preferFlagged) = 0;
    virtual Controls::ValueControlBase* FindValueButton(uint32_t tagId, bool preferFlagged) = 0;
    virtual void CollectSubScreens(std::vector<Controls::ControlBase*>& out) = 0;
    virtual void CollectControls1001(std::vector<Controls::ControlBase*>& out) = 0;

    // Registry and broadcasts.
    virtual void RegisterControl(uint16_t itemType, Controls::ControlBase* control) = 0;
    virtual void RemoveAllControls() = 0;
    virtual void NotifyControlsA() = 0;
    virtual void NotifyControlsB() = 0;
    virtual void NotifyShown() = 0;
    virtual void RefreshValueTexts() = 0;
    virtual void RefreshControls() = 0;
    virtual void SuspendAll() = 0;
    virtual void ResumeAll() = 0;

    // Subscriptions and the show / hide sequence.
    virtual void Subscribe(Tag::Value* value, Tag::UpdateObserver* observer) = 0;
    // Needs the same value and observer as the Subscribe call, because Subscribe returns no handle
    // that could identify the link.
    virtual void Unsubscribe(Tag::Value* value, Tag::UpdateObserver* observer) = 0;
    // False when the subscriptions are not enabled (passive screen, hidden container).
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void Refresh() = 0;
    virtual bool ReadSubscribedValues() = 0;
    virtual void OnEnter() = 0;
    virtual void OnLeave() = 0;
    // The record comes by value and cannot be copied, so the caller has to move it in; from then
    // on its buffers and objects belong to the screen.
    virtual void SetTagGroup(size_t index, TagGroup record) = 0;
    // Null for an index beyond the table.
    virtual TagGroup* GetTagGroup(size_t index) = 0;
    // Takes the shared pointer itself by reference, so the call can replace what the caller's
    // pointer holds.
    virtual void GetRestrictedAccess(
        std::shared_ptr<Tiller::Controls::ActivateRestrictedDataModelAccess>& out) = 0;
    virtual void RequestFullRedraw() = 0;
    virtual void ReattachObservers() = 0;
    virtual void DetachObservers() = 0;
    virtual void DropObservers() = 0;
    // Runs once; the destructor calls it as well.
    virtual void Release() = 0;
    virtual void NotifyOwner() = 0;
};

} // namespace Screens
