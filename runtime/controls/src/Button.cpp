/*
 * Turns touch events into a press action and a release action, and builds ready-made image and
 * text buttons. Plain buttons react to DoButtonDown, while input modes 2 and 3 must first be armed
 * by a long click or a double click. DoClick, DoButtonUp and DoDrag then end or suspend the press,
 * and an auto-repeating button runs its release action from the animation timer meanwhile. An
 * action may destroy the button, so the click and release handlers check a handle before touching
 * members again.
 */
#include <controls/Button.h>

#include <controls/ControlServices.h>
#include <controls/ImageElement.h>
#include <controls/ItemActions.h>
#include <controls/KeyboardActions.h>
#include <controls/TextElement.h>

#include <runner/DefaultResources.h>
#include <runner/FontTable.h>
#include <runner/RunnerGUI.h>

#include <tags/Value.h>

#include <kit/GUI.h>

#include <algorithm>
#include <array>

namespace Controls {

namespace {

constexpr uint16_t DisplayOnlyItemType = 1004;
constexpr uint16_t NumericSystemKeyboard = 65010;
constexpr uint16_t TextSystemKeyboard = 65011;

std::array<uint32_t, 21> g_SystemImages{};

} // namespace

// Slots 0 to 20 are shared by all buttons. An unset slot and a number out of range both give 0,
// which CreateImageButton takes as having no project image.
uint32_t GetSystemImage(uint32_t n)
{
    return n < g_SystemImages.size() ? g_SystemImages[n] : 0;
}

void SetSystemImage(uint32_t n, uint32_t imageId)
{
    if (n < g_SystemImages.size())
        g_SystemImages[n] = imageId;
}

Button::Button(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
               std::unique_ptr<Tag::ValueFormatter> binding, bool noPressedLook)
    : ItemControl(parent, RectOfHead(head), host, std::move(binding), true, head.InputMode() == 2,
                  head.InputMode() == 3),
      m_AutoRepeat(head.AutoRepeat()), m_DisplayOnly(head.itemType == DisplayOnlyItemType)
{
    SetObjectRect(*this, RectOfHead(head));
    // CreateImageButton and CreateTextButton pass this element to the state elements they build,
    // so it has to exist once the constructor returns.
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, noPressedLook));
}

// Takes no input mode, passing false for both, and sets no appearance element itself.
Button::Button(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect,
               std::unique_ptr<Tag::ValueFormatter> binding, bool autoRepeat, bool displayOnly)
    : ItemControl(parent, rect, host, std::move(binding), !displayOnly, false, false),
      m_AutoRepeat(autoRepeat), m_DisplayOnly(displayOnly)
{}

Button::~Button()
{
    // A button destroyed while it looks pressed still runs its release action, so the press does
    // not stay without its counterpart. This has to come before the actions are reset.
    if (m_PressedLook && m_ReleaseAction)
        m_ReleaseAction->Execute();
    StopAnimationTimer();
    m_PressAction.reset();
    m_ReleaseAction.reset();
}

void Button::RunAction(bool release)
{
    ItemAction* action = release ? m_ReleaseAction.get() : m_PressAction.get();
    if (action != nullptr)
        action->Execute();
}

// Returns false only if the state has no text element; an unchanged text still counts as success.
bool Button::SetStateText(uint32_t state, const std::string& text)
{
    auto* element = dynamic_cast<TextElement*>(GetStateElement(state));
    if (element == nullptr)
        return false;
    // A value delivered again with the same shown text needs no redraw.
    if (element->SetText(text))
        InvalidateArea();
    return true;
}

// Makes a display-only button operable by giving it a keyboard as release action: the numeric one
// for a value that is not a string, otherwise the text one with the value's size, or 0 without a
// value. It works once, since clearing m_DisplayOnly makes later calls return false.
bool Button::SelectTag()
{
    if (!m_DisplayOnly)
        return false;
    Tag::ValueFormatter* binding = GetBinding();
    Tag::Value* value = binding != nullptr ? binding->GetValue() : nullptr;
    if (value != nullptr && !value->IsString())
        m_ReleaseAction = std::make_unique<QueuedKeyboardAction>(this, NumericSystemKeyboard);
    else
        m_ReleaseAction = std::make_unique<KeyboardAction>(
            this, TextSystemKeyboard,
            static_cast<uint16_t>(value != nullptr ? value->GetSize() : 0));
    m_DisplayOnly = false;
    return true;
}

void Button::SetPressedLook(bool on, bool noPressedLookFlag)
{
    m_PressedLook = on;
    // The fixed elements have no count here; the first null ends the loop, so they must be
    // numbered without gaps.
    for (size_t i = 0;; ++i) {
        Element* element = GetFixedElement(i);
        if (element == nullptr)
            break;
        element->SetNoPressedLookB(noPressedLookFlag);
    }
}

void Button::StartRepeat()
{
    if (m_AutoRepeat)
        StartAnimationTimer(FirstRepeatMs);
}

