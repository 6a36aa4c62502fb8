// The runtime part of every control: tag bindings, disable rules, visibility conditions,
// geometry tags and the elements grouped per state.
#pragma once

#include <controls/Element.h>
#include <controls/ItemHead.h>

#include <tags/UpdateObserver.h>
#include <tags/ValueFormatter.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CGUIObject;

namespace Tag {
class Value;
} // namespace Tag

namespace Controls {

class SubscriptionHostAbs;

// What the control's value-change action runs (the item actions build on it).
class ValueChangeActionAbs
{
public:
    virtual ~ValueChangeActionAbs() = default;
    virtual void Execute() = 0;
};

// The project's geometry settings: whether geometry tags are offsets to the item's own position
// and size.
struct GeometryModes
{
    bool relativePosition = false;
    bool relativeSize = false;
};

class ControlBase : public Tag::UpdateObserver
{
public:
    enum RuleKind : uint8_t
    {
        RuleDisableOnly = 0,
        RuleColour = 1,
        RuleGrey = 2,
        RuleHatch = 3,
        RuleCover = 4,
        RuleTranslucent = 5,
    };
    static constexpr uint8_t NoRule = 255;

    ControlBase(CGUIObject* owner, SubscriptionHostAbs* host, bool interactive, bool inputMode2,
                bool inputMode3);
    ~ControlBase() override;

    void OnUpdate(DataModel::DataAbs* data) override { OnValueChanged(data); }
    virtual void OnValueChanged(DataModel::DataAbs* changed);

    virtual void SetEditTarget() { m_EditTarget = true; }
    virtual bool IsEditTarget() const { return m_EditTarget; }
    virtual void ClearEditTarget();
    bool IsInteractive() const { return m_Interactive; }
    virtual bool IsInputMode2() const { return m_InputMode2; }
    virtual bool IsInputMode3() const { return m_InputMode3; }
    virtual bool IsArmed2() const { return m_Armed2; }
    virtual bool IsArmed3() const { return m_Armed3; }
    virtual void SetArmed2(bool armed) { m_Armed2 = armed; }
    virtual void SetArmed3(bool armed) { m_Armed3 = armed; }
    // Set by buttons while held (the kit object has its own pressed query).
    bool GetPressedFlag() const { return m_Pressed; }
    void SetPressedFlag(bool pressed) { m_Pressed = pressed; }

    // Called once by the item reader after construction. Plain rules take every rule as kind 0.
    virtual void InitFromItem(bool plainRules, const ControlBlock& block,
                              const GeometryModes& modes);

    virtual bool HasValueChangeAction() const { return m_Action != nullptr; }
    virtual void SetValueChangeAction(std::unique_ptr<ValueChangeActionAbs> action);
    virtual ValueChangeActionAbs* GetValueChangeAction() const { return m_Action.get(); }
    virtual void DeleteValueChangeAction() { m_Action.reset(); }
    virtual void RunValueChangeAction();

    virtual bool IsGreyRuleActive() const { return IsRuleKindActive(RuleGrey); }
    virtual bool IsCoverRuleActive() const { return IsRuleKindActive(RuleCover); }
    virtual bool IsTranslucentRuleActive() const { return IsRuleKindActive(RuleTranslucent); }
    virtual bool IsColourRuleActive() const { return IsRuleKindActive(RuleColour); }
    virtual uint8_t GetAlpha() const;
    // A colour with an alpha byte gets GetAlpha as its alpha.
    virtual uint32_t ApplyAlpha(uint32_t colour) const;
    virtual uint32_t GetRuleParameter() const;
    uint8_t GetActiveRule() const { return m_ActiveRule; }
    virtual Element* GetAppearanceElement() const { return m_Appearance; }
    // The element is also kept (owned) among the fixed elements.
    void SetAppearanceElement(std::unique_ptr<Element> element);
    void AddFixedElement(std::unique_ptr<Element> element);
    // Null past the end.
    Element* GetFixedElement(size_t index) const
    {
        return index < m_Fixed.size() ? m_Fixed[index].get() : nullptr;
    }

