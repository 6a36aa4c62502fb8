/*
 * Places a popup inside its parent and gives the focus back when it closes. Position is the way
 * in: it computes a spot from an alignment code through Align, or recovers one through
 * RestorePosition, and both leave their result in m_X and m_Y before SetRelPos applies it.
 * SavePosition later compares the actual position with these two fields, so they also record where
 * the popup was last put.
 */
#include <screens/PopupScreen.h>

#include <controls/ControlBase.h>

#include <kit/GUI.h>

#include <algorithm>
#include <cmath>

namespace Screens {

PopupScreen::PopupScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                         uint16_t id, uint16_t kind, bool background, bool placeNearOwner)
    : ScreenBase(parent, runtime, rect, id, kind, nullptr), m_X(rect.GetX1()), m_Y(rect.GetY1()),
      m_PlaceNearOwner(placeNearOwner), m_Background(background)
{}

PopupScreen::~PopupScreen() = default;

void PopupScreen::OnEnter()
{
    m_FocusGuard = true;
    ScreenBase::OnEnter();
}

void PopupScreen::OnLeave()
{
    m_FocusGuard = false;
}

void PopupScreen::OnClose()
{
    // The saved pointer is given up only once SetFocus has accepted it; after a refusal it stays
    // set.
    if (m_SavedFocus != nullptr) {
        if (CGUI* gui = CGUI::Instance(); gui != nullptr && gui->SetFocus(m_SavedFocus))
            m_SavedFocus = nullptr;
    }
    if (GetWidth() > 0 && GetHeight() > 0)
        InvalidateArea();
    if (Controls::ControlBase* owner = GetOwnerControl())
        owner->ClearEditTarget();
}

void PopupScreen::SetOwnerRect(bool background, const CGUIRect& rect)
{
    m_OwnerRect = rect;
    m_Background = background;
}

float PopupScreen::ParentWidth() const
{
    return GetParent() != nullptr ? GetParent()->GetWidth() : 0;
}

float PopupScreen::ParentHeight() const
{
    return GetParent() != nullptr ? GetParent()->GetHeight() : 0;
}

namespace {

// Along one axis: aligned with the owner's start, else with its end, else towards the side with
// more room.
float Fit(float start, float end, float size, float room)
{
    // In a room of 800, a popup of size 200 beside an owner from 100 to 140 starts at 100. For an
    // owner from 700 to 740 this test fails (900), so the popup ends at 740 and starts at 540.
    if (room > size + start)
        return start;
    if (end - size >= 0)
        return end - size;
    if (start > room - end)
        return room - size;
    return 0;
}

constexpr float ReachMargin = 20;

// At least the margin (or the whole popup when it is smaller) lies inside the parent.
bool KeepsMarginInside(float position, float size, float room)
{
    // This is the overlap with the range 0 to room, negative for a popup wholly outside. A popup
    // 200 wide in a room of 800 shows 20 at position 780 and passes; at 790 it shows 10 and fails.
    const float visible = std::min(position + size, room) - std::max(position, 0.0f);
    return visible >= std::min(size, ReachMargin);
}

} // namespace

bool PopupScreen::PlaceNearOwner(float& x, float& y, const CGUIRect& rect) const
{
    // Every false return leaves x and y untouched, which matters because the callers pass m_X and
    // m_Y themselves.
    if (!m_PlaceNearOwner || rect.GetWidth() == 0 || rect.GetHeight() == 0)
        return false;
    const float w = GetWidth();
    const float h = GetHeight();
    const float W = ParentWidth();
    const float H = ParentHeight();
    // The sides are tried in the order right, left, below, above, and the first with enough room
    // wins. With an owner from 300 to 400 across and a popup 450 wide in a parent of 800, right
    // needs 850 and left gives -150, so the choice falls to below or above.
    if (rect.GetX2() + w < W) {
        x = rect.GetX2();
        y = Fit(rect.GetY1(), rect.GetY2(), h, H);
    } else if (rect.GetX1() - w >= 0) {
        // The extra 1 lets the popup reach to X1 + 1, so no gap shows between it and the owner.
        x = rect.GetX1() - w + 1;
        y = Fit(rect.GetY1(), rect.GetY2(), h, H);
    } else if (rect.GetY2() + h < H) {
        y = rect.GetY2();
        x = Fit(rect.GetX1(), rect.GetX2(), w, W);
    } else if (rect.GetY1() - h >= 0) {
        y = rect.GetY1() - h + 1;
        x = Fit(rect.GetX1(), rect.GetX2(), w, W);
    } else {
        return false;
    }
    return true;
}

