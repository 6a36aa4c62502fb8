// What the root visualization uses to build the popups and slide-in panels it opens: the
// resource manager's cached popups and the screen files read whole. The runtime program supplies
// the real one; tests a fake.
#pragma once

#include <cstdint>

class CGUICompositeObject;

namespace Screens {
class ScreenAbs;
}

class PopupServicesAbs
{
public:
    virtual ~PopupServicesAbs() = default;

    // The popup the resource manager keeps for the id and value kind; null when it cannot be had
    // (its loader reports why). The cache owns it.
    virtual Screens::ScreenAbs* GetCachedPopup(uint16_t id, uint8_t valueKind) = 0;
    // A popup window read whole from the screen file of the id, a child of parent that the root
    // deletes when it closes; null after the file-read message when the file cannot be opened or
    // read.
    virtual Screens::ScreenAbs* LoadPopupFile(uint16_t id, CGUICompositeObject& parent) = 0;
    // A screen read whole from the screen file of the id, a child of parent (the slide-in
    // panel); null after the file-read message.
    virtual Screens::ScreenAbs* LoadPanelScreen(uint16_t id, CGUICompositeObject& parent) = 0;
};
