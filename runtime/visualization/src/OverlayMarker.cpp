/*
 * Keeps markers on the root visualization by id, each with a button inside it and a count of its
 * holders, and maps panel edges to transition numbers and their reverses. Show creates a marker or
 * adds a hold, Find and Move work on an existing one, and Release destroys it with the last hold.
 * The map entries own the markers, while the root has them as children, so a marker is taken off
 * the root before it is deleted.
 */
#include <visualization/OverlayMarker.h>

#include <kit/GUICompositeObject.h>

#include <algorithm>

// The button comes in the same coordinates as the marker and is made relative to it: marker x 100
// and button x 130 give a relative x of 30.
OverlayMarker::OverlayMarker(CGUICompositeObject* parent, const CGUIRect& rect,
                             const CGUIRect& button)
    : Controls::CompositeItemBase(parent, rect, NO_HANDLE),
      m_Button(new CGUIObject(this, button.GetX1() - rect.GetX1(), button.GetY1() - rect.GetY1(),
                              button.GetWidth(), button.GetHeight()))
{}

// A usable rectangle is cut to a square at its top left corner, so 60 x 40 becomes 40 x 40.
// Otherwise the square is centred with a tenth of the shorter root side: 800 x 480 gives 48, from
// (376, 216) to (424, 264).
CGUIRect MarkerButtonRect(const CGUIRect& given, int32_t rootWidth, int32_t rootHeight)
{
    if (given.IsValid() && given.GetWidth() > 0) {
        const float side = std::min(given.GetWidth(), given.GetHeight());
        return CGUIRect::FromSize(given.GetX1(), given.GetY1(), side, side);
    }
    const int32_t s = std::min(rootWidth, rootHeight) / 10;
    return CGUIRect(
        static_cast<float>((rootWidth - s) >> 1), static_cast<float>((rootHeight - s) >> 1),
        static_cast<float>((rootWidth + s) >> 1), static_cast<float>((rootHeight + s) >> 1));
}

OverlayMarkers::~OverlayMarkers()
{
    for (auto& [id, entry] : m_Markers) {
        m_Root.RemoveObject(entry.marker);
        delete entry.marker;
    }
}

OverlayMarker& OverlayMarkers::Show(uint16_t id, const CGUIRect& rect, bool fit)
{
    if (auto found = m_Markers.find(id); found != m_Markers.end()) {
        // A repeated Show ignores the new rectangle and fit; the marker stays where it is.
        ++found->second.count;
        return *found->second.marker;
    }
    const CGUIRect rootRect = m_Root.GetAbsRect();
    // Only the marker's own area grows to the whole root; the button is still placed from the
    // rectangle that was passed in.
    const CGUIRect own = fit || !rect.IsValid() ? rootRect : rect;
    const CGUIRect button = MarkerButtonRect(rect, static_cast<int32_t>(rootRect.GetWidth()),
                                             static_cast<int32_t>(rootRect.GetHeight()));
    auto* marker = new OverlayMarker(&m_Root, own, button);
    m_Markers[id] = {marker, 1};
    m_Root.BringObjectToTop(marker);
    return *marker;
}

OverlayMarker* OverlayMarkers::Find(uint16_t id) const
{
    const auto found = m_Markers.find(id);
    return found != m_Markers.end() ? found->second.marker : nullptr;
}

bool OverlayMarkers::Move(uint16_t id, float x, float y)
{
    OverlayMarker* marker = Find(id);
    if (marker == nullptr) {
        return false;
    }
    marker->GetButton().SetRelPos(x, y);
    return true;
}

// Every Show needs its own Release: after two Shows the first Release only lowers the count to 1
// and the second destroys the marker. Unknown ids are ignored.
void OverlayMarkers::Release(uint16_t id)
{
    const auto found = m_Markers.find(id);
    if (found == m_Markers.end()) {
        return;
    }
    if (found->second.count < 2) {
        m_Root.RemoveObject(found->second.marker);
        delete found->second.marker;
        m_Markers.erase(found);
        return;
    }
    --found->second.count;
}

void OverlayMarkers::BringToTop()
{
    for (auto& [id, entry] : m_Markers) {
        m_Root.BringObjectToTop(entry.marker);
    }
}

uint32_t OverlayMarkers::GetCount(uint16_t id) const
{
    const auto found = m_Markers.find(id);
    return found != m_Markers.end() ? found->second.count : 0;
}

// Edges run from 0 to 3; a higher one gives 0. Edge 1 gives 2 when sliding over and 9 when
// pushing.
int32_t PanelTransitionKind(uint8_t edge, bool slideOver)
{
    static constexpr int32_t Over[] = {1, 2, 3, 4};
    static constexpr int32_t Push[] = {10, 9, 12, 11};
    if (edge > 3) {
        return 0;
    }
    return slideOver ? Over[edge] : Push[edge];
}

// Kinds 1 to 4 turn into 5 to 8, while 9 and 10, and 11 and 12, swap. Reversing twice therefore
// restores only the swapped pairs: 9 becomes 10 and then 9, but 2 becomes 6 and stays 6.
int32_t ReversePanelTransition(int32_t kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
        return kind + 4;
    case 9:
        return 10;
    case 10:
        return 9;
    case 11:
        return 12;
    case 12:
        return 11;
    default:
        return kind;
    }
}
