/*
 * Supplies help screens with their entries, texts, images, videos and HTML viewers, and decides
 * which screen shows a given help. Entries come from the runtime's screen information table and
 * are converted once into the controls' own form, then served from a map. Texts and images come
 * from the runner GUI or the alarm service, with an empty string or 0 when these do not exist.
 */
#include <visualization/RuntimeHelpSources.h>

#include <alarms/ServiceAbs.h>
#include <app/Runtime.h>
#include <controls/HtmlViewer.h>
#include <items/MediaFactory.h>
#include <project/ScreenInfoTable.h>
#include <runner/RunnerGUI.h>

// This is the one place that ties the table's field names to their meaning for the help controls;
// a change to the table's layout has to be followed here. The marker is on for any nonzero fieldH.
Controls::HelpEntry HelpEntryOf(const Project::ScreenInfoEntry& entry)
{
    Controls::HelpEntry help;
    help.textId0 = entry.fieldA;
    help.textId1 = entry.fieldB;
    help.video = entry.fieldC;
    help.referenceWidth = entry.x;
    help.referenceHeight = entry.y;
    help.imageNumber = entry.fieldE;
    help.background = entry.colour;
    help.placement = entry.fieldG;
    help.marker = entry.fieldH != 0;
    help.markerShape = entry.fieldI;
    help.markerLineWidth = entry.fieldJ;
    help.markerColour = entry.fieldK;
    help.markerX = entry.fieldL;
    help.markerY = entry.fieldM;
    help.markerWidth = entry.fieldN;
    help.markerHeight = entry.fieldO;
    return help;
}

uint16_t HelpScreenOf(const Runtime& runtime, uint16_t help, int32_t currentScreen)
{
    // An entry can exist and still name no screen, which counts the same as no entry. Example:
    // help 12 has an entry with NoScreen and the current screen is 7, so the screen named in entry
    // 7 is the answer.
    constexpr uint16_t None = Project::ScreenInfoTable::NoScreen;
    const Project::ScreenInfoTable& table = runtime.GetScreenInfoTable();
    if (const Project::ScreenInfoEntry* entry = table.GetEntry(help);
        entry != nullptr && entry->screenId != None) {
        return entry->screenId;
    }
    // Filters out negative ids and NoScreen itself before the cast to 16 bits, which would
    // otherwise turn them into some other table index.
    if (currentScreen < 0 || currentScreen >= None) {
        return None;
    }
    const Project::ScreenInfoEntry* own = table.GetEntry(static_cast<uint16_t>(currentScreen));
    // The fallback entry is not tested further: it may itself hold NoScreen, which is then the
    // answer.
    return own != nullptr ? own->screenId : None;
}

const Controls::HelpEntry* RuntimeHelpSources::FindEntry(uint16_t help) const
{
    if (auto found = m_Entries.find(help); found != m_Entries.end()) {
        return &found->second;
    }
    // Misses are not stored, so an unknown help is looked up again next time. A found entry is
    // copied once, and later changes to the table would not show for that id.
    const Project::ScreenInfoEntry* entry = m_Runtime.GetScreenInfoTable().GetEntry(help);
    if (entry == nullptr) {
        return nullptr;
    }
    return &m_Entries.emplace(help, HelpEntryOf(*entry)).first->second;
}

std::string RuntimeHelpSources::GetHelpText(uint32_t textId) const
{
    const RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? runner->GetHelpText(textId) : std::string();
}

std::string RuntimeHelpSources::GetAlarmHelpText(const Alarm::Alarm& alarm) const
{
    Alarm::ServiceAbs* service = m_Runtime.GetAlarmSink();
    return service != nullptr ? service->GetText(alarm) : std::string();
}

int32_t RuntimeHelpSources::RequestImage(uint32_t imageNumber)
{
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? runner->GetImage(imageNumber, true) : 0;
}

Controls::HelpMediaAbs* RuntimeHelpSources::MakeVideo(CGUICompositeObject* content,
                                                      const CGUIRect& rect, uint16_t video,
                                                      bool start)
{
    // The media factory is optional and set after construction; without one there is no video and
    // the caller gets null.
    return m_Media != nullptr ? m_Media->MakeHelpVideo(content, m_Runtime, rect, video, start)
                              : nullptr;
}

Controls::HelpMediaAbs* RuntimeHelpSources::MakeHtml(CGUICompositeObject* content,
                                                     const CGUIRect& rect)
{
    // Needs no media factory, so unlike MakeVideo it has no null result. The viewer is not kept
    // here.
    return new Controls::HtmlViewer(content, m_Runtime, rect, m_NativeHtmlViewer);
}
