// The root visualization's screens as the special functions that operate a control reach them:
// the front screen (the top dialog or popup screen, else the current screen), the current screen,
// and for the recipe functions the screen being left during a transition first.
#pragma once

#include <sf/FrontScreen.h>
#include <sf/RecipeControlAdapter.h>

#include <sf/MediaControls.h>

#include <functional>
#include <optional>

namespace Controls {
class HtmlViewer;
}

class RootVisualization;

namespace Screens {
class ScreenAbs;
}

class RootFrontScreen final : public SF::FrontScreenAbs
{
public:
    // Captures the display into a bitmap file at a confined path; false when it could not.
    using Capture = std::function<bool(const std::string& path)>;

    // The root may be gone (null) while the program shuts down.
    RootFrontScreen(std::function<RootVisualization*()> root, Capture capture);

    bool HasFrontScreen() override { return GetFrontScreen() != nullptr; }
    bool GetFrontScreenSize(std::uint32_t& width, std::uint32_t& height) override;
    bool SaveScreenshot(const std::string& path) override;

    Alarm::WindowAbs* FindAlarmList() override;
    Graphs::GraphControl* FindGraph(std::uint32_t id) override;
    Controls::ListBox* FindListBox(std::uint32_t number) override;
    Controls::TableControl* FindParameterList(std::uint32_t id) override;
    Controls::ImageControl* FindImage(std::uint32_t id) override;
    SF::WebcamAbs* FindWebcam(std::uint32_t number) override;

    Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t number) override;
    SF::VideoControlAbs* FindVideo(std::uint32_t number) override;
    SF::HtmlViewerAbs* FindHtmlViewer(std::uint32_t number) override;

    SF::RecipeControlAbs* FindRecipeControl(std::uint16_t recipeId) override;
    void MarkRecipeChanged(std::uint16_t recipeIndex) override;

    Screens::ScreenAbs* GetFrontScreen() const;

private:
    Screens::ScreenAbs* GetCurrentScreen() const;

    std::function<RootVisualization*()> m_Root;
    Capture m_Capture;
    // The control the last recipe find answered, seen through the functions' interface.
    std::optional<SF::RecipeControlAdapter> m_Recipe;
    // The HTML viewer the last find answered, seen through the functions' interface.
    class HtmlViewerLink final : public SF::HtmlViewerAbs
    {
    public:
        explicit HtmlViewerLink(Controls::HtmlViewer& viewer) : m_Viewer(viewer) {}
        void LoadUrl(const std::string& url) override;

    private:
        Controls::HtmlViewer& m_Viewer;
    };
    std::optional<HtmlViewerLink> m_HtmlViewer;
};