void Button::StopRepeat()
{
    if (!m_AutoRepeat)
        return;
    StopAnimationTimer();
    // Without this reset, the next hold would go on at the fast rate instead of starting slowly.
    m_RepeatCount = 0;
}

// Modes 2 and 3 are refused here because their press begins in DoLongClick and DoDoubleClick.
bool Button::DoButtonDown(float, float)
{
    if (m_DisplayOnly || IsInputMode3() || IsInputMode2())
        return false;
    m_PressedLook = true;
    StartRepeat();
    SetPressedFlag(true);
    InvalidateArea();
    RunAction(false);
    return true;
}

bool Button::DoLongClick(float x, float y)
{
    if (!IsInputMode2())
        return false;
    SetArmed2(true);
    StartRepeat();
    SetPressedFlag(true);
    if (m_PressAction) {
        m_LastX = x;
        m_LastY = y;
        RunAction(false);
    }
    return true;
}

// Returns true only in mode 3, after arming the button. A plain button also gets the pressed look
// and flag, but the call reports false.
bool Button::DoDoubleClick(float x, float y)
{
    if (IsInputMode2())
        return false;
    StartRepeat();
    if (m_PressAction && m_ReleaseAction)
        RunAction(false);
    m_PressedLook = true;
    SetPressedFlag(true);
    InvalidateArea();
    if (!IsInputMode3())
        return false;
    SetArmed3(true);
    if (m_PressAction && !m_AutoRepeat) {
        m_LastX = x;
        m_LastY = y;
        RunAction(false);
    }
    return true;
}

// In modes 2 and 3 a click counts only after arming. The press state is cleared before the action
// runs, so the action finds the button already released.
bool Button::DoClick(float x, float y)
{
    if (m_DisplayOnly || (IsInputMode3() && !IsArmed3()) || (IsInputMode2() && !IsArmed2()))
        return false;
    StopRepeat();
    SetPressedLook(false, false);
    SetArmed3(false);
    SetArmed2(false);
    InvalidateArea();
    m_LastX = x;
    m_LastY = y;
    if (m_DragsParent)
        ClampParent();
    const CGUIObjectHandle self(this);
    // A repeating button needs its pressed flag still set for this last run, while the others run
    // the release action regardless.
    if (!m_AutoRepeat || GetPressedFlag())
        RunAction(true);
    if (!self)
        return true;
    SetPressedFlag(false);
    return true;
}

bool Button::DoButtonUp(float x, float y)
{
    if (m_DisplayOnly)
        return false;
    if (m_DragsParent)
        ClampParent();
    m_LastX = x;
    m_LastY = y;
    const CGUIObjectHandle self(this);
    // With both actions present, the release runs wherever the finger is lifted, so each press
    // gets its end. With a release action alone, the finger must be inside the button, the pressed
    // flag set and, in mode 3, the button armed; sliding off cancels it.
    if (m_PressAction && m_ReleaseAction)
        RunAction(true);
    else if ((!IsInputMode3() || IsArmed3()) && Rect::Contains(GetObjectRect(*this), x, y) &&
             GetPressedFlag())
        RunAction(true);
    if (!self)
        return true;
    SetPressedFlag(false);
    if (IsInputMode3())
        SetArmed3(false);
    if (IsInputMode2())
        SetArmed2(false);
    StopRepeat();
    SetPressedLook(false, false);
    InvalidateArea();
    return true;
}

bool Button::DoDrag(float dx, float dy, float x, float y)
{
    if (m_DisplayOnly)
        return false;
    const bool inside = Rect::Contains(GetObjectRect(*this), x, y);
    // m_PressedLook remembers which side of the edge the last drag was on, so these branches run
    // only on a crossing. With m_ReleaseOnHide, a crossing also counts as a real press or release.
    if (inside && !m_PressedLook) {
        StartRepeat();
        if (m_ReleaseOnHide)
            DoButtonDown(x, y);
        SetPressedLook(true, false);
        InvalidateArea();
    } else if (!inside && m_PressedLook) {
        StopRepeat();
        if (m_ReleaseOnHide)
            DoButtonUp(x, y);
        SetPressedLook(false, true);
        InvalidateArea();
    }
    if (m_DragsParent) {
        if (CGUICompositeObject* parent = GetParent(); parent != nullptr && IsDraggable()) {
            // The parent follows the finger without limits here; ClampParent brings it back into
            // range when the press ends.
            parent->SetRelPos(parent->GetRelXPos() + dx, parent->GetRelYPos() + dy);
            parent->InvalidateArea();
        }
    } else if (!IsInputMode2() && !IsInputMode3()) {
        SetPressedFlag(true);
    }
    return true;
}

// Tick 1 runs the action, tick 2 only switches to RepeatMs, ticks 3 to 51 run it, tick 52 only
// switches to FastRepeatMs, and later ticks run it again. It is the release action that repeats,
// not the press action.
void Button::DoAnimate(uint32_t)
{
    ++m_RepeatCount;
    if (m_RepeatCount == 2) {
        StartAnimationTimer(RepeatMs);
        return;
    }
    if (m_RepeatCount == 52) {
        StartAnimationTimer(FastRepeatMs);
        return;
    }
    RunAction(true);
}