    virtual bool DoDrag(float, float, float, float) { return false; }
    virtual bool DoClick(float, float) { return false; }
    virtual bool DoButtonDown(float, float) { return false; }
    virtual bool DoButtonUp(float, float) { return false; }

    virtual void AddStateElement(std::unique_ptr<Element> element);
    virtual void SelectState(uint32_t state);
    virtual Element* GetStateElement(uint32_t state) const;
    virtual bool IsLastStateElementSeeThrough() const;
    virtual bool IsShownStateSeeThrough() const;
    virtual uint32_t GetCurrentState() const;
    virtual uint32_t GetStateCount() const;
    virtual void SetStateSize(uint32_t size) { m_StateSize = size; }
    uint32_t GetStateSize() const { return m_StateSize; }
    virtual bool HasMultiElementStates() const { return m_StateSize > 1; }
    size_t GetElementCount() const { return m_States.size(); }
    Element* GetElement(size_t index) const;

    virtual void Refresh() {}
    virtual Tag::ValueFormatter* GetBinding() const { return nullptr; }
    // The binding of the control's own tag, also while another formatter is shown.
    virtual Tag::ValueFormatter* GetOwnFormatter() const { return GetBinding(); }

    virtual bool GetItemFlag() const { return m_ItemFlag; }
    virtual uint16_t GetItemType() const { return m_ItemType; }
    virtual uint32_t GetItemNumber() const { return static_cast<uint32_t>(m_ItemNumber); }
    void SetItemFlag(bool flag) { m_ItemFlag = flag; }
    void SetItemType(uint16_t type) { m_ItemType = type; }
    void SetItemNumber(int32_t number) { m_ItemNumber = number; }
    // Item flag, type and number from the head, as the item list sets them.
    void ApplyItemHead(const ItemHead& head);

    virtual void ElementsScreenShown();
    virtual void ElementsScreenHidden();
    virtual void ElementsScreenReleased();
    virtual void ExtraHook() {}
    virtual void OnScreenShownHook() {}
    virtual void OnScreenHiddenHook() {}
    virtual void OnScreenNotifyHook() {}
    virtual void OnGeometryChanged() {}
    virtual bool UpdateRules(DataModel::DataAbs* changed, bool force);
    virtual bool UpdateVisibility(DataModel::DataAbs* changed, bool force);
    virtual bool UpdateGeometry(DataModel::DataAbs* changed, bool force);
    virtual void RestartBlinking();

    Tag::Value* AttachTag(Tag::Value* value);
    Tag::Value* AttachTagById(int32_t tagId);
    void DetachTag(Tag::Value* value);

    bool Draw();
    bool DrawFixedElementsOf();
    bool RefreshTexts();
    void SetElementsAlpha(bool disabled);

    CGUIObject* GetOwner() const { return m_Owner; }
    SubscriptionHostAbs* GetHost() const { return m_Host; }
    void SetForcedDisabled(bool forced) { m_ForcedDisabled = forced; }
    bool IsForcedDisabled() const { return m_ForcedDisabled; }
    void SetInset(float inset) { m_Inset = inset; }
    float GetInset() const { return m_Inset; }
    void SetSizeIsEdge(bool edge) { m_SizeIsEdge = edge; }
    bool IsMirroredX() const { return m_MirroredX; }
    bool IsMirroredY() const { return m_MirroredY; }
    size_t GetOverlayCount() const { return m_Overlays.size(); }
    size_t GetRuleCount() const { return m_Rules.size(); }
    size_t GetVisibilityCount() const { return m_Visibility.size(); }
    // The visibility tags in item order, each with its invert flag: the control is hidden while
    // any tag's value as bool equals its flag.
    std::vector<std::pair<Tag::Value*, bool>> GetVisibilityConditions() const;

protected:
    bool IsRuleKindActive(uint8_t kind) const;
    bool IsShownIndex(size_t index) const;

private:
    struct Rule
    {
        Tag::Value* value;
        uint32_t parameter;
        uint8_t kind;
        bool invert;
    };
    struct Condition
    {
        Tag::Value* value;
        bool invert;
    };
    static bool InForce(const Tag::Value* value, bool invert);
    bool DrawOverlays(bool hatch);

