// What the run mode makes of the media items (webcam view, video, HTML viewer) and of the help
// screen's video and page: the media controls live above the item readers and install their
// creators through this.
#pragma once

#include <items/ControlFactory.h>

#include <cstdint>

class CGUICompositeObject;
class CGUIRect;
class Runtime;

namespace Controls {
class HelpMediaAbs;
}

namespace Items {

class MediaFactoryAbs
{
public:
    virtual ~MediaFactoryAbs() = default;
    // Registers the creators of the media item types that this run mode builds.
    virtual void Register(ControlFactory& factory, Runtime& runtime) = 0;
    // The help screen's video and HTML viewer, kit children of content; null when the run mode
    // builds none.
    virtual Controls::HelpMediaAbs* MakeHelpVideo(CGUICompositeObject* content, Runtime& runtime,
                                                  const CGUIRect& rect, uint16_t video,
                                                  bool start) = 0;
    virtual Controls::HelpMediaAbs* MakeHelpHtml(CGUICompositeObject* content, Runtime& runtime,
                                                 const CGUIRect& rect) = 0;
};

} // namespace Items
