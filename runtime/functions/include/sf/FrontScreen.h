// The screens in front as the special functions that operate a control look it up: the front
// screen is the top dialog or popup screen (keyboards do not count), else the current screen.
// Each operation looks at the screens at the time of the call. GUI thread.
#pragma once

#include <cstdint>
#include <string>

namespace Alarm {
class WindowAbs;
}

namespace Graphs {
class GraphControl;
}

namespace Controls {
class ListBox;
class SubScreenContainer;
class TableControl;
class ImageControl;
} // namespace Controls

namespace SF {

class RecipeControlAbs;
class WebcamAbs;
class VideoControlAbs;
class HtmlViewerAbs;

// Every find answers null (and every test false) when the screen or the control is missing; a
// lookup that a run does not provide answers the same.
class FrontScreenAbs
{
public:
    virtual ~FrontScreenAbs() = default;

    virtual bool HasFrontScreen() { return false; }
    // False without a front screen; otherwise its size in pixels.
    virtual bool GetFrontScreenSize(std::uint32_t& /*width*/, std::uint32_t& /*height*/)
    {
        return false;
    }
    // Captures the display into a bitmap file at an absolute path that the caller has confined.
    virtual bool SaveScreenshot(const std::string& /*path*/) { return false; }

    // On the front screen.
    virtual Alarm::WindowAbs* FindAlarmList() { return nullptr; }
    virtual Graphs::GraphControl* FindGraph(std::uint32_t /*id*/) { return nullptr; }
    virtual Controls::ListBox* FindListBox(std::uint32_t /*number*/) { return nullptr; }
    // The parameter table of that id.
    virtual Controls::TableControl* FindParameterList(std::uint32_t /*id*/) { return nullptr; }
    virtual Controls::ImageControl* FindImage(std::uint32_t /*id*/) { return nullptr; }
    virtual WebcamAbs* FindWebcam(std::uint32_t /*number*/) { return nullptr; }

    // On the current screen.
    virtual Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t /*number*/)
    {
        return nullptr;
    }
    virtual VideoControlAbs* FindVideo(std::uint32_t /*number*/) { return nullptr; }
    virtual HtmlViewerAbs* FindHtmlViewer(std::uint32_t /*number*/) { return nullptr; }

    // The control of the recipe (by its id) on the screen that is being left during a screen
    // transition, else on the front screen. The pointer is good until the next find.
    virtual RecipeControlAbs* FindRecipeControl(std::uint16_t /*recipeId*/) { return nullptr; }
    // Marks every control registered for the recipe (by its index) as changed.
    virtual void MarkRecipeChanged(std::uint16_t /*recipeIndex*/) {}
};

} // namespace SF
