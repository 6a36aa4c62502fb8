// The help screen's sources for tests: a help table, texts by id, one alarm help text, images
// numbered as given, and media controls that record what the help screen asks of them (or none,
// as in a build without media controls).
#pragma once

#include <controls/HelpScreen.h>

#include <kit/GUICompositeObject.h>

#include <map>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeHelpSources final : public Controls::HelpSourcesAbs
{
public:
    class Media final : public CGUIObject, public Controls::HelpMediaAbs
    {
    public:
        Media(CGUICompositeObject* parent, const CGUIRect& rect, std::vector<std::string>& log)
            : CGUIObject(parent, rect), m_Log(log)
        {}
        void ScreenHidden() override { m_Log.push_back("media hidden"); }
        void ExtraHook() override { m_Log.push_back("media hook"); }

    private:
        std::vector<std::string>& m_Log;
    };

    const Controls::HelpEntry* FindEntry(uint16_t help) const override
    {
        const auto found = entries.find(help);
        return found != entries.end() ? &found->second : nullptr;
    }
    std::string GetHelpText(uint32_t textId) const override
    {
        const auto found = texts.find(textId);
        return found != texts.end() ? found->second : std::string();
    }
    std::string GetAlarmHelpText(const Alarm::Alarm&) const override { return alarmText; }
    int32_t RequestImage(uint32_t imageNumber) override
    {
        log.push_back("image " + std::to_string(imageNumber));
        return static_cast<int32_t>(imageNumber);
    }
    Controls::HelpMediaAbs* MakeVideo(CGUICompositeObject* content, const CGUIRect& rect,
                                      uint16_t video, bool start) override
    {
        log.push_back("video " + std::to_string(video) + (start ? " start" : ""));
        return withMedia ? new Media(content, rect, log) : nullptr;
    }
    Controls::HelpMediaAbs* MakeHtml(CGUICompositeObject* content, const CGUIRect& rect) override
    {
        log.push_back("html");
        return withMedia ? new Media(content, rect, log) : nullptr;
    }

    std::map<uint16_t, Controls::HelpEntry> entries;
    std::map<uint32_t, std::string> texts;
    std::string alarmText;
    bool withMedia = true;
    std::vector<std::string> log;
};

} // namespace Halyard::Test
