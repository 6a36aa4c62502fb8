// Where a system image popup shows its image: in the given rectangle as a square, or as a small
// square in the middle of its parent.
#pragma once

#include <cstdint>

namespace Controls {

struct PopupSquare
{
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    bool operator==(const PopupSquare&) const = default;
};

// A rectangle of positive width gives the square of its smaller side at its top-left corner;
// an empty or inverted one a square of a tenth of the parent's smaller side, centred.
PopupSquare SystemImagePopupSquare(float x1, float y1, float x2, float y2, float parentWidth,
                                   float parentHeight);

} // namespace Controls

#include <app/TouchManagerImpl.h>
#include <controls/ObjectControl.h>

#include <map>
#include <memory>

namespace Controls {

class Button;

// One of the project's system images above the current screen: an image control under the
// popup's own kit object, optionally modal (then the popup spans its parent and takes all
// input). Without a parent it has no image and every operation does nothing.
class SystemImagePopup final : public CompositeItemBase
{
public:
    static constexpr uint16_t ItemType = 9005;

    SystemImagePopup(CGUICompositeObject* parent, uint32_t systemImage, float x1, float y1,
                     float x2, float y2, bool modal);
    // Takes a modal registration back before the popup goes.
    ~SystemImagePopup() override;

    bool GetItemFlag() const override { return true; }
    uint16_t GetItemType() const override { return ItemType; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    void SetPosition(float x, float y);
    // Adds the system image as an animation state; its group number, 0 without image.
    uint32_t StartAnimation(uint32_t systemImage);
    void SelectState(uint16_t state);
    unsigned GetStateCount() const;
    // The image becomes its parent's last child again, above what came since.
    void BringToFront();
    // Null without parent.
    Button* GetImage() const { return m_Image; }

private:
    SystemImagePopup(CGUICompositeObject* parent, uint32_t systemImage, const PopupSquare& square,
                     float x1, float y1, float x2, float y2, bool modal);

    Button* m_Image = nullptr;
    CGUICompositeObject* m_Parent;
    bool m_Modal;
};

// The open system image popups of a root by their index, one per index: the image half of the
// touch manager's pop-ups (the lock screen is the touch overlay's, which hands the rest here).
class SystemImagePopups final : public Tiller::Touch::SystemPopupsAbs
{
public:
    explicit SystemImagePopups(CGUICompositeObject& root) : m_Root(root) {}
    ~SystemImagePopups() override;
    SystemImagePopups(const SystemImagePopups&) = delete;
    SystemImagePopups& operator=(const SystemImagePopups&) = delete;

    // Replaces a popup open under the index; an empty size gives the centred square.
    void Open(uint16_t index, int x, int y, int width, int height, bool modal) override;
    void Move(uint16_t index, int x, int y) override;
    void Close(uint16_t index) override;
    bool IsOpen(uint16_t index) override { return Get(index) != nullptr; }
    unsigned GetStateCount(uint16_t index) override;
    void StartAnimation(uint16_t index, uint32_t systemImage) override;
    void SelectState(uint16_t index, uint16_t state) override;
    bool CreateLockScreen() override { return false; }
    bool IsLockScreenOpen() override { return false; }
    void SetLockScreenShown(bool) override {}
    void EndLockScreenModal() override {}

    // Every open popup's image to the front (after a screen change).
    void BringAllToFront();
    SystemImagePopup* Get(uint16_t index) const;

private:
    CGUICompositeObject& m_Root;
    std::map<uint16_t, CGUIObjectHandle> m_Popups;
};

} // namespace Controls