void Button::ClampParent()
{
    CGUICompositeObject* parent = GetParent();
    CGUICompositeObject* grand = parent != nullptr ? parent->GetParent() : nullptr;
    if (grand == nullptr)
        return;
    // A parent 500 wide in a room of 300 may sit between -200 and 0, so an offset of 30 becomes 0
    // and -250 becomes -200. One that fits is put back at 0.
    const auto clamp = [](float offset, float size, float room) {
        return size > room ? std::clamp(offset, room - size, 0.0f) : 0.0f;
    };
    const float x = clamp(parent->GetRelXPos(), parent->GetWidth(), grand->GetWidth());
    const float y = clamp(parent->GetRelYPos(), parent->GetHeight(), grand->GetHeight());
    if (x == parent->GetRelXPos() && y == parent->GetRelYPos())
        return;
    parent->SetRelPos(x, y);
    parent->InvalidateArea();
}

// Ends a press whose button can no longer receive the finger's release. The point (-1, -1) stands
// for a release outside, so a button with both actions still gets its release action.
void Button::ReleaseIfHidden()
{
    CGUI* root = CGUI::Instance();
    if (!m_ReleaseOnHide || root == nullptr || root->GetPressedObject() != this)
        return;
    const CGUIObjectHandle self(this);
    DoButtonUp(-1, -1);
    if (self)
        root->ReleasePressedObject(false);
}

void Button::SetInvisible(bool invisible)
{
    // The base class is updated first, here and in the two methods below, so a release action
    // triggered by hiding or disabling runs after that change.
    ItemControl::SetInvisible(invisible);
    if (invisible)
        ReleaseIfHidden();
}

void Button::SetDisabled(bool disabled)
{
    ItemControl::SetDisabled(disabled);
    if (disabled)
        ReleaseIfHidden();
}

void Button::OnParentVisibilityChanged(bool parentInvisible)
{
    ItemControl::OnParentVisibilityChanged(parentInvisible);
    if (parentInvisible)
        ReleaseIfHidden();
}

void Button::OnScreenShownHook()
{
    if (m_RefreshOnShown)
        Refresh();
}

std::unique_ptr<Button> CreateImageButton(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                          const ItemHead& head,
                                          std::unique_ptr<ItemAction> releaseAction,
                                          const ImageButtonSpec& spec)
{
    auto button = std::make_unique<Button>(parent, host, head, nullptr);
    button->SetReleaseAction(std::move(releaseAction));
    const auto addState = [&](uint32_t systemImage) {
        ImageSettings settings;
        const uint32_t projectImage = GetSystemImage(systemImage);
        const ImageResource_t fallback = DefaultResources::SystemImageDefault(systemImage);
        // A system image the project leaves out (0) shows the pack's picture where there is one.
        if (projectImage == 0 && fallback != 0)
            settings.imageId = fallback;
        else if (RunnerGUI* runner = RunnerGUI::Instance())
            settings.imageId = runner->GetImage(projectImage, true);
        settings.options = spec.flag ? ImageSettings::NoBackground : 0;
        settings.background = spec.colour;
        settings.fitMode = 1;
        button->AddStateElement(
            std::make_unique<ImageElement>(button.get(), button->GetAppearanceElement(), settings));
    };
    button->SetStateSize(1);
    addState(spec.firstImage);
    // A value of -1 means there is no second picture, and then the tag is ignored too, as there is
    // no other state to switch to.
    if (spec.secondImage != -1) {
        addState(static_cast<uint32_t>(spec.secondImage));
        if (spec.tagId != -1)
            button->SetValueChangeAction(
                std::make_unique<TagStateAction>(button.get(), spec.tagId));
    }
    button->SelectState(0);
    return button;
}

std::unique_ptr<Button> CreateTextButton(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                         const ItemHead& head,
                                         std::unique_ptr<ItemAction> releaseAction,
                                         const TextButtonSpec& spec)
{
    auto button = std::make_unique<Button>(parent, host, head, nullptr);
    button->SetReleaseAction(std::move(releaseAction));
    TextFormatRecord format;
    FontSpec font;
    font.fontId = spec.fontNumber;
    font.size = spec.fontSize;
    if (RunnerGUI* runner = RunnerGUI::Instance())
        format.fontId = runner->GetFont(font);
    format.textColour = spec.textColour;
    format.background = spec.background;
    format.secondBackground = 0xFFC0C0C0u;
    format.alignment = 5;
    auto text = std::make_unique<TextElement>(button.get(), button->GetAppearanceElement(), format);
    // The text must be set before the element is moved into the button, which leaves this pointer
    // null.
    text->SetText(spec.text);
    button->SetStateSize(1);
    button->AddStateElement(std::move(text));
    button->SelectState(0);
    return button;
}

} // namespace Controls
