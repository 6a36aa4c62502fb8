// The common implementation of every screen object, on the kit's composite object.
#pragma once

#include <screens/ScreenAbs.h>
#include <screens/ScreenControlRegistry.h>
#include <screens/ScreenSubscriptions.h>

#include <controls/ObjectControl.h>
#include <controls/SubscriptionHost.h>
#include <screens/ItemContainer.h>
#include <tags/DisplayTextTokens.h>

#include <kit/GUIRect.h>

#include <array>
#include <utility>

namespace Screens {

// One object plays four parts: a composite in the kit's tree, the screen that the root handles,
// the subscription host of its controls, and the container that the item list reader fills. The
// reader delivers list words, display texts and bound values; controls enter the registry and
// subscribe through AddSubscription, which ends in the same Subscribe that the screen interface
// offers. Lookups may ask an open slide-in panel before this screen's registry. The Subscriptions
// member does the work of attaching observers and delivering values. A passive screen must call
// ReadValuesNow before ShowValuesRead. Release ends the screen's use and runs once.
class ScreenBase : public Controls::CompositeItemBase,
                   public ScreenAbs,
                   public Controls::SubscriptionHostAbs,
                   public Items::ItemContainerAbs
{
public:
    // container: the composite of the sub-screen container that shows this screen, or null.
    // Screens outside a container start invisible (the root shows the current one), except the
    // passive ones that the root loads by file.
    ScreenBase(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
               uint16_t kind, CGUICompositeObject* container);
    // A virtual call made while this destructor runs reaches the ScreenBase version, since the
    // derived part is already gone. A derived class that adds cleanup to Release cannot count on
    // the call from here to run it.
    ~ScreenBase() override;

    // This and the next two functions are declared in CompositeItemBase as well as in ScreenAbs;
    // one override serves both bases, so their signatures must stay in step.
    bool GetItemFlag() const override { return m_ItemFlag; }
    uint16_t GetItemType() const override { return 0; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    CGUICompositeObject& GetObject() override { return *this; }
    Runtime* GetRuntime() const override { return m_Runtime; }
    const std::string& GetName() const override { return m_Name; }
    uint32_t GetBackgroundColor() const override { return m_Background; }
    // Tests only the top byte. 0xFF102030 >> 24 is 0xFF, so there is no background colour;
    // 0x80102030 gives 0x80, so there is one. The initial value 0 also counts as having one.
    bool HasBackgroundColor() const override { return (m_Background >> 24) != 0xFF; }
    Controls::ControlBase* GetOwnerControl() const override { return m_OwnerControl; }
    bool IsModal() const override { return false; }
    bool IsActive() const override { return false; }
    // Follows from the kind alone, which is given to the constructor and has no setter.
    bool IsPassive() const override { return m_Kind == KindLoaded; }
    bool IsMovable() const override { return false; }
    uint16_t GetAttributeA() const override { return m_AttributeA; }
    uint16_t GetOpenScript() const override { return m_OpenScript; }
    uint16_t GetCloseScript() const override { return m_CloseScript; }
    uint16_t GetKind() const override { return m_Kind; }
    uint16_t GetId() const override { return m_Id; }
    uint16_t GetAttributeB() const override { return m_AttributeB; }
    bool GetShownFlag() const override { return m_Shown; }
    bool HasPrefetchKind() const override { return m_PrefetchKind != 0; }
    uint8_t GetPrefetchKind() const override { return m_PrefetchKind; }
    // This class keeps no timeouts: the three getters return 0, and the matching setters and Arm
    // functions do nothing. A derived screen that has timeouts must override the setters as well
    // as the getters, or the values it is given are lost.
    uint32_t GetScreenTimeout() const override { return 0; }
    uint16_t GetTimeoutScreen() const override { return 0; }
    uint32_t GetSecondTimeout() const override { return 0; }
    const std::vector<ScreenReference>& GetReferences() const override { return m_References; }
    ScreenReference* GetReference(uint8_t index) override;
    uint8_t GetBackWeight() const override { return m_BackWeight; }

    void SetName(const std::string& name) override { m_Name = name; }
    void SetBackgroundColor(uint32_t colour) override { m_Background = colour; }
    void SetOwnerControl(Controls::ControlBase* control) override { m_OwnerControl = control; }
    void SetItemFlag(bool flag) override { m_ItemFlag = flag; }
    void SetAttributeA(uint16_t value) override { m_AttributeA = value; }
    void SetOpenScript(uint16_t script) override { m_OpenScript = script; }
    void SetCloseScript(uint16_t script) override { m_CloseScript = script; }
    void SetId(uint16_t id) override { m_Id = id; }
    void SetAttributeB(uint16_t value) override { m_AttributeB = value; }
    void SetShownFlag(bool shown) override { m_Shown = shown; }
    void SetPrefetchKind(uint8_t kind) override { m_PrefetchKind = kind; }
    // Growing from 2 to 5 keeps the first two entries and adds three with all fields 0; shrinking
    // drops entries from the end. The 8-bit count allows at most 255.
    void ResizeReferences(uint8_t count) override { m_References.resize(count); }
    void SetBackWeight(uint8_t weight) override { m_BackWeight = weight; }
    void NoteScreenTag(uint32_t tagId) override;
    void SetRootFlag(bool flag) override;
    void ArmScreenTimeout() override {}
    void ArmSecondTimeout() override {}
    void SetScreenTimeout(uint16_t) override {}
    void SetSecondTimeout(uint16_t) override {}
    void SetTimeoutScreen(uint16_t) override {}

    Controls::ControlBase* FindTable(uint32_t id) override;
    Controls::ControlBase* FindListBox(uint32_t number) override;
    Controls::ControlBase* FindHtmlViewer(uint32_t number) override;
    Controls::ControlBase* FindControl1015(uint32_t number) override;
    Controls::ControlBase* FindControl1021(uint32_t number) override;
    Controls::ControlBase* FindImage(uint32_t id) override;
    Controls::ControlBase* FindRecipe(uint16_t id) override;
    Controls::ControlBase* FindGraph(uint32_t number) override;
    Controls::ValueControlBase* FindStateButton(uint32_t tagId, bool preferFlagged) override;
    Controls::ValueControlBase* FindValueButton(uint32_t tagId, bool preferFlagged) override;
    void CollectSubScreens(std::vector<Controls::ControlBase*>& out) override;
    void CollectControls1001(std::vector<Controls::ControlBase*>& out) override;

    void RegisterControl(uint16_t itemType, Controls::ControlBase* control) override;
    void RemoveAllControls() override;
    void NotifyControlsA() override;
    void NotifyControlsB() override;
    void NotifyShown() override;
    void RefreshValueTexts() override;
    void RefreshControls() override;
    void SuspendAll() override;
    void ResumeAll() override;

    void Subscribe(Tag::Value* value, Tag::UpdateObserver* observer) override;
    void Unsubscribe(Tag::Value* value, Tag::UpdateObserver* observer) override;
    bool Activate() override;
    void Deactivate() override;
    void Refresh() override;
    bool ReadSubscribedValues() override;
    // A passive screen (a report page): reads its values once from the PLC communications, on
    // the calling thread and bounded (see Subscriptions::ReadPassiveValues); then, on the GUI
    // thread, ShowValuesRead hands them to its controls before it is drawn.
    bool ReadValuesNow() const { return m_Subscriptions.ReadPassiveValues(); }
    void ShowValuesRead() { m_Subscriptions.DeliverPassiveValues(); }
    // Clears the mark so that a screen entered again no longer counts as left. The field is
    // private, so a derived OnEnter has to call this one for HasLeft to be right.
    void OnEnter() override { m_Left = false; }
    void OnLeave() override;
    void SetTagGroup(size_t index, TagGroup record) override;
    TagGroup* GetTagGroup(size_t index) override;
    size_t GetTagGroupCount() const { return m_TagGroups.size(); }
    void GetRestrictedAccess(
        std::shared_ptr<Tiller::Controls::ActivateRestrictedDataModelAccess>& out) override;
    // Draws nothing itself, it only records the request. The flag starts true, so a new screen
    // already has a full redraw pending.
    void RequestFullRedraw() override { m_FullRedraw = true; }
    void ReattachObservers() override { m_Subscriptions.ReattachObservers(); }
    void DetachObservers() override { m_Subscriptions.DetachObservers(); }
    void DropObservers() override { m_Subscriptions.DropObservers(); }
    void Release() override;
    void NotifyOwner() override;

    // The controls' side of the subscriptions.
    void AddSubscription(Tag::Value* value, Tag::UpdateObserver* observer) override
    {
        // Goes through the virtual Subscribe, so a derived class that overrides it also sees the
        // subscriptions made by controls.
        Subscribe(value, observer);
    }
    void RemoveSubscription(Tag::Value* value, Tag::UpdateObserver* observer) override
    {
        Unsubscribe(value, observer);
    }
    // The display text of the table index as pieces that share the screen's values; null when the
    // screen's list has no text under that index.
    std::shared_ptr<Controls::CompositeText> GetTextParts(uint32_t textId) override;

    // What the item list reader hands the screen it fills.
    CGUICompositeObject* GetKitObject() override { return this; }
    // With several base classes, the pointer returned here may differ in address from the one
    // GetKitObject returns. Let the compiler convert between them; a cast through void would break
    // it.
    Controls::SubscriptionHostAbs* GetSubscriptionHost() override { return this; }
    // The same field as GetId, so SetId changes the answer of both interfaces.
    uint16_t GetScreenId() const override { return m_Id; }
    bool IsProjectScreen() const override { return m_Kind == KindProject; }
    void SetListWord(uint32_t word) override { m_ListWord = word; }
    void SetListFlag(bool flag) override { m_ListFlag = flag; }
    void SetPropertyWord(int index, uint16_t word) override;
    // Ends in the virtual SetScreenTimeout: the reader's minutes reach a derived override, but are
    // dropped where the version above is in force.
    void SetFirstTimeout(uint16_t minutes) override { SetScreenTimeout(minutes); }
    void AddDisplayText(size_t index, Tag::DisplayTextTokens tokens) override;
    // Appends without a check, so a value noted twice is listed twice and a null would be kept.
    void NoteBoundValue(Tag::Value* value) override { m_BoundValues.push_back(value); }

    uint32_t GetListWord() const { return m_ListWord; }
    bool GetListFlag() const { return m_ListFlag; }
    // index 1 to 4; 0 outside.
    uint16_t GetPropertyWord(int index) const;
    // The displayable texts by table index, in the order the list gave them.
    const std::vector<std::pair<size_t, Tag::DisplayTextTokens>>& GetDisplayTexts() const
    {
        return m_DisplayTexts;
    }
    const std::vector<Tag::Value*>& GetBoundValues() const { return m_BoundValues; }

    // The background: drawn only when its colour carries an alpha byte.
    bool DoDraw() override;

    bool IsReleased() const { return m_Closed; }
    // False before the first entry too, so it does not tell whether the screen was ever entered.
    bool HasLeft() const { return m_Left; }
    const ScreenControlRegistry& GetRegistry() const { return m_Registry; }
    const Tiller::Controls::Subscriptions& GetSubscriptions() const { return m_Subscriptions; }

protected:
    // Asks the open slide-in panel first (when it is not this screen), then this screen.
    template <class Result, class Lookup> Result* PanelFirst(Lookup lookup)
    {
        // Result appears only in the return type, so the caller has to name it, while Lookup is
        // deduced. OpenPanel must not return this screen; otherwise the same lookup would run on
        // it twice.
        if (ScreenBase* panel = OpenPanel()) {
            // A match in the panel wins, even if this screen has a matching control as well.
            if (Result* found = lookup(*panel))
                return found;
        }
        // Reached when no panel is open or the panel has no match; null from here means neither
        // has one.
        return lookup(*this);
    }
    Controls::ControlBase* FindByNumber(uint16_t itemType, uint32_t number, bool anyForNoNumber);

private:
    ScreenBase* OpenPanel();

    bool m_Closed = false;
    Runtime* m_Runtime;
    std::string m_Name;
    uint32_t m_Background = 0;
    uint16_t m_Id;
    // Starts at 0xFFFF, unlike attribute A, which starts at 0.
    uint16_t m_AttributeB = 0xFFFF;
    uint16_t m_AttributeA = 0;
    uint16_t m_OpenScript = NoScript;
    uint16_t m_CloseScript = NoScript;
    uint16_t m_Kind;
    bool m_ItemFlag = false;
    bool m_Left = false;
    Controls::ControlBase* m_OwnerControl = nullptr;
    std::vector<ScreenReference> m_References;
    uint8_t m_BackWeight = 0;
    uint8_t m_PrefetchKind = 0;
    bool m_Shown = false;
    ScreenControlRegistry m_Registry;
    Tiller::Controls::Subscriptions m_Subscriptions;
    // Members are destroyed in reverse order, so the groups and their tags go before the
    // subscriptions and the registry. Release, called by the destructor, still finds all of them
    // alive.
    std::vector<TagGroup> m_TagGroups;
    bool m_FullRedraw = true;
    uint32_t m_ListWord = 0;
    bool m_ListFlag = false;
    // Subscripts run from 0 to 3 while GetPropertyWord counts from 1 to 4, so an index must be
    // checked and shifted before it is used here.
    std::array<uint16_t, 4> m_PropertyWords{};
    // Pairs instead of a vector addressed by table index: texts 2 and 40 take two entries, not 41,
    // and the list's order is kept.
    std::vector<std::pair<size_t, Tag::DisplayTextTokens>> m_DisplayTexts;
    // Plain pointers that keep nothing alive; the values must be owned elsewhere for as long as
    // this list is used.
    std::vector<Tag::Value*> m_BoundValues;
};

} // namespace Screens
