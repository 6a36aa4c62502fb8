// The help screen's sources in the running program: help texts and images from the runner GUI.
// The project's help table is not read yet, so every help number is without an entry; alarm help
// texts and the media controls are not part of this build either.
#pragma once

#include <controls/HelpScreen.h>

class RuntimeHelpSources final : public Controls::HelpSourcesAbs
{
public:
    const Controls::HelpEntry* FindEntry(uint16_t help) const override;
    std::string GetHelpText(uint32_t textId) const override;
    std::string GetAlarmHelpText(const Alarm::Alarm& alarm) const override;
    int32_t RequestImage(uint32_t imageNumber) override;
    Controls::HelpMediaAbs* MakeVideo(CGUICompositeObject* content, const CGUIRect& rect,
                                      uint16_t video, bool start) override;
    Controls::HelpMediaAbs* MakeHtml(CGUICompositeObject* content, const CGUIRect& rect) override;
};
