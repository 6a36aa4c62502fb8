// The base of the popups over the current screen (keyboards, popup windows): placement next to the
// control that opened them or by an alignment code, a remembered position, focus hand-over.
#pragma once

#include <screens/PopupPositionStore.h>
#include <screens/ScreenBase.h>

#include <memory>
#include <optional>

namespace Screens {

// The entry a popup edits, told how it ended when a keyboard function closes the popup.
class PopupEditContextAbs
{
public:
    virtual ~PopupEditContextAbs() = default;
    virtual void Confirm() = 0;
    virtual void Cancel() = 0;
};

class PopupScreen : public ScreenBase
{
public:
    PopupScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                uint16_t kind, bool background, bool placeNearOwner);
    ~PopupScreen() override;

    bool IsMovable() const override { return m_Movable; }
    void OnEnter() override;
    void OnLeave() override;

    virtual bool GetPlaceNearOwner() const { return m_PlaceNearOwner; }
    virtual void SetPlaceNearOwner(bool on) { m_PlaceNearOwner = on; }
    virtual void SetX(float x) { m_X = x; }
    virtual void SetY(float y) { m_Y = y; }
    // Focus back to where it was, the area below redrawn, the owner's edit ended.
    virtual void OnClose();
    virtual void TakeFocus() = 0;
    virtual void OnClosePopup() = 0;
    // True when a cache keeps the popup after it closes.
    virtual bool IsOwnedByCache() const = 0;
    virtual void SetOwnerRect(bool background, const CGUIRect& rect);
    virtual bool HasModalBackground() const { return m_Background; }
    // Beside, or failing that below or above, the owner rectangle within the parent; false (x and
    // y unchanged) when the popup does not fit anywhere or the rectangle is empty.
    virtual bool PlaceNearOwner(float& x, float& y, const CGUIRect& rect) const;
    virtual void SavePosition();
    virtual void RestorePosition();

    // How the root treats the open popup. A non-blocking one leaves the screen beneath live (its
    // updates go on and it stays the input target); a closing code may be refused; the edit
    // context learns how a keyboard function closed the popup; the completion runs last when it
    // is opened from the cache.
    virtual bool IsNonBlocking() const { return false; }
    virtual bool AcceptClose(uint16_t /*code*/) { return true; }
    virtual PopupEditContextAbs* GetEditContext() { return nullptr; }
    virtual void CompleteOpen() {}

    // fixed: the operator cannot move it; byAlignment: place by the code, not from the store.
    void Position(bool fixed, bool byAlignment, uint8_t code);
    // Codes 1 to 9 are the cells of a 3 x 3 grid, row by row from the top left; 0 places near the
    // owner, or centres when that fails.
    void Align(uint8_t code);

    void SetPositionStore(std::unique_ptr<PopupPositionStore> store);
    PopupPositionStore* GetPositionStore() const { return m_Store.get(); }
    void SetPositionId(int32_t id) { m_PositionId = id; }
    int32_t GetPositionId() const { return m_PositionId; }
    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    bool IsAligned() const { return m_Aligned; }
    bool HasFocusGuard() const { return m_FocusGuard; }
    const CGUIRect& GetOwnerRect() const { return m_OwnerRect; }

protected:
    void SetAligned(bool aligned) { m_Aligned = aligned; }

    CGUIObject* m_SavedFocus = nullptr;

private:
    float ParentWidth() const;
    float ParentHeight() const;

    std::unique_ptr<PopupPositionStore> m_Store;
    float m_X = 0;
    float m_Y = 0;
    int32_t m_PositionId = -1;
    CGUIRect m_OwnerRect;
    bool m_PlaceNearOwner;
    bool m_Movable = true;
    bool m_Aligned = false;
    bool m_Background;
    bool m_FocusGuard = false;
};

} // namespace Screens