    CGUIObject* m_Owner;
    SubscriptionHostAbs* m_Host;
    std::unique_ptr<ValueChangeActionAbs> m_Action;
    int16_t m_ItemRect[4] = {0, 0, 0, 0};
    std::vector<std::unique_ptr<Element>> m_Fixed;
    std::vector<std::unique_ptr<Element>> m_Overlays;
    std::deque<std::unique_ptr<Element>> m_States;
    int32_t m_StateStart = -1;
    uint32_t m_StateSize = 0;
    int32_t m_ItemNumber = -1;
    Element* m_Appearance = nullptr;
    std::deque<Rule> m_Rules;
    std::deque<Condition> m_Visibility;
    Tag::Value* m_XTag = nullptr;
    Tag::Value* m_YTag = nullptr;
    Tag::Value* m_HeightTag = nullptr;
    Tag::Value* m_WidthTag = nullptr;
    float m_Inset = 0;
    uint16_t m_ItemType = 0;
    uint8_t m_ActiveRule = NoRule;
    bool m_EditTarget = false;
    bool m_Interactive;
    bool m_InputMode2;
    bool m_InputMode3;
    bool m_Armed2 = false;
    bool m_Armed3 = false;
    bool m_Pressed = false;
    bool m_RelativeSize = false;
    bool m_RelativePosition = false;
    bool m_MirroredX = false;
    bool m_MirroredY = false;
    bool m_SizeIsEdge = false;
    bool m_NoGeometryTags = false;
    bool m_ForcedDisabled = false;
    bool m_ItemFlag = true;
};

// The base of controls bound to one tag through a formatter.
class ValueControlBase : public ControlBase
{
public:
    // Takes the binding (owned unless told otherwise); attaches to its value.
    ValueControlBase(CGUIObject* owner, SubscriptionHostAbs* host,
                     std::unique_ptr<Tag::ValueFormatter> binding, bool interactive,
                     bool inputMode2, bool inputMode3);
    ~ValueControlBase() override;

    void OnValueChanged(DataModel::DataAbs* changed) override;
    void Refresh() override;
    Tag::ValueFormatter* GetBinding() const override { return m_Binding; }
    Tag::ValueFormatter* GetPreviousBinding() const { return m_Previous; }
    // Keyboards hand their edit binding through these.
    virtual void BindingHook(Tag::ValueFormatter* /*binding*/) {}
    virtual void BindingHook() {}
    // Shows another formatter (not owned) until RestoreFormatter; the control's own binding stays
    // attached meanwhile, so its tag is still read, but the control draws what the other one
    // holds. A second call detaches the formatter shown before.
    virtual void ShowFormatter(Tag::ValueFormatter* binding);
    // Shows the own binding again and refreshes; nothing when no other formatter is shown.
    virtual void RestoreFormatter();
    Tag::ValueFormatter* GetOwnFormatter() const override
    {
        return m_Previous != nullptr ? m_Previous : m_Binding;
    }

    // Replaces the control's own binding (released first) and attaches to its value; a binding
    // that is not owned belongs to whoever installs it.
    void InstallBinding(Tag::ValueFormatter* binding, bool owns);
    Tag::ValueFormatter* AttachBinding(Tag::ValueFormatter* binding);
    Tag::ValueFormatter* DetachBinding(Tag::ValueFormatter* binding);
    void ReleaseBinding();

private:
    Tag::ValueFormatter* m_Binding;
    Tag::ValueFormatter* m_Previous = nullptr;
    bool m_OwnsBinding;
};

} // namespace Controls
