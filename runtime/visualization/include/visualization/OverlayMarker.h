// Overlay markers: small indicator objects above everything else, keyed by id and reference
// counted, that the touch manager shows (for example where a touch is expected).
#pragma once

#include <controls/ObjectControl.h>

#include <cstdint>
#include <map>
#include <memory>

class OverlayMarker final : public Controls::CompositeItemBase
{
public:
    static constexpr uint16_t ItemType = 9005;

    // rect: the marker's own rectangle; button: the square it shows.
    OverlayMarker(CGUICompositeObject* parent, const CGUIRect& rect, const CGUIRect& button);

    bool GetItemFlag() const override { return true; }
    uint16_t GetItemType() const override { return ItemType; }
    uint32_t GetItemNumber() const override { return 0xFFFFFFFFu; }

    CGUIObject& GetButton() { return *m_Button; }

private:
    CGUIObject* m_Button;
};

// The square of a marker: at the given rectangle's top left with the smaller of its sides, or,
// for a rectangle without width, centred in the root with a tenth of the root's smaller side.
CGUIRect MarkerButtonRect(const CGUIRect& given, int32_t rootWidth, int32_t rootHeight);

// The markers of a root, in id order.
class OverlayMarkers
{
public:
    explicit OverlayMarkers(CGUICompositeObject& root) : m_Root(root) {}
    ~OverlayMarkers();

    // A second show of a known id only counts up.
    OverlayMarker& Show(uint16_t id, const CGUIRect& rect, bool fit);
    OverlayMarker* Find(uint16_t id) const;
    bool Move(uint16_t id, float x, float y);
    // The last release deletes the marker; unknown ids are ignored.
    void Release(uint16_t id);
    // After a screen change: every marker on top, in ascending id order.
    void BringToTop();
    uint32_t GetCount(uint16_t id) const;

private:
    struct Entry
    {
        OverlayMarker* marker;
        uint32_t count;
    };
    CGUICompositeObject& m_Root;
    std::map<uint16_t, Entry> m_Markers;
};

// Slide-in panel transition kinds: edges 0 left, 1 right, 2 top, 3 bottom; sliding over the host
// or pushing it. Reverse gives the kind that takes the panel away again.
int32_t PanelTransitionKind(uint8_t edge, bool slideOver);
int32_t ReversePanelTransition(int32_t kind);
