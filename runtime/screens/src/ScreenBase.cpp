/*
 * Runs the life cycle of a screen, whose controls sit in m_Registry and whose value bindings sit
 * in m_Subscriptions. Activate tells the controls they are shown and then lets updates through;
 * Deactivate holds updates back and then tells the controls they are hidden. Release tears
 * everything down once, guarded by m_Closed. Lookups search the registry by item type and then by
 * number or tag, some of them through PanelFirst, which is handed the search as a function of a
 * screen. Screen-wide notifications are plain broadcasts over the registry.
 */
#include <screens/ScreenBase.h>
#include <screens/ScreenRoot.h>

#include <controls/CompositeText.h>
#include <controls/ControlBase.h>
#include <controls/DrawFilter.h>
#include <controls/HalfSecondTicker.h>

#include <render/GraphicsFacade.h>
#include <services/TaskQueue.h>

#include <algorithm>

namespace Screens {

namespace {

// These are registry keys: a control is found only if RegisterControl was given the same item
// type.
constexpr uint16_t TypeImage = 8;
constexpr uint16_t TypeBitButton = 1001;
constexpr uint16_t TypeGraph = 1007;
constexpr uint16_t TypeRecipe = 1008;
constexpr uint16_t TypeValueButton = 1010;
constexpr uint16_t TypeTable = 1014;
constexpr uint16_t TypeWebcam = 1015;
constexpr uint16_t TypeSubScreen = 1020;
constexpr uint16_t TypeVideo = 1021;
constexpr uint16_t TypeListBox = 1022;
constexpr uint16_t TypeHtmlViewer = 1023;
// Where a lookup allows it, this number asks for the first control of the type instead of a
// particular one.
constexpr uint32_t AnyNumber = 0xFFFF;

void ShownBroadcast(Controls::ControlBase& control)
{
    control.ElementsScreenShown();
    control.RestartBlinking();
}

void HiddenBroadcast(Controls::ControlBase& control)
{
    control.OnScreenHiddenHook();
    control.ElementsScreenReleased();
}

} // namespace

ScreenBase::ScreenBase(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                       uint16_t id, uint16_t kind, CGUICompositeObject* container)
    : Controls::CompositeItemBase(parent, rect, NO_HANDLE), m_Runtime(runtime), m_Id(id),
      m_Kind(kind), m_Subscriptions(this, container, kind == KindLoaded)
{
    // A screen without a container starts invisible, and m_Subscriptions therefore suspends
    // observers that are added before it is shown.
    if (container == nullptr && kind != KindLoaded)
        SetInvisible(true);
}

ScreenBase::~ScreenBase()
{
    // The qualified call fixes this class's version, as derived parts are already gone in a base
    // destructor. It returns at once if Release has run before.
    ScreenBase::Release();
    m_TagGroups.clear();
}

void ScreenBase::SetPropertyWord(int index, uint16_t word)
{
    // Words are counted from 1, so index 1 is slot 0. An index outside the range is ignored here
    // and reads as 0 in GetPropertyWord.
    if (index >= 1 && index <= int(m_PropertyWords.size()))
        m_PropertyWords[size_t(index - 1)] = word;
}

uint16_t ScreenBase::GetPropertyWord(int index) const
{
    return index >= 1 && index <= int(m_PropertyWords.size()) ? m_PropertyWords[size_t(index - 1)]
                                                              : 0;
}

void ScreenBase::AddDisplayText(size_t index, Tag::DisplayTextTokens tokens)
{
    m_DisplayTexts.emplace_back(index, std::move(tokens));
}

std::shared_ptr<Controls::CompositeText> ScreenBase::GetTextParts(uint32_t textId)
{
    // If an id was added twice, the earlier entry is the one found.
    const auto entry = std::find_if(m_DisplayTexts.begin(), m_DisplayTexts.end(),
                                    [textId](const auto& text) { return text.first == textId; });
    if (entry == m_DisplayTexts.end())
        return nullptr;
    const Tag::DisplayTextTokens& tokens = entry->second;
    auto parts = std::make_shared<Controls::CompositeText>();
    for (const auto& token : tokens.GetTokens()) {
        // A value token carries only an index into the value list of the same text; the other
        // tokens contribute their own text. The order of the tokens is the order of the parts.
        if (const auto* value =
                dynamic_cast<const Tag::DisplayTextTokens::ValueToken*>(token.get()))
            parts->AddLabelledValue(tokens.GetValues().at(value->GetIndex()));
        else
            parts->AddLiteral(token->GetText());
    }
    return parts;
}

ScreenReference* ScreenBase::GetReference(uint8_t index)
{
    return index < m_References.size() ? &m_References[index] : nullptr;
}

void ScreenBase::NoteScreenTag(uint32_t tagId)
{
    if (ScreenRootAbs* root = ScreenRootAbs::Instance())
        root->MarkSystemValue137Used(tagId);
}

void ScreenBase::SetRootFlag(bool flag)
{
    if (ScreenRootAbs* root = ScreenRootAbs::Instance())
        root->SetScreenFlag(*this, flag);
}

ScreenBase* ScreenBase::OpenPanel()
{
    ScreenRootAbs* root = ScreenRootAbs::Instance();
    ScreenAbs* panel = root != nullptr ? root->GetSlideInPanel() : nullptr;
    // The panel itself gets null here, so it is never referred to itself. A panel that is not a
    // ScreenBase gives null as well, through the cast.
    if (panel == nullptr || panel == this)
        return nullptr;
    return dynamic_cast<ScreenBase*>(panel);
}

Controls::ControlBase* ScreenBase::FindByNumber(uint16_t itemType, uint32_t number,
                                                bool anyForNoNumber)
{
    // Without anyForNoNumber, 0xFFFF is compared like any other number. With it, the control
    // registered first is returned, or null when there is none.
    if (anyForNoNumber && number == AnyNumber) {
        const ScreenControlRegistry::Queue* queue = m_Registry.Find(itemType);
        return queue != nullptr && !queue->empty() ? queue->front() : nullptr;
    }
    return m_Registry.FindFirst(itemType, [number](const Controls::ControlBase& control) {
        return control.GetItemNumber() == number;
    });
}

// The table, image and recipe controls are found by their item number, which the item readers
// give them from their table, image or recipe id.
Controls::ControlBase* ScreenBase::FindTable(uint32_t id)
{
    return PanelFirst<Controls::ControlBase>(
        [id](ScreenBase& screen) { return screen.FindByNumber(TypeTable, id, false); });
}

Controls::ControlBase* ScreenBase::FindListBox(uint32_t number)
{
    return FindByNumber(TypeListBox, number, false);
}

Controls::ControlBase* ScreenBase::FindHtmlViewer(uint32_t number)
{
    return FindByNumber(TypeHtmlViewer, number, true);
}

Controls::ControlBase* ScreenBase::FindControl1015(uint32_t number)
{
    return FindByNumber(TypeWebcam, number, false);
}

Controls::ControlBase* ScreenBase::FindControl1021(uint32_t number)
{
    return FindByNumber(TypeVideo, number, true);
}

Controls::ControlBase* ScreenBase::FindImage(uint32_t id)
{
    return PanelFirst<Controls::ControlBase>(
        [id](ScreenBase& screen) { return screen.FindByNumber(TypeImage, id, false); });
}

Controls::ControlBase* ScreenBase::FindRecipe(uint16_t id)
{
    return PanelFirst<Controls::ControlBase>([id](ScreenBase& screen) {
        return screen.m_Registry.FindFirst(TypeRecipe, [id](const Controls::ControlBase& control) {
            // Only the low 16 bits of the item number are compared, so a number of 0x10005 matches
            // id 5.
            return static_cast<uint16_t>(control.GetItemNumber()) == id;
        });
    });
}

Controls::ControlBase* ScreenBase::FindGraph(uint32_t number)
{
    return PanelFirst<Controls::ControlBase>(
        [number](ScreenBase& screen) { return screen.FindByNumber(TypeGraph, number, false); });
}

Controls::ValueControlBase* ScreenBase::FindStateButton(uint32_t tagId, bool preferFlagged)
{
    // Item types 1004 and 1005 are registered under one shared key, so a single search covers
    // both.
    return PanelFirst<Controls::ValueControlBase>([=](ScreenBase& screen) {
        return screen.m_Registry.FindByTag(ScreenControlRegistry::StateButtonKey, tagId,
                                           preferFlagged);
    });
}

Controls::ValueControlBase* ScreenBase::FindValueButton(uint32_t tagId, bool preferFlagged)
{
    return PanelFirst<Controls::ValueControlBase>([=](ScreenBase& screen) {
        return screen.m_Registry.FindByTag(TypeValueButton, tagId, preferFlagged);
    });
}

void ScreenBase::CollectSubScreens(std::vector<Controls::ControlBase*>& out)
{
    if (const auto* queue = m_Registry.Find(TypeSubScreen)) {
        out.reserve(out.size() + queue->size());
        out.insert(out.end(), queue->begin(), queue->end());
    }
}

void ScreenBase::CollectControls1001(std::vector<Controls::ControlBase*>& out)
{
    if (const auto* queue = m_Registry.Find(TypeBitButton)) {
        out.reserve(out.size() + queue->size());
        out.insert(out.end(), queue->begin(), queue->end());
    }
}

void ScreenBase::RegisterControl(uint16_t itemType, Controls::ControlBase* control)
{
    if (control != nullptr)
        m_Registry.Register(itemType, control);
}

void ScreenBase::RemoveAllControls()
{
    // The controls go with their kit objects; the registry must not point at them afterwards.
    m_Registry.Clear();
    RemoveAllObjects();
}

void ScreenBase::NotifyControlsA()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.ExtraHook(); });
}

