// The sub-screen container (item type 1020): several sub-screens (group controls) side by side
// or one above the other in one scrollable area, moved between by swipes, drags, the scroll
// bar, navigation buttons and the sub-screen functions; which one was shown is kept per screen
// visit for the previous-screen function.
#pragma once

#include <controls/TouchScrollViewBase.h>

#include <kit/GUIScrollBar.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Tiller::Utility {
class DeferredCallQueue;
}

namespace Controls {

// The 8-byte record that follows the container's item.
struct SubScreenRecord
{
    static constexpr std::size_t Size = 8;
    enum Flags : uint8_t
    {
        ScrollModeMask = 0x03,
        Vertical = 0x04,
        ShowScrollBar = 0x08,
        Paging = 0x10,
        ButtonModeMask = 0x60,
        AnimatedPageChange = 0x80,
    };
    uint32_t background = 0;
    uint8_t flags = 0;
    uint8_t childCount = 0;

    uint8_t ScrollMode() const { return flags & ScrollModeMask; }
    uint8_t ButtonMode() const { return static_cast<uint8_t>((flags & ButtonModeMask) >> 5); }
    static SubScreenRecord Parse(std::span<const uint8_t, Size> bytes);
};

// One visibility condition of a sub-screen: hidden while the tag's value as bool equals the
// expected one.
struct SubScreenCondition
{
    Tag::Value* tag = nullptr;
    uint8_t expected = 0;
};

// What the container needs of a group control that becomes one of its sub-screens.
class SubScreenGroupAbs
{
public:
    virtual ~SubScreenGroupAbs() = default;
    // From now on the group's geometry tags do not move or resize it.
    virtual void SetSubScreen(bool subScreen) = 0;
    virtual std::vector<SubScreenCondition> GetSubScreenConditions() const = 0;
};

// The previous-screen state of the screen visits (the root visualization's stack): one slot per
// container of a screen, in the order the containers were shown.
class SubScreenPositionsAbs
{
public:
    struct Slot
    {
        int32_t subScreen = 0;
        int32_t scrollPosition = 0;
    };
    virtual ~SubScreenPositionsAbs() = default;
    // True while the screen is shown again through the previous-screen function.
    virtual bool IsReturning() const = 0;
    // True while a forward change records the state of the screen being left.
    virtual bool IsRecording() const = 0;
    // Appends {0, 0} to the entry below the top; its index.
    virtual int32_t AppendSlot() = 0;
    // The next unread slot of the entry returned to; none when all are read.
    virtual std::optional<Slot> ReadNextSlot() = 0;
    virtual void WriteSlot(int32_t index, const Slot& slot) = 0;
};

class SubScreenContainer;

// The container's own scroll bar.
class SubScreenScrollBar final : public ScreenItem, public ItemMarker, public CGUIScrollBar
{
public:
    SubScreenScrollBar(CGUICompositeObject* parent, Orientation_t orientation,
                       SubScreenContainer& container);
    bool GetItemFlag() const override { return true; }
    uint16_t GetItemType() const override { return 9006; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }
    bool DoClick(eC_Value x, eC_Value y) override;
    bool DoButtonUp(eC_Value x, eC_Value y) override;

private:
    SubScreenContainer& m_Container;
};

class SubScreenContainer final : public TouchScrollViewBase
{
public:
    static constexpr uint16_t ItemType = 1020;
    static constexpr uint16_t SubScreenItemType = 1024;
    enum FunctionId : uint16_t
    {
        NextFunction = 4608,
        PrevFunction = 4609,
        GotoFunction = 4610,
        FirstFunction = 4611,
        LastFunction = 4612,
    };
    enum ScrollMode : uint8_t
    {
        NoTouchScrolling = 0,
        FreeScrolling = 1,
        SwipePaging = 2,
    };
    static constexpr uint8_t HidingButtons = 2;
    static constexpr float FreeDeceleration = 0.2f;
    static constexpr uint32_t SettleDelayMs = 500;
    static constexpr uint32_t SwipeMaxAgeMs = 100;
    static constexpr uint8_t DisabledBarAlpha = 166;

    SubScreenContainer(SubscriptionHostAbs* host, CGUICompositeObject* kitParent,
                       Tiller::Utility::DeferredCallQueue* calls, SubScreenPositionsAbs* positions,
                       const ItemHead& head, const SubScreenRecord& record);
    ~SubScreenContainer() override;

