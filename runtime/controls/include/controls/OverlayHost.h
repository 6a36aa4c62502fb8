// The overlay markers as the queued GUI commands of other threads reach them: the root
// visualization implements this and installs itself while it exists.
#pragma once

#include <cstdint>

class CGUIRect;

namespace Controls {

class OverlayHostAbs
{
public:
    virtual ~OverlayHostAbs() = default;

    // Shows (or moves and resizes) marker id over rect; fit keeps it inside the screen.
    virtual void ShowOverlayMarker(uint16_t id, const CGUIRect& rect, bool fit) = 0;
    virtual void MoveOverlayMarker(uint16_t id, float x, float y) = 0;
    // Nothing happens for an id that shows no marker.
    virtual void ReleaseOverlayMarker(uint16_t id) = 0;

    // Null while no host is installed (before the root visualization exists and after it went).
    static OverlayHostAbs* Instance();
    static void Install(OverlayHostAbs* host);
};

} // namespace Controls