void ScreenBase::NotifyControlsB()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.OnScreenNotifyHook(); });
}

void ScreenBase::NotifyShown()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.OnScreenShownHook(); });
}

void ScreenBase::RefreshValueTexts()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.RefreshTexts(); });
}

void ScreenBase::RefreshControls()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.Refresh(); });
}

void ScreenBase::SuspendAll()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.BeginBatch(); });
}

void ScreenBase::ResumeAll()
{
    m_Registry.ForEach([](Controls::ControlBase& control) { control.EndBatch(); });
}

void ScreenBase::Subscribe(Tag::Value* value, Tag::UpdateObserver* observer)
{
    // Release detaches the observers and does its work only once, so a subscription made after it
    // would never be taken back.
    if (!m_Closed)
        m_Subscriptions.Add(value, observer);
}

void ScreenBase::Unsubscribe(Tag::Value* value, Tag::UpdateObserver* observer)
{
    m_Subscriptions.Remove(value, observer);
}

bool ScreenBase::Activate()
{
    // A passive screen, or one whose container is invisible, gets neither the notifications nor
    // the subscriptions.
    if (!m_Subscriptions.IsEnabled())
        return false;
    // SubscribeAll comes last because it sets off the release of held-back updates, which should
    // meet controls that already know they are shown.
    OnEnter();
    m_Registry.ForEach(ShownBroadcast);
    m_Subscriptions.SubscribeAll();
    return true;
}

