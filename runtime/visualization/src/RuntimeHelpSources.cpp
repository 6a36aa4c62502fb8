#include <visualization/RuntimeHelpSources.h>

#include <runner/RunnerGUI.h>

const Controls::HelpEntry* RuntimeHelpSources::FindEntry(uint16_t /*help*/) const
{
    return nullptr;
}

std::string RuntimeHelpSources::GetHelpText(uint32_t textId) const
{
    const RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? runner->GetHelpText(textId) : std::string();
}

std::string RuntimeHelpSources::GetAlarmHelpText(const Alarm::Alarm& /*alarm*/) const
{
    return {};
}

int32_t RuntimeHelpSources::RequestImage(uint32_t imageNumber)
{
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? runner->GetImage(imageNumber, true) : 0;
}

Controls::HelpMediaAbs* RuntimeHelpSources::MakeVideo(CGUICompositeObject* /*content*/,
                                                      const CGUIRect& /*rect*/, uint16_t /*video*/,
                                                      bool /*start*/)
{
    return nullptr;
}

Controls::HelpMediaAbs* RuntimeHelpSources::MakeHtml(CGUICompositeObject* /*content*/,
                                                     const CGUIRect& /*rect*/)
{
    return nullptr;
}
