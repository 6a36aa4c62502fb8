// The media controls' creators of a run mode: the video control for item type 1021 and the help
// screen's video. In a web-server process the video control makes no player.
#pragma once

#include <items/MediaFactory.h>

namespace Controls {

class MediaCreators final : public Items::MediaFactoryAbs
{
public:
    // windowed: false in a web-server process.
    explicit MediaCreators(bool windowed) : m_Windowed(windowed) {}

    void Register(Items::ControlFactory& factory, Runtime& runtime) override;
    HelpMediaAbs* MakeHelpVideo(CGUICompositeObject* content, Runtime& runtime,
                                const CGUIRect& rect, uint16_t video, bool start) override;
    // The HTML viewer is not part of this build.
    HelpMediaAbs* MakeHelpHtml(CGUICompositeObject*, Runtime&, const CGUIRect&) override
    {
        return nullptr;
    }

private:
    bool m_Windowed;
};

} // namespace Controls