void ScreenBase::Deactivate()
{
    // Pressed buttons are released even when the test below ends the call early.
    if (ScreenRootAbs* root = ScreenRootAbs::Instance())
        root->ReleasePressedButtons(*this);
    if (!m_Subscriptions.IsEnabled())
        return;
    // Updates are suspended before the controls release their elements, so that none arrives at a
    // control halfway through being hidden.
    OnLeave();
    m_Subscriptions.UnsubscribeAll();
    m_Registry.ForEach(HiddenBroadcast);
}

void ScreenBase::Refresh()
{
    // The result is not needed: the sub-screen controls are refreshed and the area redrawn even
    // when activation was refused.
    Activate();
    m_Registry.ForEachOf(TypeSubScreen, [](Controls::ControlBase& control) { control.Refresh(); });
    InvalidateArea();
}

bool ScreenBase::ReadSubscribedValues()
{
    return m_Subscriptions.ReadSubscribedValues();
}

void ScreenBase::OnLeave()
{
    // Repeated calls send the broadcast only once for as long as m_Left stays set.
    if (m_Left)
        return;
    m_Registry.ForEach([](Controls::ControlBase& control) { control.ElementsScreenHidden(); });
    m_Left = true;
}

void ScreenBase::SetTagGroup(size_t index, TagGroup record)
{
    // Setting index 4 in an empty list creates five records, the first four of them default ones.
    // A pointer from GetTagGroup should not be kept across this call, since growing may move the
    // records.
    if (m_TagGroups.size() < index + 1)
        m_TagGroups.resize(index + 1);
    m_TagGroups[index] = std::move(record);
}

TagGroup* ScreenBase::GetTagGroup(size_t index)
{
    return index < m_TagGroups.size() ? &m_TagGroups[index] : nullptr;
}

void ScreenBase::GetRestrictedAccess(
    std::shared_ptr<Tiller::Controls::ActivateRestrictedDataModelAccess>& out)
{
    out = m_Subscriptions.GetRestrictedAccess();
}

void ScreenBase::Release()
{
    if (m_Closed)
        return;
    // The flag is set first, so that a nested call returns at once and Subscribe takes no
    // newcomers during the teardown.
    m_Closed = true;
    if (m_Subscriptions.IsSubscribed())
        Deactivate();
    // The order counts from here on: observers go first, then the queued tasks run while the
    // controls still exist, and the objects are removed last.
    DropObservers();
    Tiller::Utility::TaskQueue::Instance().Run();
    NotifyOwner();
    // The ticker is shared beyond this screen, so the children must leave it before
    // RemoveAllObjects takes them away.
    for (size_t i = 0; i < GetNumberOfChildren(); ++i)
        Controls::HalfSecondTicker::Shared().Remove(GetChild(i));
    m_Registry.Clear();
    RemoveAllObjects();
}

void ScreenBase::NotifyOwner()
{
    if (m_OwnerControl != nullptr)
        m_OwnerControl->ClearEditTarget();
}

bool ScreenBase::DoDraw()
{
    // The request is cleared as it is served, so one request leads to one invalidation, whether or
    // not a background is drawn below.
    if (m_FullRedraw) {
        m_FullRedraw = false;
        InvalidateArea();
    }
    // A colour whose top byte is zero means no background: 0x00FFFFFF draws nothing, 0x01000000
    // goes on to the drawing.
    if (m_Background < 0x1000000u)
        return false;
    ScreenRootAbs* root = ScreenRootAbs::Instance();
    // An installed root decides alone through CheckScreenSize; NeedsDrawing is asked only when
    // there is no root.
    if (root != nullptr ? !root->CheckScreenSize(*this) : !Controls::NeedsDrawing(*this))
        return false;
    if (!Rnd::GraphicsFacade::IsInstalled())
        return false;
    const CGUIRect rect = GetAbsRect();
    Rnd::GraphicsFacade::Gfx().DrawFilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(),
                                              rect.GetY2(), m_Background, 1.0f);
    return true;
}

} // namespace Screens
