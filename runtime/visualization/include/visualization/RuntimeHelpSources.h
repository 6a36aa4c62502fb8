// The help screen's sources in the running program: the help table entries from the project's
// screen-info table, help texts and images from the runner GUI, the video from the run mode's
// media creators, the HTML viewer.
#pragma once

#include <controls/HelpScreen.h>

#include <cstdint>
#include <map>

class Runtime;

namespace Items {
class MediaFactoryAbs;
}

namespace Project {
struct ScreenInfoEntry;
}

class RuntimeHelpSources final : public Controls::HelpSourcesAbs
{
public:
    // The runtime must outlive this object.
    explicit RuntimeHelpSources(Runtime& runtime) : m_Runtime(runtime) {}
    // Without media creators the help screen's video and page stay empty. Not owned.
    void SetMediaFactory(Items::MediaFactoryAbs* media) { m_Media = media; }

    // The entry stays where it is for the rest of the run.
    const Controls::HelpEntry* FindEntry(uint16_t help) const override;
    std::string GetHelpText(uint32_t textId) const override;
    // The alarm's text as the alarm list shows it.
    std::string GetAlarmHelpText(const Alarm::Alarm& alarm) const override;
    int32_t RequestImage(uint32_t imageNumber) override;
    Controls::HelpMediaAbs* MakeVideo(CGUICompositeObject* content, const CGUIRect& rect,
                                      uint16_t video, bool start) override;
    // The help screen's HTML viewer; without a native window (web-server process) it draws
    // only its white rectangle and frame.
    Controls::HelpMediaAbs* MakeHtml(CGUICompositeObject* content, const CGUIRect& rect) override;
    void SetNativeHtmlViewer(bool native) { m_NativeHtmlViewer = native; }

private:
    Runtime& m_Runtime;
    Items::MediaFactoryAbs* m_Media = nullptr;
    bool m_NativeHtmlViewer = true;
    mutable std::map<uint16_t, Controls::HelpEntry> m_Entries;
};

// A screen-info record's fields as the help screen reads them: A and B the text ids of kinds 0
// and 1, C the video, X and Y the reference size, E the image number, F the image's background
// colour, G to J the placement, the marker flag, its shape and its line width, K the marker
// colour and L to O the marker's rectangle.
Controls::HelpEntry HelpEntryOf(const Project::ScreenInfoEntry& entry);

// The help pop-up of a help number: the screen its help table entry names; when it names none
// (or the number has no entry), the screen that the entry at the current screen's number names,
// the current screen's own help screen; else 0xFFFF.
uint16_t HelpScreenOf(const Runtime& runtime, uint16_t help, int32_t currentScreen);
