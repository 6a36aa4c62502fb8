// The open screens for the control functions: each find answers the control the test put there
// under its number, and null for any other.
#pragma once

#include <sf/FrontScreen.h>

#include <cstdint>
#include <map>

namespace Halyard::Test {

// Answers lookups from one map per control type, filled directly by the test. The maps are
// separate, so the same number can stand for a list box and an image at once. Pointers are not
// owned: a control must outlive its entry or be taken out first.
class FakeControlFinder final : public SF::FrontScreenAbs
{
public:
    bool HasFrontScreen() override { return frontScreen; }
    Controls::ListBox* FindListBox(std::uint32_t number) override
    {
        return Find(listBoxes, number);
    }
    Controls::TableControl* FindParameterList(std::uint32_t id) override
    {
        return Find(tables, id);
    }
    Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t number) override
    {
        return Find(containers, number);
    }
    Controls::ImageControl* FindImage(std::uint32_t id) override { return Find(images, id); }
    SF::WebcamAbs* FindWebcam(std::uint32_t number) override { return Find(webcams, number); }
    SF::VideoControlAbs* FindVideo(std::uint32_t number) override { return Find(videos, number); }
    SF::HtmlViewerAbs* FindHtmlViewer(std::uint32_t number) override
    {
        return Find(viewers, number);
    }

    // Not linked to the maps: with this false, the finds still return their controls.
    bool frontScreen = true;
    std::map<std::uint32_t, Controls::ListBox*> listBoxes;
    std::map<std::uint32_t, Controls::TableControl*> tables;
    std::map<std::uint32_t, Controls::SubScreenContainer*> containers;
    std::map<std::uint32_t, Controls::ImageControl*> images;
    std::map<std::uint32_t, SF::WebcamAbs*> webcams;
    std::map<std::uint32_t, SF::VideoControlAbs*> videos;
    std::map<std::uint32_t, SF::HtmlViewerAbs*> viewers;

private:
    // Shared by all finds, with the control type deduced from the map. Searching with find avoids
    // adding a null entry for a number nobody registered.
    template <typename Control>
    static Control* Find(const std::map<std::uint32_t, Control*>& controls, std::uint32_t number)
    {
        const auto found = controls.find(number);
        return found == controls.end() ? nullptr : found->second;
    }
};

} // namespace Halyard::Test
