// The open screens as the control functions ask them for a control by its number.
#pragma once

#include <cstdint>

namespace Controls {
class ListBox;
class SubScreenContainer;
class TableControl;
class ImageControl;
} // namespace Controls

namespace SF {

class WebcamAbs;
class VideoControlAbs;
class HtmlViewerAbs;

// GUI thread only. Null when the screen or the control is missing.
class ControlFinderAbs
{
public:
    virtual ~ControlFinderAbs() = default;
    // The front screen: the top pop-up, else the current screen.
    virtual bool HasFrontScreen() = 0;
    virtual Controls::ListBox* FindListBox(std::uint32_t number) = 0;
    // The parameter table of that id, on the front screen.
    virtual Controls::TableControl* FindParameterList(std::uint32_t id) = 0;
    // On the current screen.
    virtual Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t number) = 0;
    // The image control of that id on the front screen.
    virtual Controls::ImageControl* FindImage(std::uint32_t id) = 0;
    // The webcam on the front screen, the video player and the HTML viewer on the current one.
    virtual WebcamAbs* FindWebcam(std::uint32_t number) = 0;
    virtual VideoControlAbs* FindVideo(std::uint32_t number) = 0;
    virtual HtmlViewerAbs* FindHtmlViewer(std::uint32_t number) = 0;
};

// The runtime's root visualization's screens.
ControlFinderAbs& RootControlFinder();

} // namespace SF