void PopupScreen::Position(bool fixed, bool byAlignment, uint8_t code)
{
    m_Aligned = byAlignment;
    m_Movable = !fixed;
    // This must come before Align, because PlaceNearOwner refuses to work without the flag.
    if (code == 0)
        m_PlaceNearOwner = true;
    if (byAlignment)
        Align(code);
    else
        RestorePosition();
    SetRelPos(m_X, m_Y);
}

void PopupScreen::Align(uint8_t code)
{
    // The owner's current rectangle replaces the one stored by SetOwnerRect, so a popup follows an
    // owner that has moved.
    if (Controls::ControlBase* owner = GetOwnerControl())
        m_OwnerRect = owner->GetOwner()->GetAbsRect();
    if (code == 0) {
        if (PlaceNearOwner(m_X, m_Y, m_OwnerRect))
            return;
        code = 5;
    }
    const CGUICompositeObject* parent = GetParent();
    const float parentRight = parent != nullptr ? parent->GetAbsRect().GetX2() : 0;
    const float parentBottom = parent != nullptr ? parent->GetAbsRect().GetY2() : 0;
    // Codes 1 to 9 run row by row from the top left; this switch picks the column, the next one
    // the row. In an 800 by 480 parent at the origin, a 200 by 100 popup with code 6 lands at 600,
    // 190. Codes outside the range end at 0, 0.
    switch (code) {
    case 2:
    case 5:
    case 8:
        m_X = (ParentWidth() - GetWidth()) * 0.5f;
        break;
    case 3:
    case 6:
    case 9:
        m_X = parentRight - GetWidth();
        break;
    default:
        m_X = 0;
        break;
    }
    switch (code) {
    case 4:
    case 5:
    case 6:
        m_Y = (ParentHeight() - GetHeight()) * 0.5f;
        break;
    case 7:
    case 8:
    case 9:
        m_Y = parentBottom - GetHeight();
        break;
    default:
        m_Y = 0;
        break;
    }
}

void PopupScreen::RestorePosition()
{
    // The result is ignored: after a failed placement the former m_X and m_Y stand, subject to the
    // check further down.
    if (m_PlaceNearOwner) {
        PlaceNearOwner(m_X, m_Y, m_OwnerRect);
    } else if (m_Store) {
        const auto [x, y] = m_Store->Load(m_PositionId);
        m_X = x;
        m_Y = y;
        // A position from another display size or a damaged record may leave the popup out of
        // reach; one the operator could still drag back is kept.
        if (!KeepsMarginInside(m_X, GetWidth(), ParentWidth()) ||
            !KeepsMarginInside(m_Y, GetHeight(), ParentHeight()))
            Align(5);
    }
    // Centring needs the popup to stick out at both ends of one axis, as at -30 with width 900 in
    // a parent of 800. Truncation lets a fraction such as -0.4 count as 0.
    const bool offLeft = std::trunc(m_X) < 0 && m_X + GetWidth() > ParentWidth();
    const bool offTop = std::trunc(m_Y) < 0 && m_Y + GetHeight() > ParentHeight();
    if (offLeft || offTop)
        Align(5);
    if (m_Store)
        m_Store->Note(m_PositionId, m_X, m_Y);
    SetRelPos(m_X, m_Y);
}

void PopupScreen::SavePosition()
{
    // Such popups had their spot computed, so it is not the operator's choice and is not
    // remembered.
    if (m_Aligned || m_PlaceNearOwner)
        return;
    if (GetRelXPos() == m_X && GetRelYPos() == m_Y)
        return;
    if (m_Store)
        m_Store->Remember(m_PositionId, GetRelXPos(), GetRelYPos());
}

void PopupScreen::SetPositionStore(std::unique_ptr<PopupPositionStore> store)
{
    m_Store = std::move(store);
}

} // namespace Screens