    // Command buttons of the navigation functions; buttons of an unknown container wait for it
    // until the next screen change. Other ids are ignored.
    static void RegisterNavigationButton(uint32_t container, CGUIObject* button,
                                         uint16_t functionId);
    static void ClearPendingButtons();
    static void ClearRegistry();
    static SubScreenContainer* Find(uint32_t container);
    // The deferred-call handlers 9 (scroll to current, argument: keep) and 5 (settle).
    static void ScrollToCurrentHandler(void* object, int keep);
    static void SettleHandler(void* object, int argument);

    bool AddObject(CGUIObject* object) override;

    bool NextSubScreen();
    bool PrevSubScreen();
    // A position in the list of all sub-screens; a hidden one cannot be reached.
    bool GotoSubScreen(int32_t position);
    bool FirstSubScreen(bool immediate);
    bool LastSubScreen();
    void UpdateScrollBars();
    void FocusCurrent();
    void EvaluateVisibility(bool force, DataModel::DataAbs* changed);
    void ScrollToCurrent(bool keep);
    void Settle();
    void RestorePosition();

    void OnValueChanged(DataModel::DataAbs* changed) override;
    void ElementsScreenShown() override;
    void ElementsScreenHidden() override;

    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoClick(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoDraw() override;
    void DoAnimate(uint32_t elapsedMs) override;
    void DetectDragSwipe(float x, float y) override;
    bool OnGestureFlick(float x, float y, int32_t direction, float speed) override;
    // A scroll bar click or release: settles on a moved position.
    void OnScrollBarReleased();

    int32_t GetCurrent() const { return m_Current; }
    size_t GetVisibleCount() const { return m_Visible.size(); }
    size_t GetSubScreenCount() const { return m_SubScreens.size(); }
    CGUIObject* GetSubScreen(size_t position) const;
    bool IsAtFirst() const { return m_AtFirst; }
    bool IsAtLast() const { return m_AtLast; }
    bool HasFiller() const { return m_FillerCount != 0; }
    int32_t GetSlotIndex() const { return m_SlotIndex; }
    bool IsVertical() const { return m_Vertical; }
    // The scroll position along the container's direction.
    float GetScrollPosition() const;

private:
    struct Entry
    {
        CGUIObject* group;
        std::vector<SubScreenCondition> conditions;
        bool hidden = false;
    };
    enum class Buttons
    {
        AtFirst,
        AtLast,
        Middle,
    };
    class SettleTimer final : public CGUIAnimatable
    {
    public:
        explicit SettleTimer(SubScreenContainer& container) : m_Container(container) {}
        void DoAnimate(uint32_t) override { m_Container.Settle(); }

    private:
        SubScreenContainer& m_Container;
    };

    void RebuildVisibleList();
    void LayoutSubScreens();
    void UpdateFiller();
    void ConfigureTouch(bool flag);
    void SetUpSnapping();
    void ShowSubScreen(CGUIObject* subScreen, bool immediate);
    void UpdateButtons(Buttons state);
    void ShowButtons(std::vector<CGUIObjectHandle>& buttons, bool shown);
    float SizeAlong(const CGUIObject& object) const;
    float PositionAlong(const CGUIObject& object) const;
    void ScrollAlong(float position);
    // The visible index of the first laid-out sub-screen that the view shows; -1 none.
    int32_t FirstShownIndex() const;
    void PostDeferred(int handler, int argument);
    void BindConditions(bool bind);
    void LinkPendingButtons();

    std::vector<CGUIObjectHandle> m_NextButtons;
    std::vector<CGUIObjectHandle> m_PrevButtons;
    std::vector<CGUIObjectHandle> m_FirstButtons;
    std::vector<CGUIObjectHandle> m_LastButtons;
    Tiller::Utility::DeferredCallQueue* m_Calls;
    SubScreenPositionsAbs* m_Positions;
    std::vector<Entry> m_SubScreens;
    std::vector<uint16_t> m_Visible;
    CGUICompositeObject* m_Filler = nullptr;
    uint16_t m_FillerCount = 0;
    int32_t m_SlotIndex = -1;
    uint32_t m_Number;
    uint8_t m_ScrollMode;
    uint8_t m_ButtonMode;
    bool m_Vertical;
    bool m_ShowScrollBar;
    bool m_AllSameWidth = true;
    bool m_Paging;
    bool m_SettlePending = false;
    bool m_AtFirst = false;
    bool m_AtLast = false;
    bool m_Animated;
    bool m_ConditionsBound = false;
    uint32_t m_Background;
    int32_t m_Current = 0;
    float m_Total = 0;
    SettleTimer m_SettleTimer{*this};
    float m_LastPosition = -1;
};

} // namespace Controls
