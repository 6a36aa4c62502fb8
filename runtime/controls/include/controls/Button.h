// The touch button: a value-bound object control whose pointer events run a press action when
// it goes down and a release action when a press ends inside it, with the two-step input modes,
// auto-repeat and the pressed look.
#pragma once

#include <controls/ObjectControl.h>

#include <kit/GUITimer.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Controls {

// What a control runs at a defined moment: press, release or a change of its value.
using ItemAction = ValueChangeActionAbs;

class Button : public ItemControl<ObjectItemBase, ValueControlBase>, public CGUIAnimatable
{
public:
    static constexpr uint32_t FirstRepeatMs = 1000;
    static constexpr uint32_t RepeatMs = 100;
    static constexpr uint32_t FastRepeatMs = 10;

    // Every button from its item head; the parameter switches the pressed look off for good.
    Button(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
           std::unique_ptr<Tag::ValueFormatter> binding, bool noPressedLook = false);
    // A button of a rectangle without appearance element (the modal background of pop-ups).
    Button(CGUICompositeObject* parent, SubscriptionHostAbs* host, const CGUIRect& rect,
           std::unique_ptr<Tag::ValueFormatter> binding, bool autoRepeat, bool displayOnly);
    // A held button completes its release: a momentary bit it set is cleared.
    ~Button() override;

    void SetPressAction(std::unique_ptr<ItemAction> action) { m_PressAction = std::move(action); }
    void SetReleaseAction(std::unique_ptr<ItemAction> action)
    {
        m_ReleaseAction = std::move(action);
    }
    ItemAction* GetPressAction() const { return m_PressAction.get(); }
    ItemAction* GetReleaseAction() const { return m_ReleaseAction.get(); }
    // false: the press action; true: the release action; a missing one does nothing.
    void RunAction(bool release);
    // The text of a state's last element; false when the state has no text element.
    virtual bool SetStateText(uint32_t state, const std::string& text);

    // A display-only field becomes an input field with a keyboard for its value; false for any
    // other button.
    bool SelectTag();

    bool IsDisplayOnly() const { return m_DisplayOnly; }
    void SetDisplayOnly(bool displayOnly) { m_DisplayOnly = displayOnly; }
    bool HasPressedLook() const { return m_PressedLook; }
    bool IsAutoRepeat() const { return m_AutoRepeat; }
    uint32_t GetRepeatCount() const { return m_RepeatCount; }
    void SetDragsParent(bool drags) { m_DragsParent = drags; }
    void SetReleaseOnHide(bool release) { m_ReleaseOnHide = release; }
    bool IsReleaseOnHide() const { return m_ReleaseOnHide; }
    // The item-1001 toggle refreshes every time its screen is shown.
    void SetRefreshOnShown(bool refresh) { m_RefreshOnShown = refresh; }
    float GetLastX() const { return m_LastX; }
    float GetLastY() const { return m_LastY; }
    void SetPressedLook(bool on, bool noPressedLookFlag);

    bool DoButtonDown(float x, float y) override;
    bool DoClick(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoLongClick(float x, float y) override;
    bool DoDoubleClick(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    void DoAnimate(uint32_t elapsedMs) override;

    void SetInvisible(bool invisible) override;
    void SetDisabled(bool disabled) override;
    void OnParentVisibilityChanged(bool parentInvisible) override;
    void OnScreenShownHook() override;
    bool DrawFixedElements() override { return DrawFixedElementsOf(); }

private:
    void StartRepeat();
    void StopRepeat();
    void ClampParent();
    void ReleaseIfHidden();

    std::unique_ptr<ItemAction> m_PressAction;
    std::unique_ptr<ItemAction> m_ReleaseAction;
    float m_LastX = 0;
    float m_LastY = 0;
    uint32_t m_RepeatCount = 0;
    bool m_AutoRepeat;
    bool m_DragsParent = false;
    bool m_PressedLook = false;
    bool m_DisplayOnly;
    bool m_ReleaseOnHide = false;
    bool m_RefreshOnShown = false;
};

// The button of the message box and the lists: one system image per state; with a second
// state and a tag, the tag's value 0 or 1 selects the image.
struct ImageButtonSpec
{
    uint32_t firstImage = 0;
    int32_t secondImage = -1;
    int32_t tagId = -1;
    bool flag = false;
    uint32_t colour = 0;
};
std::unique_ptr<Button> CreateImageButton(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                          const ItemHead& head,
                                          std::unique_ptr<ItemAction> releaseAction,
                                          const ImageButtonSpec& spec);

// The list buttons' text button: one text element bound to the appearance element.
struct TextButtonSpec
{
    std::string text;
    uint16_t fontNumber = 0;
    uint16_t fontSize = 12;
    uint32_t textColour = 0xFF000000u;
    uint32_t background = 0xFFC0C0C0u;
};
std::unique_ptr<Button> CreateTextButton(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                         const ItemHead& head,
                                         std::unique_ptr<ItemAction> releaseAction,
                                         const TextButtonSpec& spec);

// The project's table of 21 system images: entry n is a project image id (0 above 20).
uint32_t GetSystemImage(uint32_t n);
void SetSystemImage(uint32_t n, uint32_t imageId);

} // namespace Controls
