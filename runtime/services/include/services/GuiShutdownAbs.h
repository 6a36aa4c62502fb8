// What the shutdown manager needs of the GUI: starting its shut-down sequence.
#pragma once

namespace Tiller::Utility {

class GuiShutdownAbs
{
public:
    virtual ~GuiShutdownAbs() = default;

    // Shows the window, puts "Shutting down..." on the splash screen and posts the kit's quit
    // command; returns after posting, on the GUI thread. The main loop ends later.
    virtual void ShutDownGui() = 0;
};

} // namespace Tiller::Utility
