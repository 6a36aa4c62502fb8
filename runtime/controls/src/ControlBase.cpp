/*
 * Drives a kit object from tag values and draws it from groups of elements. InitFromItem
 * subscribes to the tags a block names and applies them once by force; later, OnValueChanged
 * offers a change to the geometry, rule and visibility updates, which ignore data that is not
 * theirs. State elements lie in one flat list, where m_StateStart and m_StateSize mark the group
 * on show. Rules disable the owner and may add an overlay, which Draw places among the other
 * elements.
 */
#include "RuleOverlayElement.h"

#include <controls/ControlBase.h>
#include <controls/DrawFilter.h>
#include <controls/HalfSecondTicker.h>
#include <controls/SubscriptionHost.h>

#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <kit/GUICompositeObject.h>

#include <algorithm>
#include <cmath>

namespace Controls {

namespace {

int16_t Round16(float value)
{
    return static_cast<int16_t>(static_cast<int32_t>(std::lround(value)));
}

} // namespace

// The owner is used at once and must not be null. The host may be null, and then tags are neither
// subscribed nor counted as used.
ControlBase::ControlBase(CGUIObject* owner, SubscriptionHostAbs* host, bool interactive,
                         bool inputMode2, bool inputMode3)
    : m_Owner(owner), m_Host(host), m_Interactive(interactive), m_InputMode2(inputMode2),
      m_InputMode3(inputMode3)
{
    m_Owner->SetPassThrough(!interactive);
}

ControlBase::~ControlBase()
{
    HalfSecondTicker::Shared().Remove(m_Owner);
    m_Fixed.clear();
    m_Appearance = nullptr;
    m_Overlays.clear();
    m_States.clear();
    // InitFromItem attached a tag once for each entry, so a tag shared by two rules is detached
    // twice here, before the lists that hold it are cleared.
    for (const auto& rule : m_Rules)
        DetachTag(rule.value);
    for (const auto& condition : m_Visibility)
        DetachTag(condition.value);
    m_Rules.clear();
    m_Visibility.clear();
    for (Tag::Value* tag : {m_XTag, m_YTag, m_HeightTag, m_WidthTag})
        DetachTag(tag);
    m_Action.reset();
}

void ControlBase::OnValueChanged(DataModel::DataAbs* changed)
{
    UpdateGeometry(changed, false);
    UpdateRules(changed, false);
    UpdateVisibility(changed, false);
}

void ControlBase::ClearEditTarget()
{
    if (!m_EditTarget)
        return;
    m_Owner->InvalidateArea();
    m_EditTarget = false;
}

// An entry whose tag is NoTag or not found is skipped, so positions in m_Rules can be lower than
// those in the block. The forced updates bring the owner in line with the present values before a
// first change arrives.
void ControlBase::InitFromItem(bool plainRules, const ControlBlock& block,
                               const GeometryModes& modes)
{
    auto find = [](int32_t id) -> Tag::Value* {
        if (id == ControlBlock::NoTag)
            return nullptr;
        return Tag::ValueManager::Instance()->Find(static_cast<uint32_t>(id));
    };
    const size_t ruleCount = std::min<size_t>(block.ruleCount, ControlBlock::MaxEntries);
    for (size_t i = 0; i < ruleCount; ++i) {
        Tag::Value* value = find(block.ruleTags[i]);
        if (value == nullptr)
            continue;
        AttachTag(value);
        // Rule i and visibility condition i share one flags byte: 0x40 belongs to the rule and
        // 0x80 to the condition, so 0xC0 sets both. With plainRules the block's kind is replaced
        // by one that gets no overlay.
        m_Rules.push_back(Rule{value, block.ruleParameters[i],
                               plainRules ? uint8_t{RuleDisableOnly} : block.ruleKinds[i],
                               (block.flags[i] & 0x40) != 0});
    }
    UpdateRules(nullptr, true);
    const size_t conditionCount = std::min<size_t>(block.visibilityCount, ControlBlock::MaxEntries);
    for (size_t i = 0; i < conditionCount; ++i) {
        Tag::Value* value = find(block.visibilityTags[i]);
        if (value == nullptr)
            continue;
        AttachTag(value);
        m_Visibility.push_back(Condition{value, (block.flags[i] & 0x80) != 0});
    }
    UpdateVisibility(nullptr, true);
    m_XTag = AttachTag(find(block.xTag));
    m_YTag = AttachTag(find(block.yTag));
    m_HeightTag = AttachTag(find(block.heightTag));
    m_WidthTag = AttachTag(find(block.widthTag));
    m_NoGeometryTags = !m_XTag && !m_YTag && !m_HeightTag && !m_WidthTag;
    m_RelativeSize = modes.relativeSize;
    m_RelativePosition = modes.relativePosition;
    // Relative tags are measured from this stored rectangle and not from where the owner stands
    // later, so repeated changes do not add up.
    const CGUIRect rect = GetObjectRect(*m_Owner);
    m_ItemRect[0] = Round16(rect.GetX1());
    m_ItemRect[1] = Round16(rect.GetY1());
    m_ItemRect[2] = Round16(rect.GetX2());
    m_ItemRect[3] = Round16(rect.GetY2());
    UpdateGeometry(nullptr, true);
}

void ControlBase::SetValueChangeAction(std::unique_ptr<ValueChangeActionAbs> action)
{
    m_Action = std::move(action);
}

void ControlBase::RunValueChangeAction()
{
    if (m_Action)
        m_Action->Execute();
}

bool ControlBase::IsRuleKindActive(uint8_t kind) const
{
    return m_ActiveRule != NoRule && m_ActiveRule < m_Rules.size() &&
           m_Rules[m_ActiveRule].kind == kind;
}

// Half opacity needs a translucent rule as well as a disabled owner; a control disabled without
// such a rule stays opaque.
uint8_t ControlBase::GetAlpha() const
{
    return m_Owner->IsDisabled() && IsTranslucentRuleActive() ? 128 : 255;
}

// A colour with zero alpha stays invisible. Otherwise the alpha byte is replaced, not scaled: at
// alpha 128, 0xFF102030 becomes 0x80102030.
uint32_t ControlBase::ApplyAlpha(uint32_t colour) const
{
    if ((colour & 0xFF000000u) == 0)
        return colour;
    return (colour & 0xFFFFFFu) | (uint32_t{GetAlpha()} << 24);
}

uint32_t ControlBase::GetRuleParameter() const
{
    if (m_ActiveRule == NoRule || m_ActiveRule >= m_Rules.size())
        return 0;
    return m_Rules[m_ActiveRule].parameter;
}

// m_Fixed owns the element; m_Appearance only points to it, so that UpdateRules can hand it to a
// new overlay. Null clears the pointer.
void ControlBase::SetAppearanceElement(std::unique_ptr<Element> element)
{
    m_Appearance = element.get();
    AddFixedElement(std::move(element));
}

void ControlBase::AddFixedElement(std::unique_ptr<Element> element)
{
    if (element)
        m_Fixed.push_back(std::move(element));
}

bool ControlBase::IsShownIndex(size_t index) const
{
    if (m_StateStart < 0)
        return false;
    const auto start = static_cast<size_t>(m_StateStart);
    return index >= start && index < start + m_StateSize;
}

// Elements must arrive in state order, those of state 0 first. The first one selects state 0 and a
// group size of one where these are unset. An element that falls into the selected group is shown
// at once.
void ControlBase::AddStateElement(std::unique_ptr<Element> element)
{
    if (!element)
        return;
    m_States.push_back(std::move(element));
    if (m_StateStart == -1)
        m_StateStart = 0;
    if (m_StateSize == 0)
        m_StateSize = 1;
    if (IsShownIndex(m_States.size() - 1))
        m_States.back()->SetShown(true);
    RestartBlinking();
}

// With three elements a state, state 2 starts at 2 * 3 = 6 and shows elements 6 to 8. A state past
// the end of the list is still recorded, but nothing is shown for it.
void ControlBase::SelectState(uint32_t state)
{
    const int64_t start = int64_t{state} * m_StateSize;
    if (start == m_StateStart)
        return;
    if (m_StateStart >= 0) {
        for (size_t i = 0; i < m_StateSize; ++i) {
            const size_t index = static_cast<size_t>(m_StateStart) + i;
            if (index < m_States.size())
                m_States[index]->SetShown(false);
        }
    }
    m_StateStart = static_cast<int32_t>(std::min<int64_t>(start, INT32_MAX));
    for (size_t i = 0; i < m_StateSize; ++i) {
        const size_t index = static_cast<size_t>(m_StateStart) + i;
        if (index >= m_States.size())
            continue;
        m_States[index]->SetShown(true);
        if (m_States[index]->IsText())
            m_States[index]->RefreshText();
    }
    RestartBlinking();
    m_Owner->InvalidateArea();
}

// Gives the last element of the state, not the first: state 2 with three elements a state gives (2
// + 1) * 3 - 1 = 8. A group size of zero gives null.
Element* ControlBase::GetStateElement(uint32_t state) const
{
    const uint64_t index = (uint64_t{state} + 1) * m_StateSize;
    if (index == 0 || index - 1 >= m_States.size())
        return nullptr;
    return m_States[index - 1].get();
}

Element* ControlBase::GetElement(size_t index) const
{
    return index < m_States.size() ? m_States[index].get() : nullptr;
}

bool ControlBase::IsLastStateElementSeeThrough() const
{
    if (m_StateStart < 0 || m_StateSize == 0)
        return false;
    const size_t last = static_cast<size_t>(m_StateStart) + m_StateSize - 1;
    return last < m_States.size() && m_States[last]->IsSeeThrough();
}

bool ControlBase::IsShownStateSeeThrough() const
{
    if (m_StateStart < 0)
        return false;
    for (size_t i = 0; i < m_StateSize; ++i) {
        const size_t index = static_cast<size_t>(m_StateStart) + i;
        if (index < m_States.size() && m_States[index] && !m_States[index]->IsSeeThrough())
            return false;
    }
    return true;
}

uint32_t ControlBase::GetCurrentState() const
{
    if (m_StateSize == 0 || m_StateStart < 0)
        return 0;
    return static_cast<uint32_t>(m_StateStart) / m_StateSize;
}

// A trailing group that is not full does not count: seven elements at three a state make two
// states.
uint32_t ControlBase::GetStateCount() const
{
    return m_StateSize == 0 ? 0 : static_cast<uint32_t>(m_States.size() / m_StateSize);
}

void ControlBase::ApplyItemHead(const ItemHead& head)
{
    m_ItemFlag = head.ItemFlag();
    m_ItemType = head.itemType;
    m_ItemNumber = static_cast<int32_t>(head.itemNumber);
}

void ControlBase::ElementsScreenShown()
{
    for (const auto& element : m_States)
        element->OnScreenShown();
}

void ControlBase::ElementsScreenHidden()
{
    for (const auto& element : m_States)
        element->OnScreenHidden();
}

void ControlBase::ElementsScreenReleased()
{
    for (const auto& element : m_States)
        element->OnScreenReleased();
}

// Without invert the condition holds while the value is zero, with invert while it is not: a value
// of 5 is in force only if invert is set.
bool ControlBase::InForce(const Tag::Value* value, bool invert)
{
    const bool nonZero = value->AsDouble() != 0.0;
    return nonZero == invert;
}

// List order is priority: the first rule in force decides kind and parameter, and later ones are
// not looked at. The result is true when the disabled state, overlay and alpha were applied again.
bool ControlBase::UpdateRules(DataModel::DataAbs* changed, bool force)
{
    if (m_Rules.empty())
        return false;
    if (!force && std::none_of(m_Rules.begin(), m_Rules.end(), [changed](const Rule& rule) {
            return rule.value->GetData() == changed;
        }))
        return false;
    uint8_t first = NoRule;
    for (size_t i = 0; i < m_Rules.size(); ++i) {
        if (InForce(m_Rules[i].value, m_Rules[i].invert)) {
            first = static_cast<uint8_t>(i);
            break;
        }
    }
    const bool any = first != NoRule;
    // Nothing needs redoing if the same rule is in charge and the owner already matches. Under
    // m_ForcedDisabled the owner is disabled with or without a rule, so its flag proves nothing.
    if (any == m_Owner->IsDisabled() && first == m_ActiveRule && !m_ForcedDisabled)
        return false;
    m_Overlays.clear();
    m_ActiveRule = first;
    if (any) {
        const Rule& rule = m_Rules[first];
        if (rule.kind == RuleHatch || rule.kind == RuleCover)
            m_Overlays.push_back(std::make_unique<RuleOverlayElement>(this, m_Appearance, rule.kind,
                                                                      rule.parameter));
    }
    const bool disabled = any || m_ForcedDisabled;
    if (m_Owner->IsCompositeObject())
        static_cast<CGUICompositeObject*>(m_Owner)->SetDisabledRecursive(disabled);
    else
        m_Owner->SetDisabled(disabled);
    // Has to follow the change of the disabled flag, because GetAlpha reads it from the owner.
    SetElementsAlpha(any);
    m_Owner->InvalidateArea();
    return true;
}

// One condition in force is enough to hide the owner. The value change action runs even if the
// visibility stays as it was; only the return value tells whether it changed.
bool ControlBase::UpdateVisibility(DataModel::DataAbs* changed, bool force)
{
    if (m_Visibility.empty())
        return false;
    if (!force &&
        std::none_of(m_Visibility.begin(), m_Visibility.end(),
                     [changed](const Condition& c) { return c.value->GetData() == changed; }))
        return false;
    const bool hidden = std::any_of(m_Visibility.begin(), m_Visibility.end(),
                                    [](const Condition& c) { return InForce(c.value, c.invert); });
    const bool before = m_Owner->IsInvisible();
    m_Owner->SetInvisible(hidden);
    if (m_Owner->IsCompositeObject())
        static_cast<CGUICompositeObject*>(m_Owner)->NotifyChildrenOfVisibility(hidden);
    RunValueChangeAction();
    return before != hidden;
}

std::vector<std::pair<Tag::Value*, bool>> ControlBase::GetVisibilityConditions() const
{
    std::vector<std::pair<Tag::Value*, bool>> conditions;
    for (const Condition& condition : m_Visibility)
        conditions.emplace_back(condition.value, condition.invert);
    return conditions;
}

// Sides without a changed tag are taken from the owner's present rectangle; force reads all the
// tags that are set. A negative width flips the object: left 100 with width -30 gives right 70, so
// the rectangle stored is 70 to 100 and m_MirroredX is set. The next call then reads left back
// from X2 as 100 and the width as -30, so a new X value keeps the flip.
bool ControlBase::UpdateGeometry(DataModel::DataAbs* changed, bool force)
{
    if (m_NoGeometryTags)
        return false;
    auto changedTag = [changed](const Tag::Value* tag) {
        return tag != nullptr && tag->GetData() == changed;
    };
    if (!force && !changedTag(m_XTag) && !changedTag(m_YTag) && !changedTag(m_WidthTag) &&
        !changedTag(m_HeightTag))
        return false;

    CGUIRect rect = GetObjectRect(*m_Owner);
    rect = CGUIRect(rect.GetX1() + m_Inset, rect.GetY1() + m_Inset, rect.GetX2() - m_Inset,
                    rect.GetY2() - m_Inset);
    const auto inset = static_cast<int32_t>(std::lround(m_Inset));
    const int32_t itemLeft = m_ItemRect[0] + inset;
    const int32_t itemTop = m_ItemRect[1] + inset;
    const int32_t itemRight = m_ItemRect[2] - inset;
    const int32_t itemBottom = m_ItemRect[3] - inset;

    float left = m_MirroredX ? rect.GetX2() : rect.GetX1();
    float top = m_MirroredY ? rect.GetY2() : rect.GetY1();
    float w = 0;
    float h = 0;
    // In edge mode w and h hold the right and bottom edges, so a new X value moves the left side
    // alone. Otherwise the object moves as a whole.
    if (m_SizeIsEdge) {
        w = m_MirroredX ? rect.GetX1() : rect.GetX2();
        h = m_MirroredY ? rect.GetY1() : rect.GetY2();
    } else {
        w = m_MirroredX ? -rect.GetWidth() : rect.GetWidth();
        h = m_MirroredY ? -rect.GetHeight() : rect.GetHeight();
    }
    auto read = [](const Tag::Value* tag) { return static_cast<int16_t>(tag->AsInt32()); };
    auto apply = [&](const Tag::Value* tag) {
        return tag != nullptr && (force || changedTag(tag));
    };
    if (apply(m_XTag))
        left = static_cast<float>(
            static_cast<int16_t>(read(m_XTag) + (m_RelativePosition ? itemLeft : 0)));
    if (apply(m_YTag))
        top = static_cast<float>(
            static_cast<int16_t>(read(m_YTag) + (m_RelativePosition ? itemTop : 0)));
    if (apply(m_WidthTag)) {
        int32_t value = read(m_WidthTag);
        // For an item from 10 to 110 with no inset, a relative value of 20 gives a width of 120,
        // or in edge mode a right edge at 130.
        if (m_RelativeSize)
            value += m_SizeIsEdge ? itemRight : itemRight - itemLeft;
        w = static_cast<float>(static_cast<int16_t>(value));
    }
    if (apply(m_HeightTag)) {
        int32_t value = read(m_HeightTag);
        if (m_RelativeSize)
            value += m_SizeIsEdge ? itemBottom : itemBottom - itemTop;
        h = static_cast<float>(static_cast<int16_t>(value));
    }
    const float right = m_SizeIsEdge ? w : left + w;
    const float bottom = m_SizeIsEdge ? h : top + h;
    // Recorded now because the rectangle stored below has its corners sorted and no longer tells
    // which side was the anchor.
    m_MirroredX = right < left;
    m_MirroredY = bottom < top;
    const CGUIRect placed(std::min(left, right) - m_Inset, std::min(top, bottom) - m_Inset,
                          std::max(left, right) + m_Inset, std::max(top, bottom) + m_Inset);
    SetObjectRect(*m_Owner, placed);
    if (m_StateStart >= 0) {
        for (size_t i = 0; i < m_StateSize; ++i) {
            const size_t index = static_cast<size_t>(m_StateStart) + i;
            if (index < m_States.size())
                m_States[index]->Relayout();
        }
    }
    OnGeometryChanged();
    m_Owner->InvalidateArea();
    return true;
}

// The owner leaves the ticker first, so a registration made for the previous state does not
// outlast it.
void ControlBase::RestartBlinking()
{
    HalfSecondTicker::Shared().Remove(m_Owner);
    if (m_StateStart < 0)
        return;
    for (size_t i = 0; i < m_StateSize; ++i) {
        const size_t index = static_cast<size_t>(m_StateStart) + i;
        if (index < m_States.size())
            m_States[index]->Activate();
    }
}

Tag::Value* ControlBase::AttachTag(Tag::Value* value)
{
    if (value != nullptr && m_Host != nullptr) {
        m_Host->AddSubscription(value, this);
        Tag::TagUsageRegistry::Instance().Add(value);
    }
    return value;
}

// The tag is not recorded here, and the destructor detaches only those InitFromItem attached, so
// the caller has to pair this with DetachTag.
Tag::Value* ControlBase::AttachTagById(int32_t tagId)
{
    if (tagId == ControlBlock::NoTag)
        return nullptr;
    return AttachTag(Tag::ValueManager::Instance()->Find(static_cast<uint32_t>(tagId)));
}

void ControlBase::DetachTag(Tag::Value* value)
{
    if (value == nullptr || m_Host == nullptr)
        return;
    Tag::TagUsageRegistry::Instance().Remove(value);
    m_Host->RemoveSubscription(value, this);
}

// The cast holds because UpdateRules puts only RuleOverlayElement objects into m_Overlays.
bool ControlBase::DrawOverlays(bool hatch)
{
    bool drawn = false;
    for (const auto& overlay : m_Overlays) {
        const bool isHatch =
            static_cast<RuleOverlayElement*>(overlay.get())->GetRuleKind() == RuleHatch;
        if (isHatch == hatch)
            drawn |= overlay->Draw();
    }
    return drawn;
}

// Paints from back to front: the shown state elements, the hatch, other overlays, then the fixed
// elements. Outside a composite, a text that ends the group is drawn after the hatch instead of
// before it.
bool ControlBase::Draw()
{
    // Nothing of it shows in this pass; the kit need not draw it either.
    if (!NeedsDrawing(*m_Owner))
        return true;
    bool drawn = false;
    const bool composite = m_Owner->IsCompositeObject();
    bool hatchDrawn = false;
    if (m_StateStart >= 0) {
        const size_t start = static_cast<size_t>(m_StateStart);
        const size_t end = std::min(m_States.size(), start + m_StateSize);
        for (size_t index = start; index < end; ++index) {
            Element& element = *m_States[index];
            // Text stays readable on top of the hatch.
            if (index + 1 == end && element.IsText() && !composite) {
                drawn |= DrawOverlays(true);
                hatchDrawn = true;
            }
            drawn |= element.Draw();
        }
    }
    // A composite's overlays and fixed elements are left out here; DrawFixedElementsOf draws them
    // as a separate step.
    if (composite)
        return drawn;
    if (!hatchDrawn)
        drawn |= DrawOverlays(true);
    drawn |= DrawOverlays(false);
    for (const auto& element : m_Fixed)
        drawn |= element->Draw();
    return drawn;
}

bool ControlBase::DrawFixedElementsOf()
{
    bool drawn = false;
    for (const auto& overlay : m_Overlays)
        drawn |= overlay->Draw();
    for (const auto& element : m_Fixed)
        drawn |= element->Draw();
    return drawn;
}

bool ControlBase::RefreshTexts()
{
    Refresh();
    bool any = false;
    if (m_StateStart < 0)
        return false;
    for (size_t i = 0; i < m_StateSize; ++i) {
        const size_t index = static_cast<size_t>(m_StateStart) + i;
        if (index < m_States.size() && m_States[index]->IsText()) {
            m_States[index]->RefreshText();
            any = true;
        }
    }
    return any;
}

// Hidden states are covered too, so SelectState can show them later without setting alpha again. A
// trailing group that is not full keeps its alpha.
void ControlBase::SetElementsAlpha(bool disabled)
{
    const uint8_t alpha = disabled ? GetAlpha() : 255;
    const size_t complete = size_t{GetStateCount()} * m_StateSize;
    for (size_t i = 0; i < complete && i < m_States.size(); ++i)
        m_States[i]->SetAlpha(alpha);
    for (const auto& element : m_Fixed)
        element->SetAlpha(alpha);
}

} // namespace Controls
