// What the root visualization uses to build the popups and slide-in panels it opens: the
// resource manager's cached popups and the screen files read whole. The runtime program supplies
// the real one; tests a fake.
#pragma once

#include <cstdint>
#include <string>

class CGUICompositeObject;

namespace Controls {
class ControlBase;
}

namespace Screens {
class ScreenAbs;
class ScreenBase;
} // namespace Screens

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
    // Whether the project lists a screen file for the id; a screen it does not list is optional
    // where a caller asks this first.
    virtual bool HasScreenFile(uint16_t /*id*/) const { return true; }
    // Fills the keyboard with the layout of another keyboard file; false after the file-read
    // message when it cannot be read.
    virtual bool LoadKeyboardLayout(uint16_t /*id*/, uint8_t /*valueKind*/,
                                    Screens::ScreenBase& /*keyboard*/)
    {
        return false;
    }
    // A passive screen (it reads its values once) built from a screen file without showing it,
    // without a parent and owned by the caller; null, without a message, when the file cannot be
    // opened, and null when it cannot be read.
    virtual Screens::ScreenAbs* LoadPassiveScreen(const std::string& /*path*/, uint16_t /*id*/,
                                                  Controls::ControlBase* /*owner*/)
    {
        return nullptr;
    }
};
